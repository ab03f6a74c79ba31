#include "model/run_driver.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include "model/run_setup.h"
#include "model/snapshot_links.h"

namespace vantiro {
namespace {

/// Still rounds count only from this round on.
constexpr int32_t FirstStillRound = 5;

/// The first stop rule that holds after the round that `state` has just ended, if any.
std::optional<StopReason> FirstRuleHolding(const WorldState& world, const RunState& state) {
    return StopRuleHolding(world.GroupCounts, world.Agents(), world.MoveHistory, state.RoundNo, state.RoundLimit);
}

/// Agents 1..agents into order[1..agents] in the order of their turns.
void ShuffleVisitOrder(RandomSource& random, int32_t agents, int32_t* order) {
    for (int32_t i = 1; i <= agents; ++i) order[i] = i;
    // 10 passes of one swap per agent, p then q: the draws come in blocks, all with one bound.
    constexpr std::size_t Block = 2048;
    std::array<int32_t, Block> draws;
    // Two draws for each of the 10 swaps per agent, hence 20. Both the total and Block are even,
    // so no pair is split between blocks: 200 agents need 4000 draws, taken as 2048 and 1952.
    for (int64_t left = int64_t{20} * agents; left > 0;) {
        const auto count = static_cast<std::size_t>(std::min<int64_t>(left, Block));
        random.UniformInts(agents, draws.data(), count);
        // Draws lie in 0..agents-1 and the order starts at 1, hence the + 1. Changing the order or
        // number of draws would change every run made from a given seed.
        for (std::size_t i = 0; i < count; i += 2) std::swap(order[draws[i] + 1], order[draws[i + 1] + 1]);
        left -= static_cast<int64_t>(count);
    }
}

}  // namespace

std::optional<StopReason> StopRuleHolding(const std::array<int32_t, MaxGroups + 1>& groupCounts, int32_t agents,
                                          const std::array<int32_t, MoveHistoryLength + 1>& history, int32_t roundNo,
                                          int32_t roundLimit) {
    // Every count is read, also those above the run's groups: they keep what an earlier run
    // with more groups left there, and the rule reads them all the same.
    for (int g = 1; g <= MaxGroups; ++g) {
        if (groupCounts[g] == agents) return StopReason::OneGroup;
    }
    if (roundNo >= FirstStillRound) {
        // Five still rounds are two still rounds as well; both rules end the run.
        const bool fiveStill = history[1] + history[2] + history[3] + history[4] + history[5] == 0;
        const bool twoStill = history[1] + history[2] == 0;
        if (fiveStill || twoStill) return StopReason::NoMoves;
    }
    if (roundNo >= roundLimit) return StopReason::RoundLimit;
    return std::nullopt;
}

std::string_view StopReasonText(StopReason reason) {
    switch (reason) {
        case StopReason::OneGroup: return "one group";
        case StopReason::NoMoves: return "no moves";
        case StopReason::RoundLimit: return "round limit";
        case StopReason::Stopped: return "stopped";
    }
    return "stopped";
}

RunDriver::RunDriver(const RunSettings& settings, WorldState& world, RandomSource& random, RunDisplay& display,
                     ChoiceMethod method, RoundObserver* observer)
    : settings_(settings),
      world_(world),
      random_(random),
      display_(display),
      observer_(observer),
      stateTable_(std::make_unique<RunState>()),
      fast_(method == ChoiceMethod::Fast ? std::make_unique<FastRelocation>(settings) : nullptr),
      state_(*stateTable_) {
    assert(SettingsInRange(settings_));
    world_.Reshape(RowsOf(settings_), ColsOf(settings_), AgentsOf(settings_));
    agents_ = world_.Agents();
    state_.VisitOrder.resize(static_cast<std::size_t>(agents_) + 1);
    state_.PackedAgents.resize(state_.VisitOrder.size());
    state_.TurnRecords.resize(state_.VisitOrder.size());
    state_.Candidates.SizeFor(world_);
}

// Works once per driver. The observer hears of round 0 only when the world is built and its groups
// are counted.
void RunDriver::Start() {
    assert(!started_);
    ReadRunSettings();
    PrepareRun();
    started_ = true;
    if (observer_) observer_->RoundEnded(world_, 0, 0);
}

const TurnPlayed& RunDriver::PlayTurn() {
    assert(started_ && !finished_);
    if (BetweenRounds()) BeginRound();
    ++state_.TurnNo;
    PlayTurnOfAgent();
    if (state_.TurnNo == agents_) CloseRound();
    return lastTurn_;
}

void RunDriver::PlayRound() {
    assert(started_ && !finished_);
    // Every round is played to its end, so a run has at least one.
    if (BetweenRounds()) BeginRound();
    do {
        ++state_.TurnNo;
        PlayTurnOfAgent();
    } while (state_.TurnNo < agents_);
    CloseRound();
}

void RunDriver::CloseRound() {
    RecountGroups();
    if (observer_) observer_->RoundEnded(world_, state_.RoundNo, state_.MovesThisRound);
    EndRound();
    if (state_.StopRequested) Finish();
}

void RunDriver::RequestStop() {
    callerAskedStop_ = true;
    if (started_ && !finished_ && state_.RoundNo >= 1 && state_.TurnNo == agents_) {
        state_.StopRequested = true;
        Finish();
    }
}

RunOutcome RunDriver::Outcome() const {
    assert(finished_);
    return outcome_;
}

void RunDriver::Finish() {
    display_.FinalReport(world_);
    // A stop rule that holds takes precedence over the request: a run asked to stop just as its
    // round limit is reached reports RoundLimit. Stopped is left for when no rule holds.
    outcome_ = {state_.RoundNo, state_.MovesThisRound, FirstRuleHolding(world_, state_).value_or(StopReason::Stopped)};
    finished_ = true;
}

void RunDriver::ReadRunSettings() {
    // Reseeding precedes PrepareRun, which hands the generator to DefaultValues, so that a fixed
    // seed governs the starting world too.
    random_.Reseed();
    state_.RoundLimit = settings_.RoundLimit;
}

void RunDriver::PrepareRun() {
    DefaultValues(settings_, world_, random_);
    display_.StrategyMap();
    display_.DrawMap(world_);
    display_.ProcessFrame();
    state_.StopRequested = false;
    state_.RoundNo = 0;
    state_.TurnNo = 0;
    CountGroups();
    PackAgents();
    if (fast_) fast_->Prepare(world_, settings_);
}

void RunDriver::BeginRound() {
    ++state_.RoundNo;
    display_.ShowRound(state_.RoundNo);
    ShuffleOrder();
    TakeTurnRecords();
    state_.MovesThisRound = 0;
    state_.TurnNo = 0;
    // The last round's moves have loosened the fast path's bounds.
    if (fast_) fast_->Tighten();
}

void RunDriver::ShuffleOrder() { ShuffleVisitOrder(random_, world_.Agents(), state_.VisitOrder.data()); }

void RunDriver::TakeTurnRecords() {
    const std::vector<int32_t>& order = state_.VisitOrder;
    for (std::size_t turn = 1; turn < order.size(); ++turn) {
        state_.TurnRecords[turn] = state_.PackedAgents[static_cast<std::size_t>(order[turn])];
    }
}

void RunDriver::PackAgents() {
    for (int32_t a = 1; a <= world_.Agents(); ++a) {
        state_.PackedAgents[static_cast<std::size_t>(a)] = PackedAgent(world_.AgentTable[static_cast<std::size_t>(a)]);
    }
}

int32_t RunDriver::NextAgent(const MersenneSource& random) const {
    assert(started_ && !finished_);
    if (!BetweenRounds()) return state_.VisitOrder[static_cast<std::size_t>(state_.TurnNo) + 1];
    // The next round's order is drawn first thing in it, by nothing but the shuffle: a copy of
    // the generator draws it here just as the round will.
    MersenneSource ahead = random;
    std::vector<int32_t> order(static_cast<std::size_t>(world_.Agents()) + 1);
    ShuffleVisitOrder(ahead, world_.Agents(), order.data());
    return order[1];
}

void RunDriver::PlayTurnOfAgent() {
    display_.ShowTurn(state_.TurnNo);
    // What the stay test of a turn ahead reads, asked for now, so that it is on hand when that
    // turn comes in a world larger than the caches.
    if (fast_ && state_.TurnNo + FastRelocation::LookAhead <= agents_) {
        fast_->Prefetch(state_.TurnRecords[static_cast<std::size_t>(state_.TurnNo + FastRelocation::LookAhead)]);
    }
    TurnPlayed& turn = lastTurn_;
    turn.Agent = state_.VisitOrder[state_.TurnNo];
    const PackedAgent agent = state_.TurnRecords[state_.TurnNo];
    turn.From = agent.Cell();
    turn.To = fast_ ? fast_->ChooseDestination(world_, settings_, random_, agent, state_.Candidates)
                    : ChooseDestination(world_, settings_, random_, turn.Agent, turn.From, state_.Candidates);
    if (turn.To != turn.From) MoveAgent(turn.Agent, turn.To, turn.From);
}

void RunDriver::MoveAgent(int32_t agent, CellPos to, CellPos from) {
    Agent& moving = world_.AgentTable[agent];
    moving.Row = to.Row;
    moving.Col = to.Col;
    state_.PackedAgents[static_cast<std::size_t>(agent)] = PackedAgent(moving);
    Cell& target = world_.At(to);
    target.AgentNo = agent;
    target.Group = moving.Group;
    display_.RepaintCell(to.Row, to.Col, target.Group);
    Cell& source = world_.At(from);
    source.AgentNo = 0;
    source.Group = 0;
    display_.RepaintCell(from.Row, from.Col, source.Group);
    ++state_.MovesThisRound;
    if (fast_) fast_->AgentMoved(from, to, moving.Group);
}

void RunDriver::CountGroups() {
    for (int g = 1; g <= world_.GroupCount; ++g) world_.GroupCounts[g] = 0;
    for (int32_t a = 1; a <= world_.Agents(); ++a) ++world_.GroupCounts[world_.AgentTable[a].Group];
}

void RunDriver::RecountGroups() {
    // Saved before CountGroups overwrites them; the chart column is drawn from both sets.
    for (int g = 1; g <= world_.GroupCount; ++g) world_.PrevGroupCounts[g] = world_.GroupCounts[g];
    CountGroups();
    display_.DrawProcess(world_, state_.RoundNo);
}

void RunDriver::EndRound() {
    display_.LogRound(state_.RoundNo, state_.MovesThisRound);
    auto& history = world_.MoveHistory;
    for (int i = MoveHistoryLength; i > 1; --i) history[i] = history[i - 1];
    history[1] = state_.MovesThisRound;
    if (callerAskedStop_ || FirstRuleHolding(world_, state_)) state_.StopRequested = true;
}

template <typename Driver, typename Snapshot, typename Link>
void RunDriver::LinkRunFields(Driver& run, Snapshot& s, const Link& link) {
    // The state is held by reference: const only when the driver is.
    std::conditional_t<std::is_const_v<Driver>, const RunState, RunState>& state = run.state_;
    link(s.Started, run.started_);
    link(s.Finished, run.finished_);
    link(s.CallerAskedStop, run.callerAskedStop_);
    link(s.StopRequested, state.StopRequested);
    link(s.RoundNo, state.RoundNo);
    link(s.TurnNo, state.TurnNo);
    link(s.MovesThisRound, state.MovesThisRound);
    link(s.VisitOrder, FromOne(state.VisitOrder));
    link(s.TurnAgent, run.lastTurn_.Agent);
    link(s.CurrentCell, run.lastTurn_.From);
    link(s.Destination, run.lastTurn_.To);
    link(s.RoundsPlayed, run.outcome_.RoundsPlayed);
    link(s.MovesLastRound, run.outcome_.MovesLastRound);
    link(s.Reason, run.outcome_.Reason);
}

void RunDriver::SnapshotInto(RunSnapshot& s) const {
    LinkWorldFields(std::as_const(world_), s, IntoSnapshot{});
    LinkRunFields(*this, s, IntoSnapshot{});
}

void RunDriver::Restore(const RunSnapshot& s) {
    assert(!SnapshotProblem(s, settings_));
    RestoreWorld(s, world_);
    assert(world_.Agents() == agents_);
    LinkRunFields(*this, s, FromSnapshot{});
    state_.RoundLimit = settings_.RoundLimit;
    // The turns still to come find their agents where the round left them.
    PackAgents();
    TakeTurnRecords();
    // The fast path is a cache of the world: made anew from it.
    if (fast_ && started_ && !finished_) fast_->Prepare(world_, settings_);
}

RunOutcome ExecuteRun(const RunSettings& settings, RunDisplay& display, WorldState& world, RandomSource& random,
                      ChoiceMethod method, RoundObserver* observer) {
    RunDriver run(settings, world, random, display, method, observer);
    run.Start();
    while (!run.Finished()) run.PlayRound();
    // Outcome may be read only once the run has finished. The loop gets there because RoundNo
    // grows with each round until the round limit holds, if no other rule does before.
    return run.Outcome();
}

}  // namespace vantiro
