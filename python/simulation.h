#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/recorded_run.h"
#include "model/round_measures.h"
#include "model/run_driver.h"
#include "model/run_settings.h"
#include "model/run_snapshot.h"
#include "model/world_state.h"

namespace vantiro::python {

/// How far a call to PlayTurns may go.
enum class PlayLimit {
    Turns,     ///< the turns asked for, or to the end of the run
    RoundEnd,  ///< no further than the end of the round under way
};

/// A run as the Python module steps it: the recorded run with the records that the run's
/// Python attributes read (its log lines and its metrics rows), none of which needs the
/// interpreter, so that it can play while the interpreter runs other threads.
class Simulation {
public:
    /// Sets the run up: seeded with `seed` wherever the model seeds, the start prepared and
    /// its metrics row recorded.
    Simulation(const RunSettings& settings, uint32_t seed);
    Simulation(const Simulation&) = delete;
    Simulation& operator=(const Simulation&) = delete;

    /// Plays at most `most` turns, fewer when the run ends or, with PlayLimit::RoundEnd, when
    /// a round ends. Appends the turns whose agent moved to `moves` when given. Returns the
    /// turns played. Only while the run is not finished.
    int32_t PlayTurns(int32_t most, PlayLimit limit, std::vector<TurnPlayed>* moves);
    /// The turn played last.
    const TurnPlayed& LastTurn() const { return run_.LastTurn(); }

    /// Everything the run is between two turns, with the generator.
    RunSnapshot Snapshot() const { return run_.Snapshot(); }
    /// Takes the run on to `snapshot` of a run of the same settings, which SnapshotProblem
    /// finds nothing wrong with, with the log lines and metrics rows that run had then.
    void TakeUp(const RunSnapshot& snapshot, std::vector<std::string> log, std::vector<RoundMeasures> metrics);

    const RunDriver& Driver() const { return run_.Driver(); }
    const WorldState& World() const { return run_.World(); }
    const RunSettings& Settings() const { return run_.Settings(); }
    uint32_t Seed() const { return run_.Seed(); }
    /// The log lines so far, as vantiro-run prints them.
    const std::vector<std::string>& Log() const { return log_; }
    /// The metrics of round 0 and of every round played to its end.
    const std::vector<RoundMeasures>& Metrics() const { return metrics_; }

private:
    std::vector<std::string> log_;
    std::vector<RoundMeasures> metrics_;
    RecordedRun run_;
};

}  // namespace vantiro::python
