/*
 * Plays a recorded run turn by turn for the Python bindings: callbacks bring the run's log lines
 * and metrics rows into this object's own vectors, and TakeUp replaces run and records together.
 */
#include "python/simulation.h"

#include <cassert>
#include <utility>

namespace vantiro::python {
namespace {

RunRecords KeptIn(std::vector<std::string>& log, std::vector<RoundMeasures>& metrics) {
    return {[&log](const std::string& line) { log.push_back(line); },
            [&metrics](const RoundMeasures& row) { metrics.push_back(row); }};
}

}  // namespace

// run_ keeps callbacks that refer to log_ and metrics_. Both are declared before it, so they are
// built earlier and destroyed later than the run that writes to them.
Simulation::Simulation(const RunSettings& settings, uint32_t seed) : run_(settings, seed, KeptIn(log_, metrics_)) {
    run_.Start();
}

int32_t Simulation::PlayTurns(int32_t most, PlayLimit limit, std::vector<TurnPlayed>* moves) {
    assert(!run_.Driver().Finished());
    int32_t played = 0;
    while (played < most && !run_.Driver().Finished()) {
        const TurnPlayed& turn = run_.PlayTurn();
        ++played;
        if (moves && turn.To != turn.From) moves->push_back(turn);
        if (limit == PlayLimit::RoundEnd && run_.Driver().TurnsPlayed() == run_.World().Agents()) break;
    }
    return played;
}

void Simulation::TakeUp(const RunSnapshot& snapshot, std::vector<std::string> log, std::vector<RoundMeasures> metrics) {
    assert(!SnapshotProblem(snapshot, run_.Settings()));
    run_.Restore(snapshot);
    log_ = std::move(log);
    metrics_ = std::move(metrics);
}

}  // namespace vantiro::python
