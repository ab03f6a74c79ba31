#include "ui/moment_replay.h"

#include <cassert>
#include <system_error>
#include <utility>

namespace vantiro {

MomentReplay::~MomentReplay() { Cancel(); }

void MomentReplay::Begin(std::unique_ptr<RunCopy> copy, const RunSettings& settings, uint32_t seed, int64_t turns,
                         bool inThread) {
    assert(!busy_ && copy != nullptr && turns >= 0);
    copy_ = std::move(copy);
    turns_ = turns;
    busy_ = true;
    played_.store(0, std::memory_order_relaxed);
    cancelled_.store(false, std::memory_order_relaxed);
    done_.store(false, std::memory_order_relaxed);
    {
        const std::lock_guard lock(holdMutex_);
        held_ = false;
        released_ = false;
    }
    if (inThread) {
        try {
            // The settings and the hold are copied into the thread: the caller may change its own.
            worker_ = std::thread([this, settings, seed, hold = holdAfter_] { Play(settings, seed, hold); });
            return;
        } catch (const std::system_error&) {
            // No thread to be had: played here, the window waits as it used to.
        }
    }
    Play(settings, seed, -1);
}

void MomentReplay::Play(const RunSettings& settings, uint32_t seed, int64_t holdAfter) {
    RunCopy& copy = *copy_;
    if (!copy.Run) copy.Run = std::make_unique<RecordedRun>(settings, seed, copy.Relay, &copy.Relay);
    copy.Run->Restore(from_);
    for (int64_t turn = 0; turn < turns_; ++turn) {
        // Between two turns, so that a cancel is heard at once, even in the slowest round.
        if (cancelled_.load(std::memory_order_relaxed)) break;
        if (turn == holdAfter) Hold();
        copy.Run->PlayTurn();
        played_.store(turn + 1, std::memory_order_relaxed);
    }
    {
        // Under the lock, so that a test waiting for the hold hears of the end as well.
        const std::lock_guard lock(holdMutex_);
        done_.store(true, std::memory_order_release);
    }
    holdChanged_.notify_all();
}

void MomentReplay::Hold() {
    std::unique_lock lock(holdMutex_);
    held_ = true;
    holdChanged_.notify_all();
    holdChanged_.wait(lock, [this] { return released_ || cancelled_.load(std::memory_order_relaxed); });
}

double MomentReplay::Progress() const {
    if (!busy_ || turns_ == 0) return 0.0;
    return static_cast<double>(played_.load(std::memory_order_relaxed)) / static_cast<double>(turns_);
}

std::unique_ptr<RunCopy> MomentReplay::Take() {
    assert(busy_);
    if (worker_.joinable()) worker_.join();
    busy_ = false;
    return std::move(copy_);
}

void MomentReplay::Stop() {
    if (!busy_) return;
    {
        // Under the lock, so that a replay held for a test hears of it.
        const std::lock_guard lock(holdMutex_);
        cancelled_.store(true, std::memory_order_relaxed);
    }
    holdChanged_.notify_all();
}

std::unique_ptr<RunCopy> MomentReplay::Cancel() {
    if (!busy_) return nullptr;
    Stop();
    return Take();
}

void MomentReplay::WaitUntilHeldForTesting() {
    if (!busy_) return;
    std::unique_lock lock(holdMutex_);
    holdChanged_.wait(lock, [this] { return held_ || done_.load(std::memory_order_relaxed); });
}

void MomentReplay::ReleaseForTesting() {
    holdAfter_ = -1;
    {
        const std::lock_guard lock(holdMutex_);
        released_ = true;
    }
    holdChanged_.notify_all();
}

}  // namespace vantiro
