#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "io/checksum.h"
#include "model/run_settings.h"
#include "model/setting_table.h"
#include "model/world_request.h"

namespace vantiro {

/// The most runs one sweep may hold: its bookkeeping stays small and its first run starts
/// promptly even at this size.
inline constexpr int64_t MaxSweepRuns = 10'000'000;
/// The most replicates of one point.
inline constexpr int32_t MaxReplicates = 1'000'000;

/// The start map that every run of a sweep begins from: the file's name as given, the checksum
/// of its bytes (what identifies it), and the map once read.
struct StartMapFile {
    std::string Name;
    Checksum Sum;
    std::shared_ptr<const StartMap> Map;
    /// The same map: the same bytes, wherever they were read from.
    friend bool operator==(const StartMapFile& a, const StartMapFile& b) { return a.Sum == b.Sum; }
};

/// An option by which two sweeps make other runs: its name ("rounds", "agents" ...) and each
/// sweep's value of it as a command line gives it ("--rounds 8,9", "the default shares").
struct PlanDifference {
    std::string Setting;
    std::string Here;
    std::string There;
};

/// A parameter sweep: every combination of the value lists (in the order of the table of
/// settings, the last varying fastest) is a point, and every point is run Replicates times.
/// Replicate k of every point uses the seed (Seed + k) mod 2^32. The world's lists come after the others, so
/// that a sweep of one world numbers its points as before there were worlds.
struct SweepPlan {
    /// The list of every setting it keeps (Keeps), indexed by key, as the table reads its
    /// values: one value each by default, the defaults of a run. A list is empty where every
    /// point takes the default that its world gives it (the agents of each size, the shares of
    /// the groups: FollowsOthers) and for an alternative not given (the density, which stands
    /// in the agents' place when given).
    SettingLists Lists = DefaultLists();
    /// When given, every run starts from it: it fixes the size, the agents and the groups.
    std::optional<StartMapFile> Start;
    int32_t Replicates = 10;
    uint32_t Seed = 0;

    /// The lists of a plan of the defaults.
    static SettingLists DefaultLists();

    friend bool operator==(const SweepPlan&, const SweepPlan&) = default;

    /// Points times replicates, or nullopt when that exceeds MaxSweepRuns.
    std::optional<int64_t> RunCount() const;

    /// One run of the sweep; runs are numbered point * Replicates + replicate.
    struct Run {
        int64_t Id = 0;
        int64_t Point = 0;
        int32_t Replicate = 0;
        uint32_t Seed = 0;
        RunSettings Settings;
    };
    Run RunAt(int64_t id) const;

    /// Whether runs.csv holds a column of the setting `key` (see RunsColumn).
    bool HasColumn(SettingKey key) const;
    /// The names of runs.csv's columns of the rules (groups to shape) or of the world (rows,
    /// cols, agents, shares and radius), comma-separated.
    std::string ColumnsHeader(bool world) const;
    /// Their values for `run`, as runs.csv writes them (shares empty for a start map).
    std::string Columns(const Run& run, bool world) const;

    /// The first option, in the table's order, by which `other` makes other runs than this
    /// plan; nothing when both make the same runs with the same seeds. Agents or shares given
    /// as the defaults of their world make the runs that the defaults make.
    std::optional<PlanDifference> DifferenceFrom(const SweepPlan& other) const;

    /// Whether the plan keeps a list of the setting: every swept one but the rows and columns,
    /// which it keeps as the sizes they make.
    static bool Keeps(SettingKey key);
    /// The plan's list of the setting `key`, which it keeps, as the table reads its values;
    /// nothing where the list is the defaults of its world (the agents of each size, the shares
    /// of the groups) or where the agents are given the other way (counts or densities).
    std::optional<std::vector<SettingValue>> ListOf(SettingKey key) const;
    /// Puts `values` in place of the list of `key`, which it keeps; an alternative's list and
    /// the list of the setting it stands for exclude each other (density and agents), so
    /// giving one empties the other.
    void Give(SettingKey key, std::vector<SettingValue> values);

    /// The first point whose settings do not fit together, as the option to change and why,
    /// naming the values of the other lists it met; for a plan whose RunCount() is within
    /// MaxSweepRuns.
    std::optional<SettingProblem> Problem() const;
};


/// Whether runs.csv holds a column of a setting whose row says `column`, in a sweep that lists
/// `list` of it (nothing where it keeps no list) and whose default list is `defaults`.
bool ColumnInRuns(RunsColumn column, const std::optional<std::vector<SettingValue>>& list,
                  const std::vector<SettingValue>& defaults);

}  // namespace vantiro
