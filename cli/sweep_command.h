#pragma once

#include <functional>
#include <iosfwd>

#include "sweep/sweep_cluster.h"
#include "sweep/sweep_job.h"

namespace vantiro {

/// The sweep runner: parses the command line, runs every pending run of the sweep on
/// `cluster` and writes its files. Returns an ExitStatus; messages go to `err`, --help and
/// --version to `out`. Before each run it asks `stopRequested`; once that says yes, it lets
/// the runs in progress end, keeps every saved run, says how to resume and returns Failed.
/// When fewer worker threads start than --jobs asks for, it says so and goes on with those, or
/// with the calling thread alone.
int SweepCommand(int argc, const char* const* argv, std::ostream& out, std::ostream& err, SweepCluster& cluster,
                 const std::function<bool()>& stopRequested = [] { return false; }, const SweepSystem& system = {});

}  // namespace vantiro
