// The literal relocation choice against the fast path, on the same seeded worlds. Each pair
// reports rounds (or choices) per second; their ratio is the speed-up.
#include <benchmark/benchmark.h>

#include <limits>
#include <memory>

#include "tests/support/default_world.h"
#include "model/fast_relocation.h"
#include "model/impact_field.h"
#include "model/relocation_choice.h"
#include "model/run_driver.h"
#include "model/run_setup.h"
#include "tests/support/scenario_settings.h"
#include "tests/support/seeded_world.h"
#include "tests/support/started_run.h"

namespace vantiro {
namespace {

constexpr uint32_t Seed = 7;

/// Searches of `distance` rings, 0 for "Global".
RunSettings Search(int distance) {
    RunSettings settings;
    settings.Search = testing::SearchOfRings(distance);
    return settings;
}

std::unique_ptr<WorldState> StartWorld(const RunSettings& settings) { return testing::SeededStartWorld(settings, Seed); }

void OneImpact(benchmark::State& state) {
    const RunSettings settings;
    const auto world = StartWorld(settings);
    const auto method = static_cast<ChoiceMethod>(state.range(0));
    auto fast = std::make_unique<FastRelocation>(settings);
    fast->Prepare(*world, settings);
    const CellPos vacated{1, 1};
    int32_t row = 1;
    for (auto _ : state) {
        row = row % GridSize + 1;
        benchmark::DoNotOptimize(method == ChoiceMethod::Literal
                                     ? ImpactAt(*world, settings, row, 30, 1, vacated)
                                     : fast->ExactImpact(*world, {row, 30}, 1, vacated));
    }
}

/// One choice for every agent of a start world, which stays as it is.
void ChooseForEveryAgent(benchmark::State& state) {
    const auto method = static_cast<ChoiceMethod>(state.range(0));
    const RunSettings settings = Search(static_cast<int>(state.range(1)));
    const auto world = StartWorld(settings);
    auto fast = std::make_unique<FastRelocation>(settings);
    fast->Prepare(*world, settings);
    auto candidates = std::make_unique<CandidateList>();
    MersenneSource random(Seed);
    random.Reseed();
    for (auto _ : state) {
        for (int32_t agent = 1; agent <= AgentCount; ++agent) {
            const CellPos current{world->AgentTable[agent].Row, world->AgentTable[agent].Col};
            benchmark::DoNotOptimize(
                method == ChoiceMethod::Literal
                    ? ChooseDestination(*world, settings, random, agent, current, *candidates)
                    : fast->ChooseDestination(*world, settings, random, PackedAgent(world->AgentTable[agent]), *candidates));
        }
    }
    // Every agent's choice once: the choices of one round.
    state.counters["rounds_per_second"] = benchmark::Counter(1, benchmark::Counter::kIsIterationInvariantRate);
}

/// Whole runs from set-up to final report; range(1) rounds at most, range(2) 1 for "Global".
void Run(benchmark::State& state) {
    const auto method = static_cast<ChoiceMethod>(state.range(0));
    RunSettings settings = Search(state.range(2) ? 0 : 9);
    settings.RoundLimit = static_cast<int32_t>(state.range(1));
    auto world = std::make_unique<WorldState>();
    struct RoundCounter : RunDisplay {
        int64_t rounds = 0;
        void LogRound(int32_t, int32_t) override { ++rounds; }
    } counter;
    for (auto _ : state) {
        MersenneSource random(Seed);
        ExecuteRun(settings, counter, *world, random, method);
    }
    state.counters["rounds_per_second"] = benchmark::Counter(static_cast<double>(counter.rounds), benchmark::Counter::kIsRate);
}

/// Rounds of a large world on the fast path: range(0) x range(0) cells at density 0.8, two
/// groups, search 9, seed 1; the set-up is left out of the time.
void LargeWorldRound(benchmark::State& state) {
    RunSettings settings;
    settings.World = testing::DenseSquareWorld(static_cast<int32_t>(state.range(0)));
    settings.RoundLimit = std::numeric_limits<int32_t>::max();
    testing::StartedRun started(settings, 1);
    RunDriver& run = started.run;
    for (auto _ : state) run.PlayRound();
    state.counters["agents"] = started.world.Agents();
}

constexpr int Literal = static_cast<int>(ChoiceMethod::Literal);
constexpr int Fast = static_cast<int>(ChoiceMethod::Fast);

BENCHMARK(OneImpact)->ArgName("literal")->Arg(Literal)->Arg(Fast);
BENCHMARK(ChooseForEveryAgent)->ArgNames({"literal", "search"})->ArgsProduct({{Literal, Fast}, {3, 6, 9}})->Unit(benchmark::kMillisecond);
// Search distance 0 is "Global".
BENCHMARK(ChooseForEveryAgent)->ArgNames({"literal", "search"})->Args({Literal, 0})->Args({Fast, 0})->Unit(benchmark::kMillisecond);
// Rounds 1 to 10 with search 9, rounds 1 and 2 with "Global", and a whole default run.
BENCHMARK(Run)->ArgNames({"literal", "rounds", "global"})->Args({Literal, 10, 0})->Args({Fast, 10, 0})->Unit(benchmark::kMillisecond);
BENCHMARK(Run)->ArgNames({"literal", "rounds", "global"})->Args({Literal, 2, 1})->Args({Fast, 2, 1})->Unit(benchmark::kMillisecond);
BENCHMARK(Run)->ArgNames({"literal", "rounds", "global"})->Args({Literal, 100, 0})->Args({Fast, 100, 0})->Unit(benchmark::kMillisecond);
// A whole run with "Global", seed 7: it ends after 19 rounds, well before its limit, and takes
// about a minute on the literal path; --benchmark_filter=-WholeGlobalRun leaves it out.
BENCHMARK(Run)->Name("WholeGlobalRun")->ArgNames({"literal", "rounds", "global"})->Args({Literal, 100, 1})
    ->Args({Fast, 100, 1})->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(LargeWorldRound)->ArgName("side")->Arg(440)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
}  // namespace vantiro

BENCHMARK_MAIN();
