#include "model/run_snapshot.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "model/run_driver.h"
#include "model/run_log.h"
#include "model/run_setup.h"
#include "model/segregation_measures.h"
#include "model/snapshot_links.h"

namespace vantiro {
namespace {

using Fault = std::optional<SnapshotFault>;

Fault Wrong(SnapshotField field, std::string reason) { return SnapshotFault{field, std::move(reason)}; }

std::string Text(int64_t number) { return std::to_string(number); }

/// The same double, to the sign of a zero: a run never makes -0.0, which the final report
/// would show.
bool Same(double a, double b) { return a == b && std::signbit(a) == std::signbit(b); }

/// Rounds played to their end: a snapshot is taken between two turns, and a round's last turn
/// also ends it.
int32_t RoundsEnded(const RunSnapshot& s) {
    return s.RoundNo == 0 || s.TurnNo == static_cast<int32_t>(s.Agents.size()) ? s.RoundNo : s.RoundNo - 1;
}

/// The world that `s` stands for, as far as the measures and the final report read it.
WorldState WorldOf(const RunSnapshot& s) {
    WorldState world;
    RestoreWorld(s, world);
    return world;
}

/// The world's size, its agents and their groups.
Fault WorldProblem(const RunSnapshot& s, const RunSettings& settings, std::vector<int32_t>& agentOnCell) {
    const int32_t agents = AgentsOf(settings);
    if (s.Rows != RowsOf(settings))
        return Wrong(SnapshotField::Rows, "is " + Text(s.Rows) + "; the settings make " + Text(RowsOf(settings)));
    if (s.Cols != ColsOf(settings))
        return Wrong(SnapshotField::Cols, "is " + Text(s.Cols) + "; the settings make " + Text(ColsOf(settings)));
    if (static_cast<int64_t>(s.Agents.size()) != agents) {
        return Wrong(SnapshotField::Agents, "holds " + Text(static_cast<int64_t>(s.Agents.size())) +
                                                " agents; the settings make " + Text(agents));
    }
    if (s.GroupCount != settings.GroupCount) {
        return Wrong(SnapshotField::GroupCount,
                     "is " + Text(s.GroupCount) + "; the settings make " + Text(settings.GroupCount));
    }
    agentOnCell.assign(static_cast<std::size_t>(s.Rows) * static_cast<std::size_t>(s.Cols), 0);
    const StartMap* map = settings.World.Start.get();
    std::size_t mapCell = 0;
    for (std::size_t a = 0; a < s.Agents.size(); ++a) {
        const Agent& agent = s.Agents[a];
        const std::string who = "agent " + Text(static_cast<int64_t>(a) + 1);
        if (agent.Row < 1 || agent.Row > s.Rows || agent.Col < 1 || agent.Col > s.Cols) {
            return Wrong(SnapshotField::Agents, "has " + who + " standing off the grid");
        }
        if (agent.Group < 1 || agent.Group > s.GroupCount)
            return Wrong(SnapshotField::Agents, "has " + who + " of no group of the run");
        if (map) {
            // A start map numbers its agents in reading order, and an agent keeps its group.
            while (map->Groups[mapCell] == 0) ++mapCell;
            if (agent.Group != map->Groups[mapCell++]) {
                return Wrong(SnapshotField::Agents, "has " + who + " of group " + Text(agent.Group) +
                                                        ", which the start map does not give it");
            }
        }
        int32_t& cell = agentOnCell[static_cast<std::size_t>(agent.Row - 1) * static_cast<std::size_t>(s.Cols) +
                                    static_cast<std::size_t>(agent.Col - 1)];
        if (cell != 0) return Wrong(SnapshotField::Agents, "has " + who + " on the cell of agent " + Text(cell));
        cell = static_cast<int32_t>(a) + 1;
    }
    return std::nullopt;
}

/// The group counts: the agents' (who keep their groups) for the run's groups, and for the
/// groups above them what an earlier run in the same world may have left, 0 to the agents.
Fault CountsProblem(const RunSnapshot& s, int32_t roundsEnded) {
    const auto agents = static_cast<int32_t>(s.Agents.size());
    std::array<int32_t, MaxGroups + 1> counted{};
    for (const Agent& agent : s.Agents) ++counted[static_cast<std::size_t>(agent.Group)];
    const auto inRange = [agents](int32_t count) { return count >= 0 && count <= agents; };
    for (int g = 0; g <= MaxGroups; ++g) {
        const int32_t count = s.GroupCounts[g];
        if ((g == 0 || g <= s.GroupCount) ? count != counted[g] : !inRange(count)) {
            return Wrong(SnapshotField::GroupCounts,
                         "holds " + Text(count) + " for group " + Text(g) + " of its " + Text(counted[g]) + " agents");
        }
    }
    for (int g = 0; g <= MaxGroups; ++g) {
        const int32_t count = s.PrevGroupCounts[g];
        // The first recount ends round 1; before it, the counts are an earlier run's.
        const bool recounted = roundsEnded >= 1 && g >= 1 && g <= s.GroupCount;
        if (g == 0 ? count != 0 : (recounted ? count != s.GroupCounts[g] : !inRange(count))) {
            return Wrong(SnapshotField::PrevGroupCounts,
                         "holds " + Text(count) + " for group " + Text(g) + " of " + Text(counted[g]) + " agents");
        }
    }
    return std::nullopt;
}

/// Where the rounds and the turns stand, the visiting order and the turn played last.
Fault TurnProblem(const RunSnapshot& s, const RunSettings& settings, const std::vector<int32_t>& agentOnCell) {
    const auto agents = static_cast<int32_t>(s.Agents.size());
    if (s.RoundNo < 0 || s.RoundNo > settings.RoundLimit) {
        return Wrong(SnapshotField::RoundNo, "is " + Text(s.RoundNo) + "; a run of these settings plays rounds 0 to " +
                                                 Text(settings.RoundLimit));
    }
    // Each round begins with its first turn: turn 0 is the start alone.
    if (s.RoundNo == 0 ? s.TurnNo != 0 : s.TurnNo < 1 || s.TurnNo > agents) {
        return Wrong(SnapshotField::TurnNo, "is " + Text(s.TurnNo) + " in round " + Text(s.RoundNo) +
                                                (s.RoundNo == 0 ? "; before the first round it is 0"
                                                                : "; a round has turns 1 to " + Text(agents)));
    }
    if (s.MovesThisRound < 0 || s.MovesThisRound > s.TurnNo) {
        return Wrong(SnapshotField::MovesThisRound,
                     "is " + Text(s.MovesThisRound) + " after " + Text(s.TurnNo) + " turns");
    }
    if (s.RoundNo == 0) {
        // The first round makes the first order; nothing has played yet.
        if (std::any_of(s.VisitOrder.begin(), s.VisitOrder.end(), [](int32_t agent) { return agent != 0; })) {
            return Wrong(SnapshotField::VisitOrder, "holds an order before the first round");
        }
        if (s.TurnAgent != 0)
            return Wrong(SnapshotField::TurnAgent, "is " + Text(s.TurnAgent) + " before the first turn");
        if (s.CurrentCell != CellPos{}) return Wrong(SnapshotField::CurrentCell, "is a cell before the first turn");
        if (s.Destination != CellPos{}) return Wrong(SnapshotField::Destination, "is a cell before the first turn");
        return std::nullopt;
    }
    std::vector<uint8_t> visited(static_cast<std::size_t>(agents) + 1);
    for (const int32_t agent : s.VisitOrder) {
        if (agent < 1 || agent > agents || visited[static_cast<std::size_t>(agent)] != 0) {
            return Wrong(SnapshotField::VisitOrder, "is no order of the agents 1 to " + Text(agents));
        }
        visited[static_cast<std::size_t>(agent)] = 1;
    }
    // The turn played last went from where its agent stood to where it stands now.
    if (s.TurnAgent != s.VisitOrder[static_cast<std::size_t>(s.TurnNo - 1)]) {
        return Wrong(SnapshotField::TurnAgent,
                     "is " + Text(s.TurnAgent) + ", not the agent of turn " + Text(s.TurnNo) + " in the order");
    }
    const Agent& moved = s.Agents[static_cast<std::size_t>(s.TurnAgent - 1)];
    if (s.Destination != CellPos{moved.Row, moved.Col}) {
        return Wrong(SnapshotField::Destination,
                     "is not the cell of agent " + Text(s.TurnAgent) + ", whose turn came last");
    }
    const CellPos from = s.CurrentCell;
    if (from.Row < 1 || from.Row > s.Rows || from.Col < 1 || from.Col > s.Cols) {
        return Wrong(SnapshotField::CurrentCell, "is off the grid");
    }
    if (from != s.Destination) {
        if (agentOnCell[static_cast<std::size_t>(from.Row - 1) * static_cast<std::size_t>(s.Cols) +
                        static_cast<std::size_t>(from.Col - 1)] != 0) {
            return Wrong(SnapshotField::CurrentCell,
                         "is taken, though agent " + Text(s.TurnAgent) + " has just left it");
        }
        if (s.MovesThisRound == 0) return Wrong(SnapshotField::MovesThisRound, "is 0 though the last turn moved");
    }
    return std::nullopt;
}

/// The moves of the last five rounds: 0 until a round has ended, the latest first.
Fault HistoryProblem(const RunSnapshot& s, int32_t roundsEnded) {
    const auto agents = static_cast<int32_t>(s.Agents.size());
    for (int i = 0; i <= MoveHistoryLength; ++i) {
        const int32_t moves = s.MoveHistory[i];
        if (moves < 0 || moves > agents || ((i == 0 || i > roundsEnded) && moves != 0)) {
            return Wrong(SnapshotField::MoveHistory,
                         "holds " + Text(moves) + " moves at " + Text(i) + " after " + Text(roundsEnded) + " rounds");
        }
    }
    if (roundsEnded == s.RoundNo && s.RoundNo >= 1 && s.MoveHistory[1] != s.MovesThisRound) {
        return Wrong(SnapshotField::MoveHistory, "holds " + Text(s.MoveHistory[1]) +
                                                     " moves for the round just ended, of " + Text(s.MovesThisRound) +
                                                     " moves");
    }
    return std::nullopt;
}

/// The social distances: FillSocialDistance's block for the run's groups, and outside it what a
/// set-up of more groups may have left in the same world, or nothing.
Fault DistanceProblem(const RunSnapshot& s, const RunSettings& settings) {
    WorldState made, plain, discriminating;
    FillSocialDistance(made, settings.GroupCount, settings.MinorityDiscrimination);
    FillSocialDistance(plain, MaxGroups, false);
    FillSocialDistance(discriminating, MaxGroups, true);
    for (int i = 0; i < MatrixSize; ++i) {
        for (int j = 0; j < MatrixSize; ++j) {
            const double value = s.SocialDistance[i][j];
            const bool inBlock = i <= s.GroupCount && j <= s.GroupCount;
            const bool possible = inBlock ? Same(value, made.SocialDistance[i][j])
                                          : Same(value, 0.0) || Same(value, plain.SocialDistance[i][j]) ||
                                                Same(value, discriminating.SocialDistance[i][j]);
            if (!possible) {
                return Wrong(SnapshotField::SocialDistance, "holds " + RealText(value) + " at [" + Text(i) + "][" +
                                                                Text(j) +
                                                                "], which no set-up of these settings writes");
            }
        }
    }
    return std::nullopt;
}

/// The stop request and the outcome: a run ends at the end of a round, by a stop rule or at
/// its caller's request, and only then.
Fault EndProblem(const RunSnapshot& s, const RunSettings& settings) {
    const auto agents = static_cast<int32_t>(s.Agents.size());
    const bool roundOver = s.RoundNo >= 1 && s.TurnNo == agents;
    const auto rule = [&](int32_t round) {
        return StopRuleHolding(s.GroupCounts, agents, s.MoveHistory, round, settings.RoundLimit);
    };
    if (s.Finished) {
        if (!roundOver) return Wrong(SnapshotField::Finished, "is True in the middle of round " + Text(s.RoundNo));
        const auto holding = rule(s.RoundNo);
        if (!holding && !s.CallerAskedStop)
            return Wrong(SnapshotField::Finished, "is True, yet no stop rule holds and no stop was asked for");
        if (!s.StopRequested) return Wrong(SnapshotField::StopRequested, "is False, yet the run has ended");
        if (s.RoundsPlayed != s.RoundNo)
            return Wrong(SnapshotField::RoundsPlayed, "is " + Text(s.RoundsPlayed) + " after round " + Text(s.RoundNo));
        if (s.MovesLastRound != s.MovesThisRound) {
            return Wrong(SnapshotField::MovesLastRound,
                         "is " + Text(s.MovesLastRound) + ", not the last round's " + Text(s.MovesThisRound));
        }
        if (s.Reason != static_cast<int32_t>(holding.value_or(StopReason::Stopped))) {
            return Wrong(SnapshotField::Reason, "is " + Text(s.Reason) + ", not the stop rule that holds");
        }
        return std::nullopt;
    }
    // A round's end with a rule holding or a stop asked for ends the run.
    if (roundOver && (rule(s.RoundNo) || s.CallerAskedStop)) {
        return Wrong(SnapshotField::Finished, "is False, yet the run ends after round " + Text(s.RoundNo));
    }
    if (!roundOver && s.RoundNo >= 2 && rule(s.RoundNo - 1)) {
        return Wrong(SnapshotField::Finished, "is False, yet the run ended after round " + Text(s.RoundNo - 1));
    }
    if (s.StopRequested) return Wrong(SnapshotField::StopRequested, "is True, yet the run goes on");
    const RunOutcome none;
    if (s.RoundsPlayed != none.RoundsPlayed)
        return Wrong(SnapshotField::RoundsPlayed, "is " + Text(s.RoundsPlayed) + " before the run has ended");
    if (s.MovesLastRound != none.MovesLastRound)
        return Wrong(SnapshotField::MovesLastRound, "is " + Text(s.MovesLastRound) + " before the run has ended");
    if (s.Reason != static_cast<int32_t>(none.Reason))
        return Wrong(SnapshotField::Reason, "is " + Text(s.Reason) + " before the run has ended");
    return std::nullopt;
}

/// Where the generator stands: any 624 words but those of a stream of zeros (which no seed
/// gives, and which would draw the same number for ever), and an output taken 0 to 624 times.
Fault GeneratorProblem(const RunSnapshot& s) {
    const auto& words = s.Generator.Words;
    // The refill reads only the top bit of the first word.
    if ((words[0] & 0x8000'0000u) == 0 &&
        std::all_of(words.begin() + 1, words.end(), [](uint32_t w) { return w == 0; })) {
        return Wrong(SnapshotField::Generator, "is all zero, which no seed makes");
    }
    if (s.Generator.Taken < 0 || s.Generator.Taken > MersenneTwister::StateSize) {
        return Wrong(SnapshotField::GeneratorTaken,
                     "is " + Text(s.Generator.Taken) + "; it is 0 to " + Text(MersenneTwister::StateSize));
    }
    return std::nullopt;
}

/// A measure of a past round, as MeasureSegregation makes it: a share, from 0 to 1, give or
/// take its rounding.
bool MeasureInRange(double value) {
    constexpr double Slack = 1e-9;
    return std::isfinite(value) && value >= -Slack && value <= 1.0 + Slack;
}

Fault RowProblem(const RunSnapshot& s, const RoundMeasures& row, int32_t round) {
    const auto agents = static_cast<int32_t>(s.Agents.size());
    const std::string which = "row " + Text(round);
    if (row.Round != round) return Wrong(SnapshotField::Metrics, which + " is of round " + Text(row.Round));
    if (row.GroupCount != s.GroupCount)
        return Wrong(SnapshotField::Metrics, which + " has " + Text(row.GroupCount) + " groups");
    if (row.Moves < 0 || row.Moves > agents || (round == 0 && row.Moves != 0)) {
        return Wrong(SnapshotField::Metrics, which + " has " + Text(row.Moves) + " moves");
    }
    // The agents keep their groups: every round counts the same.
    for (int g = 0; g <= MaxGroups; ++g) {
        if (row.Counts[g] != (g == 0 ? 0 : s.GroupCounts[g]))
            return Wrong(SnapshotField::Metrics, which + " counts otherwise than the run");
    }
    const SegregationMeasures& m = row.Measures;
    bool inRange = MeasureInRange(m.Similar) && MeasureInRange(m.Dissimilarity) && MeasureInRange(m.Information);
    for (int g = 0; g <= MaxGroups; ++g) {
        // Groups the grid does not hold have none.
        inRange = inRange && (g >= 1 && g <= s.GroupCount ? MeasureInRange(m.Isolation[g]) : Same(m.Isolation[g], 0.0));
    }
    if (!inRange) return Wrong(SnapshotField::Metrics, which + " has a measure that is no number from 0 to 1");
    return std::nullopt;
}

bool SameMeasures(const SegregationMeasures& a, const SegregationMeasures& b) {
    bool same =
        Same(a.Similar, b.Similar) && Same(a.Dissimilarity, b.Dissimilarity) && Same(a.Information, b.Information);
    for (int g = 0; g <= MaxGroups; ++g) same = same && Same(a.Isolation[g], b.Isolation[g]);
    return same;
}

}  // namespace

std::optional<SnapshotFault> SnapshotProblem(const RunSnapshot& s, const RunSettings& settings) {
    std::vector<int32_t> agentOnCell;
    if (auto fault = WorldProblem(s, settings, agentOnCell)) return fault;
    if (s.VisitOrder.size() != s.Agents.size()) {
        return Wrong(SnapshotField::VisitOrder, "holds " + Text(static_cast<int64_t>(s.VisitOrder.size())) +
                                                    " turns for " + Text(static_cast<int64_t>(s.Agents.size())) +
                                                    " agents");
    }
    // A run is taken up once it has its start: before, the world is not yet made.
    if (!s.Started) return Wrong(SnapshotField::Started, "is False; a run is taken up only once started");
    if (auto fault = TurnProblem(s, settings, agentOnCell)) return fault;
    const int32_t roundsEnded = RoundsEnded(s);
    if (auto fault = CountsProblem(s, roundsEnded)) return fault;
    if (auto fault = HistoryProblem(s, roundsEnded)) return fault;
    if (auto fault = DistanceProblem(s, settings)) return fault;
    if (auto fault = EndProblem(s, settings)) return fault;
    return GeneratorProblem(s);
}

std::optional<SnapshotFault> RecordsProblem(const RunSnapshot& s, const std::vector<std::string>& log,
                                            const std::vector<RoundMeasures>& metrics) {
    const int32_t roundsEnded = RoundsEnded(s);
    if (static_cast<int64_t>(metrics.size()) != int64_t{roundsEnded} + 1) {
        return Wrong(SnapshotField::Metrics, "holds " + Text(static_cast<int64_t>(metrics.size())) +
                                                 " rows; rounds 0 to " + Text(roundsEnded) + " make " +
                                                 Text(int64_t{roundsEnded} + 1));
    }
    for (int32_t round = 0; round <= roundsEnded; ++round) {
        if (auto fault = RowProblem(s, metrics[static_cast<std::size_t>(round)], round)) return fault;
    }
    for (int32_t i = 1; i <= std::min(roundsEnded, MoveHistoryLength); ++i) {
        if (metrics[static_cast<std::size_t>(roundsEnded + 1 - i)].Moves != s.MoveHistory[i]) {
            return Wrong(SnapshotField::Metrics,
                         "row " + Text(roundsEnded + 1 - i) + " has other moves than the run's history");
        }
    }
    const WorldState world = WorldOf(s);
    // Between rounds the world is the one the last row measured.
    if (roundsEnded == s.RoundNo && !SameMeasures(metrics.back().Measures, MeasureSegregation(world))) {
        return Wrong(SnapshotField::Metrics,
                     "row " + Text(roundsEnded) + " has other measures than the world it measured");
    }
    std::vector<std::string> logged;
    for (int32_t round = 1; round <= roundsEnded; ++round) {
        logged.push_back(LogRoundText(round, metrics[static_cast<std::size_t>(round)].Moves));
    }
    if (s.Finished) {
        for (std::string& line : FinalReportLines(world, ".")) logged.push_back(std::move(line));
    }
    if (log.size() != logged.size()) {
        return Wrong(SnapshotField::Log, "holds " + Text(static_cast<int64_t>(log.size())) + " lines; the run logged " +
                                             Text(static_cast<int64_t>(logged.size())));
    }
    for (std::size_t i = 0; i < log.size(); ++i) {
        if (log[i] != logged[i])
            return Wrong(SnapshotField::Log, "line " + Text(static_cast<int64_t>(i) + 1) + " is not the run's");
    }
    return std::nullopt;
}

const char* SnapshotFieldName(SnapshotField field) {
    if (field == SnapshotField::Log) return "log";
    if (field == SnapshotField::Metrics) return "metrics";
    const char* named = "?";
    const RunSnapshot none;
    VisitSnapshotFields(none, [field, &named](SnapshotField visited, const char* name, const auto&) {
        if (visited == field) named = name;
    });
    return named;
}

bool SameMeasuresRow(const RoundMeasures& a, const RoundMeasures& b) {
    return a.Round == b.Round && a.Moves == b.Moves && a.GroupCount == b.GroupCount && a.Counts == b.Counts &&
           SameMeasures(a.Measures, b.Measures);
}

}  // namespace vantiro
