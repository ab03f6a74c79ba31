#pragma once

#include <vector>
#include <cstdint>
#include <memory>
#include <optional>
#include <array>
#include <string_view>

#include "model/fast_relocation.h"
#include "model/random_source.h"
#include "model/relocation_choice.h"
#include "model/run_display.h"
#include "model/run_snapshot.h"
#include "model/run_settings.h"
#include "model/world_state.h"

namespace vantiro {

/// Why a run ended: the first stop rule that holds after its last round, in this order, or
/// Stopped when its caller asked it to stop and none holds.
enum class StopReason {
    OneGroup,    ///< one group holds every agent
    NoMoves,     ///< two rounds in a row without a move, from round 5 on
    RoundLimit,  ///< the round limit is reached
    Stopped,     ///< the caller's stop request
};

/// "one group", "no moves", "round limit" or "stopped": the words every front end shows.
std::string_view StopReasonText(StopReason reason);

/// The first stop rule that holds after round `roundNo` of a run of `agents` agents with these
/// group counts and moves of the last five rounds (each count 0 to `agents`), if any: what
/// ends a run after its round, and what a snapshot's outcome is checked against.
std::optional<StopReason> StopRuleHolding(const std::array<int32_t, MaxGroups + 1>& groupCounts, int32_t agents,
                                          const std::array<int32_t, MoveHistoryLength + 1>& history, int32_t roundNo,
                                          int32_t roundLimit);

/// What a run left behind once it has ended.
struct RunOutcome {
    int32_t RoundsPlayed = 0;
    int32_t MovesLastRound = 0;
    StopReason Reason = StopReason::RoundLimit;
    friend bool operator==(const RunOutcome&, const RunOutcome&) = default;
};

/// The state of one run, as its steps share it.
struct RunState {
    /// The round after which the run ends at the latest, from its settings.
    int32_t RoundLimit = 0;
    /// Set as a round ends when a stop rule holds or a stop was asked for: the run ends there.
    bool StopRequested = false;
    /// Rounds begun so far; 0 before the first.
    int32_t RoundNo = 0;
    /// Agent numbers in the order of their turns, positions 1..Agents.
    std::vector<int32_t> VisitOrder;
    /// [agent]: the agent table packed, kept with it by every move, for TurnRecords to be taken
    /// from: a third of the bytes to read at random as a round begins.
    std::vector<PackedAgent> PackedAgents;
    /// Their records as the round began, in the same order. An agent's record changes only in
    /// its own turn, so each turn finds its agent here as in the agent table; the turns read
    /// them one after another, not all over memory, which pays where the table outgrows the
    /// caches.
    std::vector<PackedAgent> TurnRecords;
    /// Agents that have moved in the current round so far.
    int32_t MovesThisRound = 0;
    /// Position in VisitOrder of the turn played last; Agents once the round is over.
    int32_t TurnNo = 0;
    /// The turn's equally good destinations, among which it draws.
    CandidateList Candidates;
};

/// What one turn did: its agent, the cell it stood on and the cell it chose (the same when it
/// stayed). Agent 0 before the first turn.
struct TurnPlayed {
    int32_t Agent = 0;
    CellPos From;
    CellPos To;
    friend bool operator==(const TurnPlayed&, const TurnPlayed&) = default;
};

/// How a run makes its relocation choices: term by term as written, or through the fast path.
/// Both give the same destinations and the same draws.
enum class ChoiceMethod { Fast, Literal };

/// One run, played by its caller turn by turn or round by round, from a fresh start
/// configuration to its final report. The runners loop over it; the window plays its turns at
/// its own pace; the Python module steps it from a script.
///
/// Its tables, and the world's, are sized for the world of its settings once, when it is made;
/// starting and playing allocate nothing, and nothing in it grows with the number of rounds.
class RunDriver {
public:
    RunDriver(const RunSettings& settings, WorldState& world, RandomSource& random, RunDisplay& display,
              ChoiceMethod method = ChoiceMethod::Fast, RoundObserver* observer = nullptr);

    /// Seeds the run and prepares a fresh start configuration, shown and counted.
    void Start();
    /// Plays the next turn, beginning a round when the last one is over (the shuffle); the
    /// round's last turn also ends it (recount, log line, stop rules) and, when a stop rule
    /// holds, the run (final report). Only while the run is started and not finished.
    const TurnPlayed& PlayTurn();
    /// Plays the turns left in the current round, or a whole round when none is under way.
    void PlayRound();
    /// Ends the run after the current round exactly as if the round limit were reached at
    /// that round; at once when no round is under way and one has been played.
    void RequestStop();

    bool Started() const { return started_; }
    bool Finished() const { return finished_; }
    /// Whether no round is under way: after the start and after each round's end.
    bool BetweenRounds() const { return state_.TurnNo == 0 || state_.TurnNo == agents_; }
    /// Rounds begun so far; 0 after the start.
    int32_t Round() const { return state_.RoundNo; }
    /// Turns of the current round played; the world's agents once it is over.
    int32_t TurnsPlayed() const { return state_.TurnNo; }
    /// What the turn played last did; agent 0 before the first.
    const TurnPlayed& LastTurn() const { return lastTurn_; }
    /// The agent whose turn comes next: the round's next one, or between rounds the first of
    /// the order the next round will shuffle, as `random` (where the run's own generator
    /// stands) will draw it. Draws nothing from the run; only while it is going.
    int32_t NextAgent(const MersenneSource& random) const;
    /// How the run ended; only once Finished().
    RunOutcome Outcome() const;

    /// Everything the run is now into `into` but where its generator stands, which the driver
    /// draws from without knowing it (a RecordedRun adds it). Allocates nothing once `into`
    /// has held a snapshot of this run.
    void SnapshotInto(RunSnapshot& into) const;
    /// Takes the run back or on to `snapshot`, a snapshot of a run of the same settings that
    /// SnapshotProblem finds nothing wrong with; with its generator moved to the snapshot's,
    /// it then plays on as that run would have. Shows nothing: the caller draws the world anew.
    void Restore(const RunSnapshot& snapshot);

    const RunSettings& Settings() const { return settings_; }
    /// The fast path's state, when the run takes it; benchmarks measure against it.
    const FastRelocation* FastPath() const { return fast_.get(); }
    const RunState& State() const { return state_; }
    RunState& StateForTesting() { return state_; }

    // The steps of a run, public so that tests can drive them one by one.
    /// Reseeds the generator and takes the round limit from the settings.
    void ReadRunSettings();
    /// A fresh start configuration (DefaultValues), shown and counted, and the fast path built on it.
    void PrepareRun();
    /// Counts and shows the new round, shuffles the visiting order and takes the turn records.
    void BeginRound();
    /// Draws the round's visiting order into VisitOrder.
    void ShuffleOrder();
    /// Copies the packed agents into TurnRecords in the visiting order.
    void TakeTurnRecords();
    /// Moves `agent` from `from` to the empty cell `to`: grid, tables, display and fast path.
    void MoveAgent(int32_t agent, CellPos to, CellPos from);
    /// Keeps the counts as the previous ones, counts the groups anew and draws the chart column.
    void RecountGroups();
    /// Logs the round, adds its moves to the move history and asks for a stop when a rule holds.
    void EndRound();

private:
    /// Calls link(snapshot's field, the run's own) for each field of a snapshot `s` that `run`
    /// (this driver, const or not) keeps beside its world (LinkWorldFields has those): the one
    /// list that the snapshot and the restore copy by, one way or the other.
    template <typename Driver, typename Snapshot, typename Link>
    static void LinkRunFields(Driver& run, Snapshot& s, const Link& link);
    /// The turn at TurnNo: its agent chooses a destination and moves there unless it stays.
    void PlayTurnOfAgent();
    /// Makes PackedAgents anew from the agent table.
    void PackAgents();
    /// GroupCounts counted from the agent table.
    void CountGroups();
    /// What the round's last turn does after it: the recount, the round's end and, when a stop
    /// rule holds, the run's.
    void CloseRound();
    /// The final report and the outcome: the run is over.
    void Finish();

    RunSettings settings_;
    WorldState& world_;
    RandomSource& random_;
    RunDisplay& display_;
    RoundObserver* observer_;
    bool started_ = false;
    bool finished_ = false;
    /// RequestStop was called: the run ends after the round under way, whatever the rules
    /// say. RunState's StopRequested is the end itself, however it came.
    bool callerAskedStop_ = false;
    RunOutcome outcome_;
    /// The world's agents, read once: its tables keep their size for the run's life, and every
    /// turn compares against them.
    int32_t agents_ = 0;
    /// Kept for the snapshot, whose turn played last a run taken up from it goes on from.
    TurnPlayed lastTurn_;
    // Large: on the heap, so that a run can live on a small stack (a worker or Python thread).
    std::unique_ptr<RunState> stateTable_;
    std::unique_ptr<FastRelocation> fast_;
    RunState& state_;
};

/// Carries out one whole run on `world` with `display` and `observer`, the plain loop over
/// the steps above.
RunOutcome ExecuteRun(const RunSettings& settings, RunDisplay& display, WorldState& world, RandomSource& random,
                      ChoiceMethod method = ChoiceMethod::Fast, RoundObserver* observer = nullptr);

}  // namespace vantiro
