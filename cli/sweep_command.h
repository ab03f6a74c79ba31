#pragma once

#include <functional>
#include <iosfwd>

#include "sweep_cluster.h"

namespace vantiro {

/// The sweep runner: parses the command line, runs every pending run of the sweep on
/// `cluster` and writes its files. Returns an ExitStatus; messages go to `err`, --help and
/// --version to `out`. Before each run it asks `stopRequested`; once that says yes, it lets
/// the runs in progress end, keeps every saved run, says how to resume and returns Failed.
int SweepCommand(int argc, const char* const* argv, std::ostream& out, std::ostream& err, SweepCluster& cluster,
                 const std::function<bool()>& stopRequested = [] { return false; });

}  // namespace vantiro
