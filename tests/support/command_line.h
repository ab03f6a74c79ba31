#pragma once

#include <functional>
#include <iosfwd>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vantiro::testing {

/// What a command left behind: its exit status (or the signal that ended it), its standard
/// output and standard error, and for a separate process its peak resident size.
struct CommandResult {
    int Status = -1;     ///< the exit status, -1 when a signal ended it
    int Signal = 0;      ///< the signal that ended it, 0 when it exited
    std::string Out;
    std::string Err;
    long PeakKilobytes = 0;
};

/// An entry point of the form main(argc, argv) with its output streams, as the runners have.
using CommandEntry = std::function<int(int argc, const char* const* argv, std::ostream& out, std::ostream& err)>;

/// Calls `entry` in this process with argv = {program, args...}.
CommandResult RunInProcess(const CommandEntry& entry, const std::string& program,
                           const std::vector<std::string>& args);

/// How a separate process is started.
struct ProcessOptions {
    /// Variables set (or, when empty of value and listed in Unset, removed) for the child.
    std::map<std::string, std::string> Environment;
    std::vector<std::string> Unset;
    /// Standard output goes to this file instead of being captured ("" captures it).
    std::string StdoutPath;
    /// Standard output is closed in the child.
    bool CloseStdout = false;
    /// Standard error goes to this file instead of being captured ("" captures it).
    std::string StderrPath;
    /// Called in the child after fork and before exec (only async-signal-safe calls).
    std::function<void()> InChild;
    /// Called in this process with the child's pid as soon as it is started; it must not
    /// wait for the child, whose output is read only once it returns.
    std::function<void(int pid)> Started;
    /// Once the child has written this text to standard output, `WhenSeen` is called with
    /// its pid (to signal it, for example).
    std::string Watch;
    std::function<void(int pid)> WhenSeen;
};

/// Runs `program` with `args` as a separate process and waits for it.
CommandResult RunProcess(const std::string& program, const std::vector<std::string>& args,
                         const ProcessOptions& options = {});

/// A test name made of command-line arguments: letters and digits kept, the rest '_'.
std::string ArgumentsName(const std::vector<std::string>& args);

/// The whole content of a file, or nullopt when it cannot be read.
std::optional<std::string> ReadWholeFile(const std::string& path);

}  // namespace vantiro::testing
