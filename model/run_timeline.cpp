#include "model/run_timeline.h"

#include <algorithm>
#include <cassert>

namespace vantiro {

void RunTimeline::Begin(int32_t agents, int32_t roundLimit) {
    Clear();
    snapshotBytes_ = sizeof(RunSnapshot) + static_cast<std::size_t>(agents) * (sizeof(Agent) + sizeof(int32_t));
    // No more slots than the run has moments to keep, and two at least: the start and one more.
    const std::size_t rounds = static_cast<std::size_t>(std::max(roundLimit, 1)) + 1;
    const std::size_t count = std::max<std::size_t>(2, std::min(memoryCap_ / snapshotBytes_, rounds));
    if (agents != agents_) {
        // Slots sized for another world would grow or waste: made anew.
        slots_ = std::vector<Slot>();
        agents_ = agents;
    }
    slots_.resize(count);
    for (Slot& slot : slots_) {
        // Allocated now, so that keeping a snapshot while the run plays allocates nothing.
        slot.Snapshot.Agents.reserve(static_cast<std::size_t>(agents));
        slot.Snapshot.VisitOrder.reserve(static_cast<std::size_t>(agents));
    }
}

void RunTimeline::Clear() {
    for (Slot& slot : slots_) slot.Used = false;
    kept_ = 0;
    interval_ = 1;
}

void RunTimeline::RoundEnded(const RecordedRun& run) {
    assert(!slots_.empty() && run.Driver().BetweenRounds());
    const int32_t round = run.Driver().Round();
    if (round % interval_ != 0) return;
    for (const Slot& slot : slots_) {
        if (slot.Used && slot.Snapshot.RoundNo == round) return;
    }
    if (kept_ == slots_.size()) {
        DoubleInterval();
        if (round % interval_ != 0) return;
    }
    const auto free = std::find_if(slots_.begin(), slots_.end(), [](const Slot& slot) { return !slot.Used; });
    assert(free != slots_.end());
    run.SnapshotInto(free->Snapshot);
    free->Used = true;
    ++kept_;
}

const RunSnapshot& RunTimeline::KeptAtOrBefore(RunMoment moment) const {
    const int64_t at = moment.TurnsFromStart(agents_);
    const Slot* best = nullptr;
    for (const Slot& slot : slots_) {
        if (!slot.Used) continue;
        const int64_t kept = RunMoment{slot.Snapshot.RoundNo, slot.Snapshot.TurnNo}.TurnsFromStart(agents_);
        if (kept <= at && (best == nullptr || slot.Snapshot.RoundNo > best->Snapshot.RoundNo)) best = &slot;
    }
    // The start is always kept: 0 is a multiple of every interval.
    assert(best != nullptr);
    return best->Snapshot;
}

void RunTimeline::ForgetAfter(RunMoment moment) {
    const int64_t at = moment.TurnsFromStart(agents_);
    for (Slot& slot : slots_) {
        if (slot.Used && RunMoment{slot.Snapshot.RoundNo, slot.Snapshot.TurnNo}.TurnsFromStart(agents_) > at) {
            slot.Used = false;
            --kept_;
        }
    }
}

void RunTimeline::DoubleInterval() {
    interval_ *= 2;
    for (Slot& slot : slots_) {
        if (slot.Used && slot.Snapshot.RoundNo % interval_ != 0) {
            slot.Used = false;
            --kept_;
        }
    }
}

}  // namespace vantiro
