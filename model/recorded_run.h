#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "model/random_source.h"
#include "model/round_measures.h"
#include "model/run_display.h"
#include "model/run_driver.h"
#include "model/run_log.h"
#include "model/run_settings.h"
#include "model/run_snapshot.h"
#include "model/world_state.h"

namespace vantiro {

/// Where a recorded run hands its records, each as it is made; an empty one is not made.
struct RunRecords {
    /// Each log line, as vantiro-run prints it.
    std::function<void(const std::string& line)> Line;
    /// The measures of round 0 (the prepared start) and of every round after its recount.
    std::function<void(const RoundMeasures& row)> Measures;
};

/// One run with all it plays on: its settings, its generator, its world and its driver, its
/// log lines and measures rows handed as they come to whoever its front end names. The runner
/// and the sweep stream them to their files, so their memory stays flat however long the run;
/// the window and the Python module keep them. Its caller steps it, turn by turn or round by
/// round, as it likes; its snapshot is the whole run, generator and turn played last included.
///
/// Like its driver, it keeps its tables on the heap, so that it can live on a small stack, and
/// plays without allocating; only making its records may (a round's measures work in tables
/// of their own).
class RecordedRun {
public:
    /// A run of `settings` seeded with `seed` wherever the model seeds, shown nowhere, its
    /// records going to `records`.
    RecordedRun(const RunSettings& settings, uint32_t seed, RunRecords records = {},
                ChoiceMethod method = ChoiceMethod::Fast);
    /// A run shown on `display`, which takes its log lines as the screen shows them; `observer`
    /// hears its rounds.
    RecordedRun(const RunSettings& settings, uint32_t seed, RunDisplay& display, RoundObserver* observer,
                ChoiceMethod method = ChoiceMethod::Fast);
    RecordedRun(const RecordedRun&) = delete;
    RecordedRun& operator=(const RecordedRun&) = delete;

    /// Seeds the run and prepares its start configuration, shown and recorded.
    void Start() { driver_.Start(); }
    /// Plays the next turn (see RunDriver::PlayTurn) and says what it did.
    const TurnPlayed& PlayTurn() { return driver_.PlayTurn(); }
    /// Plays the rest of the round under way, or a whole round when none is.
    void PlayRound() { driver_.PlayRound(); }
    /// See RunDriver::RequestStop.
    void RequestStop() { driver_.RequestStop(); }
    /// The agent whose turn comes next; draws nothing. Only while the run is going.
    int32_t NextAgent() const { return driver_.NextAgent(random_); }
    /// The turn played last; agent 0 before the first.
    const TurnPlayed& LastTurn() const { return driver_.LastTurn(); }

    /// Everything the run is now.
    RunSnapshot Snapshot() const {
        RunSnapshot snapshot;
        SnapshotInto(snapshot);
        return snapshot;
    }
    /// The same into `into`, which allocates nothing once it has held a snapshot of this run.
    void SnapshotInto(RunSnapshot& into) const;
    /// Takes the run back or on to `snapshot` of a run of the same settings, which
    /// SnapshotProblem finds nothing wrong with; it then plays on as that run would have. Shows
    /// and records nothing: the caller draws the world anew, and keeps the records of then.
    void Restore(const RunSnapshot& snapshot);

    const RunDriver& Driver() const { return driver_; }
    const WorldState& World() const { return *world_; }
    const RunSettings& Settings() const { return driver_.Settings(); }
    uint32_t Seed() const { return seed_; }

private:
    uint32_t seed_;
    std::unique_ptr<WorldState> world_;
    MersenneSource random_;
    /// What the driver shows when no display is given: nothing, or the log lines alone.
    RunDisplay unseen_;
    std::optional<RunLogLines> lines_;
    std::optional<MeasuresRecorder> recorder_;
    RunDriver driver_;
};

}  // namespace vantiro
