#pragma once

#include <iosfwd>

namespace vantiro {

/// The headless runner: parses the command line, carries out one run, prints its log to `out`
/// and writes the files asked for. Returns an ExitStatus; bad input is reported on `err`
/// before anything is run or written. `outFile` is the descriptor that `out` writes to, if
/// any, so that no output file replaces the file that the log goes to.
int RunCommand(int argc, const char* const* argv, std::ostream& out, std::ostream& err, int outFile = -1);

}  // namespace vantiro
