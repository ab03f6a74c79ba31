#pragma once

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace vantiro::testing {

/// Keeps a test of "opening `pipe` never waits" from hanging when it fails: should the test
/// still be running after `patience`, the watchdog opens the named pipe's other end, so that
/// an open left waiting goes on and the test fails on what it finds. For a reader it opens the
/// pipe for writing and closes it: the reader finds the pipe empty. For a writer it reads and
/// drops whatever comes until the writer closes the pipe or the watchdog ends, so the writer
/// never blocks nor meets a closed pipe. A test that passes dismisses it long before, by
/// ending; only a failure depends on the time, and only for how long it takes to show.
class PipeWatchdog {
public:
    /// Which open of the pipe the test guards.
    enum class Guarded { Reading, Writing };

    explicit PipeWatchdog(std::filesystem::path pipe, std::chrono::seconds patience = std::chrono::seconds(30),
                          Guarded guarded = Guarded::Reading)
        : pipe_(std::move(pipe)), patience_(patience), guarded_(guarded), thread_([this] { Watch(); }) {}
    ~PipeWatchdog() {
        {
            std::lock_guard lock(guard_);
            dismissed_ = true;
        }
        wake_.notify_one();
        thread_.join();
    }
    PipeWatchdog(const PipeWatchdog&) = delete;
    PipeWatchdog& operator=(const PipeWatchdog&) = delete;

    /// Whether it had to let a waiting reader go: the open it guards waited.
    bool Fired() const {
        std::lock_guard lock(guard_);
        return fired_;
    }

private:
    void Watch() {
        std::unique_lock lock(guard_);
        if (wake_.wait_for(lock, patience_, [this] { return dismissed_; })) return;
        fired_ = true;
        lock.unlock();
        if (guarded_ == Guarded::Writing) {
            Drain();
            return;
        }
        // Without waiting itself: with no reader waiting there is nothing to let go.
        const int writer = ::open(pipe_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (writer >= 0) ::close(writer);
    }

    bool Dismissed() const {
        std::lock_guard lock(guard_);
        return dismissed_;
    }

    void Drain() {
        // Opening for reading never waits; a pipe that no writer ever opened then polls as
        // quiet, not as ended, so the writer it lets go is awaited.
        const int reader = ::open(pipe_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (reader < 0) return;
        char buffer[65536];
        while (true) {
            pollfd ready{reader, POLLIN, 0};
            if (::poll(&ready, 1, 100) <= 0) {
                if (Dismissed()) break;
                continue;
            }
            const ssize_t got = ::read(reader, buffer, sizeof buffer);
            if (got == 0 || (got < 0 && errno != EAGAIN && errno != EINTR)) break;
        }
        ::close(reader);
    }

    std::filesystem::path pipe_;
    std::chrono::seconds patience_;
    Guarded guarded_;
    mutable std::mutex guard_;
    std::condition_variable wake_;
    bool dismissed_ = false;
    bool fired_ = false;
    std::thread thread_;
};

}  // namespace vantiro::testing
