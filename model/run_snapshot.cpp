/*
 * Decides whether a snapshot can be taken up by a run of the given settings, and returns the first
 * mismatch in words. Sizes are compared first, because the later steps size their tables by them
 * and index with them. Agents, visiting order, counts and the position within the round follow.
 */
#include "run_snapshot.h"

#include <algorithm>

namespace vantiro {

std::optional<std::string> SnapshotProblem(const RunSnapshot& s, const RunSettings& settings) {
    const int32_t agents = AgentsOf(settings);
    if (s.Rows != RowsOf(settings) || s.Cols != ColsOf(settings) || static_cast<int64_t>(s.Agents.size()) != agents ||
        static_cast<int64_t>(s.VisitOrder.size()) != agents) {
        return "its world's size or agents are not those of the settings";
    }
    if (s.GroupCount != settings.GroupCount) return "its groups are not those of the settings";
    // One flag per cell, row by row from index 0: with 10 columns, row 2 and column 3 fall on 1 x
    // 10 + 2 = 12. The bounds check on each agent must come before this index is used.
    std::vector<uint8_t> taken(static_cast<std::size_t>(s.Rows) * static_cast<std::size_t>(s.Cols));
    std::array<int32_t, MaxGroups + 1> counts{};
    for (const Agent& agent : s.Agents) {
        if (agent.Row < 1 || agent.Row > s.Rows || agent.Col < 1 || agent.Col > s.Cols) return "an agent stands off the grid";
        if (agent.Group < 1 || agent.Group > s.GroupCount) return "an agent is of no group of the run";
        uint8_t& cell = taken[static_cast<std::size_t>(agent.Row - 1) * static_cast<std::size_t>(s.Cols) +
                              static_cast<std::size_t>(agent.Col - 1)];
        if (cell != 0) return "two agents stand on one cell";
        cell = 1;
        ++counts[static_cast<std::size_t>(agent.Group)];
    }
    // Before the first round there is no order yet: the first round makes it.
    std::vector<uint8_t> visited(static_cast<std::size_t>(agents) + 1);
    // The list is already known to have as many entries as there are agents, so entries in range
    // without a repeat make it a full permutation.
    for (const int32_t agent : s.VisitOrder) {
        if (s.RoundNo == 0) break;
        if (agent < 1 || agent > agents || visited[static_cast<std::size_t>(agent)] != 0) {
            return "its visiting order is no order of the agents";
        }
        visited[static_cast<std::size_t>(agent)] = 1;
    }
    // Both ends are allowed: a group may be empty or hold every agent, and a round may pass
    // without a move.
    const auto inCount = [agents](int32_t count) { return count >= 0 && count <= agents; };
    if (!std::all_of(s.GroupCounts.begin(), s.GroupCounts.end(), inCount) ||
        !std::all_of(s.PrevGroupCounts.begin(), s.PrevGroupCounts.end(), inCount) ||
        !std::all_of(s.MoveHistory.begin(), s.MoveHistory.end(), inCount)) {
        return "its counts are out of range";
    }
    // TurnNo may equal the number of agents, which marks a finished round. A played turn requires
    // a round begun, so the order read below has been through the permutation check, which round 0
    // skips.
    if (s.RoundNo < 0 || s.TurnNo < 0 || s.TurnNo > agents || !inCount(s.MovesThisRound) ||
        (s.TurnNo > 0 && s.RoundNo == 0) || (s.Finished && !s.Started) || s.Reason < 0 || s.Reason > 3 ||
        s.Generator.Taken < 0 || s.Generator.Taken > MersenneTwister::StateSize) {
        return "its turn, round or generator is out of range";
    }
    if (s.TurnNo > 0) {
        // The turn played last is of an agent in the order, and went from where it stood.
        if (s.TurnAgent != s.VisitOrder[static_cast<std::size_t>(s.TurnNo - 1)]) return "its last turn is not in its order";
    }
    return std::nullopt;
}

}  // namespace vantiro
