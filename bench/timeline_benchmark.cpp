// Going to a round of the window's run, as Run > Go to round does it: the kept snapshot
// before it restored, the rounds between played again unseen, then the map, the chart, the
// counters and the log shown. A default run (55 x 55, 2,500 agents, seed 7) to a middle and a
// late round, and the first 41 rounds of a 1,000 x 1,000 world (800,000 agents, search 9, seed
// 1, as round_benchmark's largest) to round 1 (the slowest round to play) and to the rounds
// farthest from a kept snapshot. Each going is timed on its own by the real clock, from a
// round far from it, until the moment is shown; "blocked_ms" is how long the window's thread
// was kept from its events meanwhile (a large world's going is played off it). Run on the
// offscreen platform.
#include <benchmark/benchmark.h>

#include <QAction>
#include <QCoreApplication>

#include <chrono>
#include <cstdint>
#include <memory>

#include "ui/form.h"
#include "ui/main_window.h"
#include "ui/radio_group.h"
#include "model/world_settings.h"
#include "tests/support/scenario_settings.h"

namespace vantiro {
namespace {

/// A window whose run has played to its end, or to its `rounds`th round and been stopped there;
/// `side` cells a side at density 0.8 (the default world for 0). A long run of the default world
/// lasts its 500 rounds: agents move in every one (impact d^2, no decay, search 3, seed 5).
std::unique_ptr<MainWindow> PlayedWindow(const SteadyClock& clock, int32_t side, int32_t rounds, bool longRun) {
    auto window = std::make_unique<MainWindow>(clock);
    if (longRun) {
        window->Form().shapeChoice->SetItemIndex(0);
        window->Form().decayChoice->SetItemIndex(0);
        window->Form().roundLimitChoice->SetItemIndex(3);
        window->Form().searchChoice->SetItemIndex(0);
    }
    if (side != 0) window->SetWorld(testing::DenseSquareWorld(side));
    window->SetSeed(longRun ? 5 : side == 0 ? 7 : 1);
    window->Actions().Find(ActionName::Pace, 3)->trigger();  // full speed
    window->Actions().Find(ActionName::Start)->trigger();
    RunPlayer& player = window->Player();
    while (player.CurrentState() == RunPlayer::State::Playing && (rounds == 0 || player.Run()->Round() <= rounds)) {
        player.Tick();
    }
    if (player.CurrentState() != RunPlayer::State::Idle) window->Actions().Find(ActionName::Stop)->trigger();
    return window;
}

/// The round at or before `round` that is farthest from a kept snapshot: the last of an
/// interval.
int32_t FarthestFromKept(MainWindow& window, int32_t round) {
    const int32_t interval = window.Player().Timeline().Interval();
    return round - (round % interval + 1) % interval;
}

/// Times the goings to the end of `target`, each until it is shown.
void TimeGoingTo(benchmark::State& state, MainWindow& window, int32_t target) {
    using Clock = std::chrono::steady_clock;
    Clock::duration blocked{};
    for (auto _ : state) {
        // From the start, so that nothing of the way is played already.
        window.Navigation().GoTo({0, 0});
        window.Player().FinishGoTo();
        const auto start = Clock::now();
        window.Navigation().GoTo(window.Navigation().EndOfRound(target));
        blocked = std::max(blocked, Clock::now() - start);
        window.Player().FinishGoTo();
        QCoreApplication::processEvents();
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
    state.counters["blocked_ms"] = std::chrono::duration<double, std::milli>(blocked).count();
    state.counters["round"] = target;
    state.counters["of"] = window.Player().LatestMoment().Round;
    state.counters["interval"] = window.Player().Timeline().Interval();
    state.counters["timeline_MB"] = static_cast<double>(window.Player().Timeline().Bytes()) / 1e6;
}

/// range(0): the round gone to, in percent of the rounds played (100: the last round before
/// the end); range(1): 1 for the long run of the default world.
void GoToRound(benchmark::State& state) {
    const SteadyClock clock;
    auto window = PlayedWindow(clock, 0, 0, state.range(1) != 0);
    const int32_t latest = window->Player().LatestMoment().Round;
    const int32_t target =
        FarthestFromKept(*window, std::max<int32_t>(1, std::min<int32_t>(latest - 1, static_cast<int32_t>(latest * state.range(0) / 100))));
    TimeGoingTo(state, *window, target);
}

/// The 1,000 x 1,000 world's first 41 rounds; range(0): the round gone to.
void GoToRoundLarge(benchmark::State& state) {
    const SteadyClock clock;
    auto window = PlayedWindow(clock, 1000, 41, false);
    TimeGoingTo(state, *window, static_cast<int32_t>(state.range(0)));
}

BENCHMARK(GoToRound)
    ->ArgNames({"percent", "long"})
    ->Args({50, 0})
    ->Args({100, 0})
    ->Args({50, 1})
    ->Args({100, 1})
    ->UseManualTime()
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(GoToRoundLarge)
    ->ArgNames({"round"})
    ->Args({1})
    ->Args({19})
    ->Args({39})
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vantiro
