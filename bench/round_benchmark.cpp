// Rounds at every size on the fast path: late rounds of the default world and their floor,
// the shuffle of a large world, late rounds of worlds from 110 x 110 to 1,000 x 1,000 cells, and
// the first rounds of the largest. Late rounds are timed one by one after nine untimed ones, by
// the thread's CPU time; a run that ends is followed by the next seed's. Compare with the CPU
// column of the others.
#include <benchmark/benchmark.h>

#include <ctime>
#include <cstdint>
#include <limits>
#include <memory>

#include "model/fast_relocation.h"
#include "model/run_driver.h"
#include "model/world_settings.h"
#include "tests/support/scenario_settings.h"
#include "tests/support/started_run.h"

namespace vantiro {
namespace {

/// This thread's CPU time in seconds: rounds are timed by it, so that other work on the machine
/// counts as little as it can.
double ThreadSeconds() {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

/// A square world of `side` cells a side at density 0.8, two groups, seed `seed`; 0 rings for
/// "Global". The default world when side is 0.
RunSettings World(int32_t side, int32_t rings) {
    RunSettings settings;
    settings.Search = testing::SearchOfRings(rings);
    settings.RoundLimit = std::numeric_limits<int32_t>::max();
    if (side != 0) settings.World = testing::DenseSquareWorld(side);
    return settings;
}

/// The seed of a world: 7 for the default world, as the project's other measurements; 1 for the
/// large worlds.
uint32_t SeedOf(int64_t side) { return side == 0 ? 7 : 1; }

/// A run of `settings` played to the end of round 9, ready for its late rounds.
struct LateRun : testing::StartedRun {
    LateRun(const RunSettings& settings, uint32_t seed) : StartedRun(settings, seed) {
        while (!run.Finished() && run.Round() < 9) run.PlayRound();
    }
};

/// One late round a time: range(0) the side (0 for the default world), range(1) the rings (0
/// for "Global").
void LateRound(benchmark::State& state) {
    const RunSettings settings = World(static_cast<int32_t>(state.range(0)), static_cast<int32_t>(state.range(1)));
    uint32_t seed = SeedOf(state.range(0));
    auto late = std::make_unique<LateRun>(settings, seed);
    for (auto _ : state) {
        while (late->run.Finished()) late = std::make_unique<LateRun>(settings, ++seed);
        const double start = ThreadSeconds();
        late->run.PlayRound();
        state.SetIterationTime(ThreadSeconds() - start);
    }
    state.counters["agents"] = late->world.Agents();
}

/// What no late round can go below: its shuffle, with the draws as fast as they come, the
/// agents' records taken in the order of their turns, and for each agent in that order the stay
/// test as its turn makes it (its cell's mark, or its field and the bounds over its search area),
/// reading no cell of the area. On the run's own fast path at the start of round 10, as its
/// turns find it. Timed like LateRound: range(0) the side, range(1) the rings.
void RoundFloor(benchmark::State& state) {
    const RunSettings settings = World(static_cast<int32_t>(state.range(0)), static_cast<int32_t>(state.range(1)));
    LateRun late(settings, SeedOf(state.range(0)));
    // Round 10 begun: its shuffle made and the bounds made exact, as its turns find them.
    late.run.BeginRound();
    const FastRelocation& fast = *late.run.FastPath();
    const RunState& run = late.run.State();
    int64_t looks = 0;
    for (auto _ : state) {
        const double start = ThreadSeconds();
        late.run.ShuffleOrder();
        late.run.TakeTurnRecords();
        for (int32_t turn = 1; turn <= late.world.Agents(); ++turn) {
            // The hint that a run's turns give, as they give it.
            if (turn + FastRelocation::LookAhead <= late.world.Agents()) {
                fast.Prefetch(run.TurnRecords[static_cast<std::size_t>(turn + FastRelocation::LookAhead)]);
            }
            looks += fast.MustLook(settings, run.TurnRecords[static_cast<std::size_t>(turn)]);
        }
        state.SetIterationTime(ThreadSeconds() - start);
    }
    state.counters["looks"] = benchmark::Counter(static_cast<double>(looks), benchmark::Counter::kAvgIterations);
    state.counters["agents"] = late.world.Agents();
}

/// The shuffle of a round alone: 10 passes of one swap per agent, two draws a swap.
void Shuffle(benchmark::State& state) {
    const RunSettings settings = World(static_cast<int32_t>(state.range(0)), 9);
    testing::StartedRun started(settings, 1);
    RunDriver& run = started.run;
    for (auto _ : state) run.ShuffleOrder();
    state.counters["draws"] = benchmark::Counter(20.0 * started.world.Agents(), benchmark::Counter::kIsIterationInvariantRate);
}

/// Rounds 1 to 20 of the largest world from its start, set-up included.
void FirstTwentyRounds(benchmark::State& state) {
    const RunSettings settings = World(static_cast<int32_t>(state.range(0)), 9);
    for (auto _ : state) {
        WorldState world;
        MersenneSource random(1);
        RunDisplay display;
        RunDriver run(settings, world, random, display);
        run.Start();
        while (!run.Finished() && run.Round() < 20) run.PlayRound();
    }
}

BENCHMARK(LateRound)->ArgNames({"side", "rings"})->Args({0, 9})->Args({0, 0})->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(RoundFloor)->ArgNames({"side", "rings"})->Args({0, 9})->Args({0, 0})->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(Shuffle)->ArgName("side")->Arg(110)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(LateRound)
    ->ArgNames({"side", "rings"})
    ->Args({110, 9})
    ->Args({220, 9})
    ->Args({440, 9})
    ->Args({1000, 9})
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(RoundFloor)->ArgNames({"side", "rings"})->Args({110, 9})->Args({1000, 9})->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
// The whole grid of the largest world, and the first twenty rounds: long, so asked for by name.
BENCHMARK(LateRound)->Name("LargeGlobalRound")->ArgNames({"side", "rings"})->Args({1000, 0})->UseManualTime()
    ->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(FirstTwentyRounds)->ArgName("side")->Arg(1000)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace vantiro

BENCHMARK_MAIN();
