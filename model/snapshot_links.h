#pragma once

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <span>
#include <type_traits>
#include <vector>

#include "model/run_snapshot.h"
#include "model/world_state.h"

namespace vantiro {

/// Copies a field of a run into its snapshot's: a link (see LinkWorldFields).
struct IntoSnapshot {
    template <typename T>
    void operator()(T& field, const T& live) const {
        field = live;
    }
    template <typename T>
    void operator()(std::vector<T>& field, std::span<const T> live) const {
        field.assign(live.begin(), live.end());
    }
    template <typename E>
        requires std::is_enum_v<E>
    void operator()(int32_t& field, E live) const {
        field = static_cast<int32_t>(live);
    }
};

/// Copies a snapshot's field back into the run's; what the run does not keep as a field of its
/// own (the world's size, which its tables give and the reshape before sets) it leaves.
struct FromSnapshot {
    template <typename T>
    void operator()(const T& field, T& live) const {
        live = field;
    }
    template <typename T>
    void operator()(const T&, const T&) const {}
    template <typename T>
    void operator()(const std::vector<T>& field, std::span<T> live) const {
        assert(field.size() == live.size());
        std::copy(field.begin(), field.end(), live.begin());
    }
    template <typename E>
        requires std::is_enum_v<E>
    void operator()(int32_t field, E& live) const {
        live = static_cast<E>(field);
    }
};

/// A table from 1, as the run keeps it, seen from 0, as a snapshot keeps it.
template <typename Table>
auto FromOne(Table& table) {
    return std::span(table).subspan(1);
}

/// Calls link(snapshot's field, the world's own) for each field of `world` (const or not) that
/// a snapshot keeps: the one list that a snapshot is taken into, and a world made again from,
/// the one way or the other.
template <typename World, typename Snapshot, typename Link>
void LinkWorldFields(World& world, Snapshot& s, const Link& link) {
    link(s.Rows, world.Rows());
    link(s.Cols, world.Cols());
    link(s.Agents, FromOne(world.AgentTable));
    link(s.GroupCount, world.GroupCount);
    link(s.SocialDistance, world.SocialDistance);
    link(s.GroupCounts, world.GroupCounts);
    link(s.PrevGroupCounts, world.PrevGroupCounts);
    link(s.MoveHistory, world.MoveHistory);
}

/// Makes `world` the world of `snapshot`: its size, its agents standing on the grid, its counts
/// and its social distances. Allocates nothing when the world has its size already.
void RestoreWorld(const RunSnapshot& snapshot, WorldState& world);

}  // namespace vantiro
