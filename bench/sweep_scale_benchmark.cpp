// How a sweep's time grows with its runs, its threads and its MPI processes: the whole program,
// started as a user starts it, timed by the wall clock. Measure on an idle machine: two threads
// can only be twice as fast as one when two cores are free.

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

extern char** environ;

namespace {

int Spawn(std::vector<std::string> arguments) {
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    if (posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    if (waitpid(child, &status, 0) != child) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

/// range(0) the runs (replicates of the default world, search 9), range(1) the threads of each
/// process (--jobs), range(2) the MPI processes (1: no mpirun).
void Sweep(benchmark::State& state) {
    const std::filesystem::path out = std::filesystem::temp_directory_path() / ("vantiro-sweep-scale-" + std::to_string(getpid()));
    std::vector<std::string> command;
    if (state.range(2) > 1) {
        command = {"mpirun", "--oversubscribe", "-np", std::to_string(state.range(2))};
        if (geteuid() == 0) command.push_back("--allow-run-as-root");
    }
    command.insert(command.end(), {VANTIRO_SWEEP_PROGRAM, "--search", "9", "--seed", "1", "--replicates",
                                   std::to_string(state.range(0)), "--jobs", std::to_string(state.range(1)), "--out",
                                   out.string()});
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove_all(out);
        state.ResumeTiming();
        if (Spawn(command) != 0) {
            state.SkipWithError("the sweep failed");
            break;
        }
    }
    std::filesystem::remove_all(out);
    state.counters["runs/s"] = benchmark::Counter(static_cast<double>(state.range(0)), benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK(Sweep)
    ->ArgNames({"runs", "jobs", "processes"})
    ->Args({100, 1, 1})
    ->Args({100, 2, 1})
    ->Args({400, 1, 1})
    ->Args({400, 2, 1})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
#ifdef VANTIRO_MPI
BENCHMARK(Sweep)
    ->ArgNames({"runs", "jobs", "processes"})
    ->Args({100, 1, 2})
    ->Args({400, 1, 2})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
#endif

}  // namespace

BENCHMARK_MAIN();
