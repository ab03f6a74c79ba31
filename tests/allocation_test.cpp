// Counts heap allocations while a run is in progress: a run must allocate nothing.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>

#include "model/recorded_run.h"
#include "model/run_driver.h"

namespace {
std::atomic<bool> counting{false};
std::atomic<long> allocations{0};
}  // namespace

// The replacement pair allocates with malloc and frees with free, which GCC cannot match up.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size) {
    if (counting) ++allocations;
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace vantiro {
namespace {

TEST(RunDriver, AllocatesNothingOnceMadeOnEitherPath) {
    auto world = std::make_unique<WorldState>();
    RunDisplay silent;
    for (const ChoiceMethod method : {ChoiceMethod::Fast, ChoiceMethod::Literal}) {
        // A seed and shape under which agents move in every round; the literal path is slow, so
        // it plays only a short run.
        RunSettings settings;
        settings.Shape = ImpactShape::Squared;
        settings.DecayOption = Decay::Nb;
        settings.Search = {3};
        settings.RoundLimit = method == ChoiceMethod::Fast ? 500 : 2;
        MersenneSource random(5);
        RunDriver run(settings, *world, random, silent, method);
        counting = true;
        run.Start();
        while (!run.Finished()) run.PlayRound();
        counting = false;
        EXPECT_EQ(run.Outcome().RoundsPlayed, method == ChoiceMethod::Fast ? 500 : 2);
    }
    EXPECT_EQ(allocations.load(), 0);
}

TEST(RecordedRun, AllocatesNothingOnceMade) {
    RunSettings settings;
    settings.Search = {3};
    settings.RoundLimit = 40;
    RecordedRun run(settings, 5);
    allocations = 0;
    counting = true;
    run.Start();
    while (!run.Driver().Finished()) run.PlayTurn();
    counting = false;
    EXPECT_EQ(allocations.load(), 0);
}

TEST(RecordedRun, TakingSnapshotsIntoTheirSlotsAndRestoringThemAllocatesNothing) {
#ifndef NDEBUG
    GTEST_SKIP() << "with assertions on, a restore first checks the snapshot in scratch memory";
#endif
    RunSettings settings;
    settings.Search = {3};
    RecordedRun run(settings, 9);
    run.Start();
    RunSnapshot early, late;
    run.SnapshotInto(early);  // sizes the slots
    run.SnapshotInto(late);
    allocations = 0;
    counting = true;
    run.PlayRound();
    run.SnapshotInto(early);
    run.PlayRound();
    run.SnapshotInto(late);
    run.Restore(early);
    run.PlayRound();
    run.Restore(late);
    counting = false;
    EXPECT_EQ(allocations.load(), 0);
}

}  // namespace
}  // namespace vantiro
