#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <thread>
#include <utility>

#include "anonymous_file.h"
#include "sweep_cluster.h"
#include "sweep_plan.h"
#include "sweep_run.h"

namespace vantiro {

/// What a sweep takes from the system, so that a test can make it fail where the system
/// seldom does.
struct SweepSystem {
    /// Starts a worker thread running `work`; throws std::system_error, as std::jthread does,
    /// when no thread can be started.
    std::function<std::jthread(std::function<void()> work)> StartWorker = [](std::function<void()> work) {
        return std::jthread(std::move(work));
    };
    /// Carries out one run, as ExecuteSweepRun does; throws std::bad_alloc when the run cannot
    /// get its memory.
    std::function<std::optional<SweepRunRows>(const SweepPlan& plan, int64_t id, const std::function<bool()>& stopRequested)>
        CarryOutRun = ExecuteSweepRun;
    /// How the sweep's files are made before they get their names (see AnonymousFile).
    AnonymousFile::Creation Creation = AnonymousFile::Creation::UnnamedWhereSupported;
};

/// The sweep runner: parses the command line, runs every pending run of the sweep on
/// `cluster` and writes its files. Returns an ExitStatus; messages go to `err`, --help and
/// --version to `out`. Before each run it asks `stopRequested`; once that says yes, it lets
/// the runs in progress end, keeps every saved run, says how to resume and returns Failed.
/// When fewer worker threads start than --jobs asks for, it says so and goes on with those, or
/// with the calling thread alone.
int SweepCommand(int argc, const char* const* argv, std::ostream& out, std::ostream& err, SweepCluster& cluster,
                 const std::function<bool()>& stopRequested = [] { return false; }, const SweepSystem& system = {});

}  // namespace vantiro
