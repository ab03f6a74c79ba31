#pragma once

#include <atomic>
#include <cassert>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

#include "ui/display_relay.h"
#include "model/recorded_run.h"
#include "model/run_settings.h"
#include "model/run_snapshot.h"

namespace vantiro {

/// A run with the relay it shows itself through. The window holds two: the one it shows, and a
/// twin that plays a moment again while the other stays on the screen; when the twin gets
/// there, the two change places.
struct RunCopy {
    explicit RunCopy(RunDisplay& display) : Relay(display) {}
    DisplayRelay Relay;
    /// None before a run, and in a twin that has not played the run's moments again yet.
    std::unique_ptr<RecordedRun> Run;
};

/// Plays a run again from a snapshot on to a later moment, unseen: on a thread of its own, or
/// at once. While it plays, it owns its RunCopy and its snapshot and touches nothing else, so the
/// window reads its own run meanwhile as it likes; cancelled, it stops after the turn it plays.
class MomentReplay {
public:
    MomentReplay() = default;
    /// Cancels the one under way.
    ~MomentReplay();
    MomentReplay(const MomentReplay&) = delete;
    MomentReplay& operator=(const MomentReplay&) = delete;

    /// The snapshot it plays from, filled by the caller before Begin; only while none is under
    /// way. Kept from one replay to the next, so that filling it allocates nothing.
    RunSnapshot& From() {
        assert(!busy_);
        return from_;
    }
    /// Restores `copy` to From() and plays `turns` turns on, in a run of `settings` and `seed`
    /// (made for it when `copy` has none): on a thread of its own with `inThread`, else before
    /// returning. Only while none is under way.
    void Begin(std::unique_ptr<RunCopy> copy, const RunSettings& settings, uint32_t seed, int64_t turns,
               bool inThread);
    /// Whether one has begun and not been taken back or cancelled.
    bool Busy() const { return busy_; }
    /// Whether the one under way has played all its turns: Take then returns at once.
    bool Done() const { return done_.load(std::memory_order_acquire); }
    /// The share of its turns played, 0 to 1.
    double Progress() const;
    /// Waits for the one under way to end and hands back its copy: at its moment if Reached().
    std::unique_ptr<RunCopy> Take();
    /// Whether the last one taken back played all its turns.
    bool Reached() const { return played_.load(std::memory_order_relaxed) == turns_; }
    /// Asks the one under way to stop after the turn it plays, and returns at once: Done() soon.
    void Stop();
    /// Whether the one under way has been asked to stop.
    bool Stopping() const { return cancelled_.load(std::memory_order_relaxed); }
    /// Stops the one under way and waits for that: Stop, then Take. None when none is under way.
    std::unique_ptr<RunCopy> Cancel();

    /// For tests: every later replay on a thread waits after `turns` of its turns until
    /// ReleaseForTesting (or a cancel), so that a test sees it under way.
    void HoldAfterForTesting(int64_t turns) { holdAfter_ = turns; }
    /// Waits until the one under way is held (or has ended).
    void WaitUntilHeldForTesting();
    /// Lets the one held play on, and no later one wait.
    void ReleaseForTesting();

private:
    /// The replay itself, on whichever thread plays it.
    void Play(const RunSettings& settings, uint32_t seed, int64_t holdAfter);
    /// Waits, after `played` turns, until released or cancelled.
    void Hold();

    RunSnapshot from_;
    std::unique_ptr<RunCopy> copy_;
    int64_t turns_ = 0;
    bool busy_ = false;
    int64_t holdAfter_ = -1;
    std::atomic<int64_t> played_{0};
    std::atomic<bool> cancelled_{false};
    std::atomic<bool> done_{false};
    /// The hold's: whether it waits, and whether it may go on.
    std::mutex holdMutex_;
    std::condition_variable holdChanged_;
    bool held_ = false;
    bool released_ = false;
    std::thread worker_;
};

}  // namespace vantiro
