#pragma once

#include <iosfwd>

namespace vantiro {

/// The headless runner: parses the command line, carries out one run and prints its log to
/// `out`. Returns the exit status: 0 for a run or --help, 2 for bad input (reported on `err`,
/// with nothing on `out` and no file written).
int RunCommand(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

}  // namespace vantiro
