#pragma once

#include <cerrno>
#include <csignal>
#include <functional>
#include <string>
#include <string_view>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vantiro::testing {

/// How a forked child ended, and everything it said.
struct ChildOutcome {
    int Status = -1;  ///< the exit status, -1 when a signal ended it
    int Signal = 0;   ///< the signal that ended it, 0 when it exited
    std::string Said;
};

/// Writes `text` to the parent from inside a child run by RunForked.
inline void Say(int sayFd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t written = ::write(sayFd, text.data(), text.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return;
        text.remove_prefix(static_cast<std::size_t>(written));
    }
}

/// Runs `body` in a forked child that exits with its result, without running this process's
/// exit handlers. What it Says arrives in ChildOutcome::Said. Once that holds `killWhenSaid`
/// (when not empty) the child is killed with SIGKILL, so a test stops it at a point of its
/// choosing instead of at a time.
inline ChildOutcome RunForked(const std::function<int(int sayFd)>& body, std::string_view killWhenSaid = {}) {
    int channel[2];
    if (::pipe2(channel, O_CLOEXEC) != 0) return {};
    const pid_t child = ::fork();
    if (child < 0) return {};
    if (child == 0) {
        ::close(channel[0]);
        ::_exit(body(channel[1]));
    }
    ::close(channel[1]);
    ChildOutcome outcome;
    bool killed = false;
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(channel[0], buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        outcome.Said.append(buffer, static_cast<std::size_t>(got));
        if (!killed && !killWhenSaid.empty() && outcome.Said.find(killWhenSaid) != std::string::npos) {
            ::kill(child, SIGKILL);
            killed = true;
        }
    }
    ::close(channel[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status)) outcome.Status = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) outcome.Signal = WTERMSIG(status);
    return outcome;
}

}  // namespace vantiro::testing
