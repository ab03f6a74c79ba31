// The run that vantiro.run(seed=7) plays in Python, here in C++ as vantiro-run plays it: the
// default settings, seed 7, a fresh world, the log collected line by line. Twenty single runs
// and their median, measured as the Python module's timing is, to compare the two.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "model/run_driver.h"
#include "model/run_log.h"

namespace vantiro {
namespace {

void DefaultRunWithLog(benchmark::State& state) {
    for (auto _ : state) {
        std::vector<std::string> log;
        RunLogLines collector([&log](const std::string& line) { log.push_back(line); });
        auto world = std::make_unique<WorldState>();
        MersenneSource random(7);
        ExecuteRun(RunSettings{}, collector, *world, random);
        benchmark::DoNotOptimize(log.data());
    }
}

BENCHMARK(DefaultRunWithLog)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(20)->ReportAggregatesOnly(true);

}  // namespace
}  // namespace vantiro

BENCHMARK_MAIN();
