#pragma once

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

namespace vantiro::testing {

/// Keeps a test of "opening `pipe` never waits" from hanging when it fails: should the test
/// still be running after `patience`, the watchdog opens the named pipe for writing and closes
/// it, so that a reader left waiting in open() goes on, finds the pipe empty, and the test fails
/// on what it read. A test that passes dismisses it long before, by ending; only a failure
/// depends on the time, and only for how long it takes to show.
class PipeWatchdog {
public:
    explicit PipeWatchdog(std::filesystem::path pipe, std::chrono::seconds patience = std::chrono::seconds(30))
        : pipe_(std::move(pipe)), patience_(patience), thread_([this] { Watch(); }) {}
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
        // Without waiting itself: with no reader waiting there is nothing to let go.
        const int writer = ::open(pipe_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (writer >= 0) ::close(writer);
    }

    std::filesystem::path pipe_;
    std::chrono::seconds patience_;
    mutable std::mutex guard_;
    std::condition_variable wake_;
    bool dismissed_ = false;
    bool fired_ = false;
    std::thread thread_;
};

}  // namespace vantiro::testing
