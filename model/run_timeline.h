#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "model/recorded_run.h"
#include "model/run_snapshot.h"

namespace vantiro {

/// A moment of a run: after `Turn` turns of round `Round`. A round's end is its last turn (the
/// world's agents); round 0 is the prepared start, turn 0.
struct RunMoment {
    int32_t Round = 0;
    int32_t Turn = 0;
    /// Turns played from the start to this moment, in a world of `agents`.
    int64_t TurnsFromStart(int32_t agents) const { return Round == 0 ? 0 : int64_t{Round - 1} * agents + Turn; }
    /// Rounds whose end this moment is at or after, in a world of `agents`.
    int32_t RoundsEnded(int32_t agents) const { return Round == 0 || Turn == agents ? Round : Round - 1; }
    friend bool operator==(const RunMoment&, const RunMoment&) = default;
};

/// The window's memory of a run: snapshots of it at the ends of some of its rounds, from which
/// any moment is played again. Its slots are allocated when a run begins, as many as fit under
/// the memory cap (or as the run has rounds), and nothing is allocated while the run plays:
/// when they are full, every other one is let go and the interval between kept rounds doubles.
/// So a run of any length holds at most the cap, and a moment is never more than an interval's
/// rounds of play after its kept snapshot.
class RunTimeline {
public:
    /// Enough for every round of a default run of the window's longest limit, and for the
    /// first rounds of a 1,000 x 1,000 world one by one (13 MB a snapshot).
    static constexpr std::size_t DefaultMemoryCap = std::size_t{256} << 20;

    explicit RunTimeline(std::size_t memoryCap = DefaultMemoryCap) : memoryCap_(memoryCap) {}

    /// Forgets the last run and makes room for one of `agents` agents and at most `roundLimit`
    /// rounds. Slots of the same size are kept from the last run: starting run after run
    /// leaves the memory as it is.
    void Begin(int32_t agents, int32_t roundLimit);
    /// Forgets the run; its slots stay for the next.
    void Clear();
    /// Hears that `run` stands at the end of a round (or at its start); keeps a snapshot of it
    /// when the interval asks for one.
    void RoundEnded(const RecordedRun& run);
    /// The latest snapshot at or before `moment`; only after the run's start has been kept.
    const RunSnapshot& KeptAtOrBefore(RunMoment moment) const;
    /// Lets go of the snapshots after `moment`: the run is taken up from there and plays them
    /// anew.
    void ForgetAfter(RunMoment moment);

    bool Empty() const { return kept_ == 0; }
    /// Rounds between two kept snapshots: 1, 2, 4 ...
    int32_t Interval() const { return interval_; }
    std::size_t Slots() const { return slots_.size(); }
    std::size_t Kept() const { return kept_; }
    /// What the slots take together: at most the cap, unless the two slots a timeline needs at
    /// least exceed it.
    std::size_t Bytes() const { return snapshotBytes_ * slots_.size(); }
    std::size_t MemoryCap() const { return memoryCap_; }

private:
    struct Slot {
        bool Used = false;
        RunSnapshot Snapshot;
    };
    /// Frees every slot whose round the doubled interval no longer keeps.
    void DoubleInterval();

    std::size_t memoryCap_;
    std::size_t snapshotBytes_ = 0;
    int32_t agents_ = 0;
    std::vector<Slot> slots_;
    std::size_t kept_ = 0;
    int32_t interval_ = 1;
};

}  // namespace vantiro
