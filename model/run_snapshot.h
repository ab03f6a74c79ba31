#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/mersenne_twister.h"
#include "model/round_measures.h"
#include "model/run_settings.h"
#include "model/world_state.h"

namespace vantiro {

/// Everything a run is between two turns: its world (the grid follows from the agents), where
/// its turns stand, and where its generator stands. A run of the same settings takes it up and
/// plays on exactly as the run it was taken from would have: a window's timeline, and a Python
/// run that is copied or pickled, are made of these.
struct RunSnapshot {
    // The world.
    int32_t Rows = 0;
    int32_t Cols = 0;
    /// Agents 1..Agents at [a - 1].
    std::vector<Agent> Agents;
    uint8_t GroupCount = 0;
    std::array<std::array<double, MatrixSize>, MatrixSize> SocialDistance{};
    std::array<int32_t, MaxGroups + 1> GroupCounts{};
    std::array<int32_t, MaxGroups + 1> PrevGroupCounts{};
    std::array<int32_t, MoveHistoryLength + 1> MoveHistory{};

    // The run.
    bool Started = false;
    bool Finished = false;
    /// The caller asked the run to stop; StopRequested is whether it is to end, for any reason.
    bool CallerAskedStop = false;
    bool StopRequested = false;
    int32_t RoundNo = 0;
    int32_t TurnNo = 0;
    int32_t MovesThisRound = 0;
    /// Positions 1..Agents of the visiting order at [t - 1].
    std::vector<int32_t> VisitOrder;
    int32_t TurnAgent = 0;
    CellPos CurrentCell;
    CellPos Destination;
    /// How it ended, once Finished: rounds played, moves of the last round, and the stop reason
    /// as its number in StopReason.
    int32_t RoundsPlayed = 0;
    int32_t MovesLastRound = 0;
    int32_t Reason = 0;

    MersenneTwister::Position Generator;

    friend bool operator==(const RunSnapshot&, const RunSnapshot&) = default;
};

/// A field of a snapshot, or one of the records kept beside it (its log lines and metrics rows):
/// where a problem with a snapshot lies.
enum class SnapshotField {
    Rows, Cols, Agents, GroupCount, SocialDistance, GroupCounts, PrevGroupCounts, MoveHistory,
    Started, Finished, CallerAskedStop, StopRequested, RoundNo, TurnNo, MovesThisRound, VisitOrder,
    TurnAgent, CurrentCell, Destination, RoundsPlayed, MovesLastRound, Reason, Generator,
    GeneratorTaken, Log, Metrics,
};

/// Calls visit(field, name, value) for each field of `snapshot` (a RunSnapshot, const or not)
/// in the order of SnapshotField, the generator's words and its output taken as two; `name` is
/// the field's in words, which a fault's reason follows and a Python state's dict keys it by.
/// What takes a snapshot as a whole (the Python module's pickles, written and read) goes
/// through this, so that a field added is named here once.
template <typename Snapshot, typename Visit>
void VisitSnapshotFields(Snapshot& s, Visit&& visit) {
    visit(SnapshotField::Rows, "rows", s.Rows);
    visit(SnapshotField::Cols, "cols", s.Cols);
    visit(SnapshotField::Agents, "agents", s.Agents);
    visit(SnapshotField::GroupCount, "group_count", s.GroupCount);
    visit(SnapshotField::SocialDistance, "social_distance", s.SocialDistance);
    visit(SnapshotField::GroupCounts, "group_counts", s.GroupCounts);
    visit(SnapshotField::PrevGroupCounts, "previous_group_counts", s.PrevGroupCounts);
    visit(SnapshotField::MoveHistory, "move_history", s.MoveHistory);
    visit(SnapshotField::Started, "started", s.Started);
    visit(SnapshotField::Finished, "finished", s.Finished);
    visit(SnapshotField::CallerAskedStop, "stop_asked", s.CallerAskedStop);
    visit(SnapshotField::StopRequested, "stop_requested", s.StopRequested);
    visit(SnapshotField::RoundNo, "round", s.RoundNo);
    visit(SnapshotField::TurnNo, "turn", s.TurnNo);
    visit(SnapshotField::MovesThisRound, "moves_this_round", s.MovesThisRound);
    visit(SnapshotField::VisitOrder, "visit_order", s.VisitOrder);
    visit(SnapshotField::TurnAgent, "turn_agent", s.TurnAgent);
    visit(SnapshotField::CurrentCell, "current_cell", s.CurrentCell);
    visit(SnapshotField::Destination, "destination", s.Destination);
    visit(SnapshotField::RoundsPlayed, "rounds_played", s.RoundsPlayed);
    visit(SnapshotField::MovesLastRound, "moves_last_round", s.MovesLastRound);
    visit(SnapshotField::Reason, "reason", s.Reason);
    visit(SnapshotField::Generator, "generator", s.Generator.Words);
    visit(SnapshotField::GeneratorTaken, "generator_taken", s.Generator.Taken);
}

/// The name of `field` as VisitSnapshotFields gives it; "log" and "metrics" for the records kept
/// beside a snapshot.
const char* SnapshotFieldName(SnapshotField field);

/// What is wrong with a snapshot: the field, and why in words that follow its name ("is 40;
/// the settings make 55").
struct SnapshotFault {
    SnapshotField Field;
    std::string Reason;
};

/// What makes `snapshot` no run of `settings`: any field that a run of them, played turn by
/// turn from its start, could not hold, or fields that do not agree with each other (the
/// agents with the grid's size, the groups and the counts, the round with the turn, the
/// visiting order, the move history and the outcome, the social distances with what a set-up
/// writes, a generator stuck at zero). A snapshot from outside (a file, a pickle) is checked
/// with this before a run takes it: one that passes is safe to play on.
std::optional<SnapshotFault> SnapshotProblem(const RunSnapshot& snapshot, const RunSettings& settings);

/// What makes `log` and `metrics` not the log lines (as RunLogLines writes them with a ".")
/// and the metrics rows (as MeasuresRecorder hands them over) that the run of `snapshot` made
/// up to it; `snapshot` is one that SnapshotProblem finds nothing wrong with. Measures of past
/// rounds, whose worlds are gone, are checked only to be numbers from 0 to 1.
std::optional<SnapshotFault> RecordsProblem(const RunSnapshot& snapshot, const std::vector<std::string>& log,
                                            const std::vector<RoundMeasures>& metrics);

/// Whether two metrics rows hold the same values bit for bit: a round's row follows from the
/// run's seed and settings, so a row of a run taken up can be held against one made again.
bool SameMeasuresRow(const RoundMeasures& a, const RoundMeasures& b);

}  // namespace vantiro
