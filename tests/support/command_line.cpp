/*
 * Runs a command under test, either by calling its entry point in this process or by fork and
 * exec, and gathers status and output into one CommandResult. For a separate process, both output
 * pipes are drained to their end before the child is reaped, so a child with much to say can't
 * block on a full pipe.
 */
#include "tests/support/command_line.h"

#include <cctype>
#include <cerrno>
#include <csignal>
#include <fstream>
#include <sstream>

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vantiro::testing {
namespace {

// The pointers borrow from `program` and `args`, which must outlive the result. The closing null
// is what execv needs and is not counted in argc: two args give four entries and argc 3.
std::vector<const char*> Argv(const std::string& program, const std::vector<std::string>& args) {
    std::vector<const char*> argv{program.c_str()};
    for (const auto& arg : args) argv.push_back(arg.c_str());
    argv.push_back(nullptr);
    return argv;
}

}  // namespace

CommandResult RunInProcess(const CommandEntry& entry, const std::string& program,
                           const std::vector<std::string>& args) {
    const std::vector<const char*> argv = Argv(program, args);
    std::ostringstream out, err;
    CommandResult result;
    result.Status = entry(static_cast<int>(argv.size()) - 1, argv.data(), out, err);
    result.Out = out.str();
    result.Err = err.str();
    return result;
}

CommandResult RunProcess(const std::string& program, const std::vector<std::string>& args,
                         const ProcessOptions& options) {
    const std::vector<const char*> argv = Argv(program, args);
    int outPipe[2], errPipe[2];
    // Close-on-exec drops the original pipe ends at exec; the copies dup2 makes don't carry the
    // flag and stay open.
    if (::pipe2(outPipe, O_CLOEXEC) != 0 || ::pipe2(errPipe, O_CLOEXEC) != 0) return {};
    const pid_t child = ::fork();
    if (child == 0) {
        ::signal(SIGPIPE, SIG_DFL);
        if (options.CloseStdout) {
            ::close(STDOUT_FILENO);
        } else if (!options.StdoutPath.empty()) {
            const int fd = ::open(options.StdoutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (fd < 0) ::_exit(126);
            ::dup2(fd, STDOUT_FILENO);
        } else {
            ::dup2(outPipe[1], STDOUT_FILENO);
        }
        if (!options.StderrPath.empty()) {
            const int fd = ::open(options.StderrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (fd < 0) ::_exit(126);
            ::dup2(fd, STDERR_FILENO);
        } else {
            ::dup2(errPipe[1], STDERR_FILENO);
        }
        // Removed first, then set: a name in both lists ends up set. execv passes on this changed
        // environment.
        for (const auto& name : options.Unset) ::unsetenv(name.c_str());
        for (const auto& [name, value] : options.Environment) ::setenv(name.c_str(), value.c_str(), 1);
        if (options.InChild) options.InChild();
        ::execv(program.c_str(), const_cast<char* const*>(argv.data()));
        ::_exit(127);
    }
    ::close(outPipe[1]);
    ::close(errPipe[1]);
    if (options.Started) options.Started(child);

    CommandResult result;
    bool seen = options.Watch.empty();
    pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
    std::string* sinks[2] = {&result.Out, &result.Err};
    int open = 2;
    while (open > 0) {
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        for (int i = 0; i < 2; ++i) {
            // A hang-up without data also sets revents, so the read below gets to see the end of
            // the pipe.
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            char buffer[65536];
            const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
            if (n <= 0) {
                ::close(fds[i].fd);
                // poll skips negative descriptors, so the other pipe can go on alone.
                fds[i].fd = -1;
                --open;
                continue;
            }
            sinks[i]->append(buffer, static_cast<std::size_t>(n));
            // Searches all output so far, not just this chunk, so a text split over two reads is
            // still found. `seen` limits the call to one.
            if (!seen && i == 0 && result.Out.find(options.Watch) != std::string::npos) {
                seen = true;
                if (options.WhenSeen) options.WhenSeen(child);
            }
        }
    }
    int status = 0;
    rusage usage{};
    // wait4 reaps the child and also reports its resource usage; a signal arriving here only
    // restarts the wait.
    while (::wait4(child, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    result.PeakKilobytes = usage.ru_maxrss;
    if (WIFEXITED(status)) {
        result.Status = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        result.Signal = WTERMSIG(status);
    }
    return result;
}

std::string ArgumentsName(const std::vector<std::string>& args) {
    std::string name;
    for (const auto& arg : args) {
        // isalnum is undefined for negative values, hence the cast. Arguments join without a
        // separator: {"--n=5", "x"} gives "__n_5x".
        for (char c : arg) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    }
    return name;
}

std::optional<std::string> ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream content;
    // An empty file leaves `content` empty, so the caller gets an empty string, not nullopt.
    content << in.rdbuf();
    return content.str();
}

}  // namespace vantiro::testing
