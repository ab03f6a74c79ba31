#include "python/simulation.h"

#include <cassert>

namespace vantiro::python {

Simulation::Simulation(const RunSettings& settings, uint32_t seed)
    : seed_(seed),
      world_(std::make_unique<WorldState>()),
      random_(seed),
      logLines_([this](const std::string& line) { log_.push_back(line); }),
      recorder_([this](const RoundMetrics& round) { metrics_.push_back(round); }),
      driver_(settings, *world_, random_, logLines_, ChoiceMethod::Fast, &recorder_) {
    driver_.Start();
}

int32_t Simulation::PlayTurns(int32_t most, PlayLimit limit, std::vector<TurnPlayed>* moves) {
    assert(!driver_.Finished());
    int32_t played = 0;
    while (played < most && !driver_.Finished()) {
        driver_.PlayTurn();
        ++played;
        if (moves) {
            const TurnPlayed turn = LastTurn();
            if (turn.To != turn.From) moves->push_back(turn);
        }
        if (limit == PlayLimit::RoundEnd && driver_.TurnsPlayed() == world_->Agents()) break;
    }
    return played;
}

void Simulation::TakeUp(const RunSnapshot& snapshot, std::vector<std::string> log, std::vector<RoundMetrics> metrics) {
    assert(!SnapshotProblem(snapshot, driver_.Settings()));
    driver_.Restore(snapshot, random_);
    log_ = std::move(log);
    metrics_ = std::move(metrics);
}

TurnPlayed Simulation::LastTurn() const {
    const RunState& state = driver_.State();
    return {state.TurnAgent, state.CurrentCell, state.Destination};
}

}  // namespace vantiro::python
