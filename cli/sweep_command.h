#pragma once

#include <iosfwd>

#include "sweep_cluster.h"

namespace vantiro {

/// The sweep runner: parses the command line, runs every pending run of the sweep on
/// `cluster` and writes its files. Returns the exit status: 0 when the sweep is complete, 2
/// for bad input (reported on `err`, existing results left untouched), 1 when a file cannot be
/// written.
int SweepCommand(int argc, const char* const* argv, std::ostream& err, SweepCluster& cluster);

}  // namespace vantiro
