#include "run_driver.h"

#include <utility>

#include "run_setup.h"

namespace vantiro {

void ExecuteRun(const RunSettings& settings, RunDisplay& display, WorldState& world,
                RandomSource& random, ChoiceMethod method) {
    RunDriver(settings, display, world, random, method).Execute();
}

void RunDriver::Execute() {
    ReadRunSettings();
    PrepareRun();
    // Every round is played to its end, so a run has at least one.
    do {
        BeginRound();
        for (state_.TurnNo = 1; state_.TurnNo <= AgentCount; ++state_.TurnNo) PlayTurn();
        RecountGroups();
        EndRound();
    } while (!state_.StopRequested);
    display_.FinalReport(world_);
}

void RunDriver::ReadRunSettings() {
    random_.Reseed();
    state_.RoundLimit = settings_.RoundLimit;
    state_.SearchDistance = settings_.SearchDistance;
}

void RunDriver::PrepareRun() {
    DefaultValues(settings_, world_, random_);
    display_.StrategyMap();
    display_.DrawMap(world_);
    display_.ProcessFrame();
    state_.StopRequested = false;
    state_.RoundNo = 0;
    CountGroups();
    if (method_ == ChoiceMethod::Fast) fast_.Prepare(world_, settings_);
}

void RunDriver::BeginRound() {
    ++state_.RoundNo;
    display_.ShowRound(state_.RoundNo);
    ShuffleOrder();
    state_.MovesThisRound = 0;
}

void RunDriver::ShuffleOrder() {
    auto& order = state_.VisitOrder;
    for (int32_t i = 1; i <= AgentCount; ++i) order[i] = i;
    for (int pass = 0; pass < 10; ++pass) {
        for (int32_t swap = 0; swap < AgentCount; ++swap) {
            const int32_t p = random_.UniformInt(AgentCount) + 1;
            const int32_t q = random_.UniformInt(AgentCount) + 1;
            std::swap(order[p], order[q]);
        }
    }
}

void RunDriver::PlayTurn() {
    display_.ShowTurn(state_.TurnNo);
    state_.TurnAgent = state_.VisitOrder[state_.TurnNo];
    const Agent& agent = world_.AgentTable[state_.TurnAgent];
    state_.CurrentCell = {agent.Row, agent.Col};
    state_.Destination =
        method_ == ChoiceMethod::Fast
            ? fast_.ChooseDestination(world_, settings_, random_, state_.TurnAgent, state_.CurrentCell,
                                      state_.SearchDistance, state_.Candidates)
            : ChooseDestination(world_, settings_, random_, state_.TurnAgent, state_.CurrentCell,
                                state_.SearchDistance, state_.Candidates);
    if (state_.Destination != state_.CurrentCell) {
        MoveAgent(state_.TurnAgent, state_.Destination, state_.CurrentCell);
    }
}

void RunDriver::MoveAgent(int32_t agent, CellPos to, CellPos from) {
    Agent& moving = world_.AgentTable[agent];
    moving.Row = to.Row;
    moving.Col = to.Col;
    Cell& target = world_.At(to);
    target.AgentNo = agent;
    target.Group = moving.Group;
    display_.RepaintCell(to.Row, to.Col, target.Group);
    Cell& source = world_.At(from);
    source.AgentNo = 0;
    source.Group = 0;
    display_.RepaintCell(from.Row, from.Col, source.Group);
    ++state_.MovesThisRound;
    if (method_ == ChoiceMethod::Fast) fast_.AgentMoved(from, to, moving.Group);
}

void RunDriver::CountGroups() {
    for (int g = 1; g <= world_.GroupCount; ++g) world_.GroupCounts[g] = 0;
    for (int32_t a = 1; a <= AgentCount; ++a) ++world_.GroupCounts[world_.AgentTable[a].Group];
}

void RunDriver::RecountGroups() {
    for (int g = 1; g <= world_.GroupCount; ++g) world_.PrevGroupCounts[g] = world_.GroupCounts[g];
    CountGroups();
    display_.DrawProcess(world_, state_.RoundNo);
}

void RunDriver::EndRound() {
    if (state_.RoundNo >= state_.RoundLimit) state_.StopRequested = true;
    display_.LogRound(state_.RoundNo, state_.MovesThisRound);

    auto& history = world_.MoveHistory;
    for (int i = MoveHistoryLength; i > 1; --i) history[i] = history[i - 1];
    history[1] = state_.MovesThisRound;

    if (state_.RoundNo >= 5) {
        if (history[1] + history[2] + history[3] + history[4] + history[5] == 0) {
            state_.StopRequested = true;
        }
        if (history[1] + history[2] == 0) state_.StopRequested = true;
    }
    // Entries above GroupCount are read too: they keep what an earlier run with more groups
    // left there.
    for (int g = 1; g <= 16; ++g) {
        if (world_.GroupCounts[g] == AgentCount) state_.StopRequested = true;
    }
}

}  // namespace vantiro
