// The run's timeline: the snapshots it keeps within its memory cap, and what they restore.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "model/recorded_run.h"
#include "model/run_timeline.h"
#include "model/setting_choices.h"
#include "model/world_state.h"

namespace vantiro {
namespace {

/// A busy default run, played headlessly and heard by `timeline` at every round's end.
struct TimelineRun {
    TimelineRun(RunTimeline& timeline, const RunSettings& settings) : run(settings, 5) {
        run.Start();
        timeline.Begin(run.World().Agents(), settings.RoundLimit);
        timeline.RoundEnded(run);
    }
    RecordedRun run;
};

TEST(RunTimeline, ALongRunKeepsAtMostTheCapAndEveryRoundWithinAnInterval) {
    RunSettings settings;
    // As the busy window runs: agents move in every round, so it lasts its 500.
    settings.Search = SearchChoices[0].Value;
    settings.Shape = ShapeChoices[0].Value;
    settings.DecayOption = DecayChoices[0].Value;
    settings.RoundLimit = 500;
    const std::size_t snapshot = sizeof(RunSnapshot) + 2500 * (sizeof(Agent) + sizeof(int32_t));
    RunTimeline timeline(7 * snapshot + 100);
    auto played = std::make_unique<TimelineRun>(timeline, settings);
    EXPECT_EQ(timeline.Slots(), 7u);
    EXPECT_LE(timeline.Bytes(), timeline.MemoryCap());
    std::vector<RunSnapshot> rounds{played->run.Snapshot()};
    while (!played->run.Driver().Finished()) {
        played->run.PlayRound();
        timeline.RoundEnded(played->run);
        rounds.push_back(played->run.Snapshot());
        EXPECT_LE(timeline.Kept(), timeline.Slots());
    }
    ASSERT_EQ(rounds.size(), 501u);
    // 7 slots for 501 rounds: rounds 0, 128, 256 and 384 kept by the end.
    EXPECT_EQ(timeline.Interval(), 128);
    EXPECT_EQ(timeline.Kept(), 4u);
    // Every round is reached from its kept snapshot within an interval, exactly as it was.
    for (const int32_t round : {0, 1, 127, 128, 129, 255, 383, 499, 500}) {
        SCOPED_TRACE(round);
        const RunSnapshot& kept = timeline.KeptAtOrBefore({round, round == 0 ? 0 : 2500});
        EXPECT_LE(kept.RoundNo, round);
        EXPECT_LT(round - kept.RoundNo, timeline.Interval());
        played->run.Restore(kept);
        while (played->run.Driver().Round() < round) played->run.PlayRound();
        EXPECT_TRUE(played->run.Snapshot() == rounds[static_cast<std::size_t>(round)]);
    }
    // Taken up from round 200, the rounds after it are forgotten, and kept anew as they come.
    timeline.ForgetAfter({200, 2500});
    EXPECT_EQ(timeline.Kept(), 2u);
    // A new run of the same world keeps its slots: no memory is added run after run.
    timeline.Begin(2500, 500);
    EXPECT_EQ(timeline.Slots(), 7u);
    EXPECT_TRUE(timeline.Empty());
}

}  // namespace
}  // namespace vantiro
