// What a front end keeps of a run beside the run: its measures and log lengths round by round,
// the command that repeats it, and whether closing now would lose it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/random_source.h"
#include "model/run_command_line.h"
#include "model/run_display.h"
#include "model/run_driver.h"
#include "model/run_session.h"
#include "model/world_state.h"

namespace vantiro {
namespace {

/// A short default run whose rounds `session` hears, as the window's player plays them.
struct HeardRun {
    explicit HeardRun(RunSession& session) : random(7), run(Settings(), world, random, display, ChoiceMethod::Fast, &session.Recorder()) {}
    static RunSettings Settings() {
        RunSettings settings;
        settings.RoundLimit = 50;
        return settings;
    }
    WorldState world;
    MersenneSource random;
    RunDisplay display;
    RunDriver run;
};

TEST(RunSession, KeepsTheMeasuresAndTheLogLengthOfEachRound) {
    RunSession session;
    session.Begin(7, false, HeardRun::Settings(), 1);
    HeardRun heard(session);
    heard.run.Start();
    for (int32_t round = 1; round <= 3; ++round) {
        heard.run.PlayRound();
        session.RoundEnded(round, 1 + 10 * round);
    }
    ASSERT_EQ(session.Measures().size(), 4u);
    for (int32_t round = 0; round <= 3; ++round) {
        EXPECT_EQ(session.Measures()[static_cast<std::size_t>(round)].Round, round);
        EXPECT_EQ(session.LogLinesAtEndOf(round), 1 + 10 * round);
    }
    // A round not ended yet: the log as it stands.
    EXPECT_EQ(session.LogLinesAtEndOf(9), 31);

    // Looked back at round 1 and played on from there: rounds 2 and 3 are dropped, and a
    // round 2 played anew takes its place.
    session.KeepRounds(1);
    EXPECT_EQ(session.Measures().size(), 2u);
    EXPECT_EQ(session.LogLinesAtEndOf(9), 11);
    session.RoundEnded(2, 15);
    EXPECT_EQ(session.LogLinesAtEndOf(2), 15);

    // The next run forgets this one's rows.
    session.Begin(8, true, HeardRun::Settings(), 40);
    EXPECT_TRUE(session.Measures().empty());
    EXPECT_EQ(session.LogLinesAtEndOf(0), 40);
    EXPECT_TRUE(session.Last()->SeedFromClock);
    EXPECT_EQ(session.Last()->Seed, 8u);
}

TEST(RunSession, TheCommandFollowsTheRoundLimitAStopOrAResumeGivesIt) {
    RunSession session;
    EXPECT_EQ(session.Command(), "");
    EXPECT_FALSE(session.SetRoundLimit(12));
    RunSettings settings = HeardRun::Settings();
    session.Begin(7, false, settings, 1);
    EXPECT_EQ(session.Command(), ReproducingCommand(settings, 7));
    EXPECT_FALSE(session.SetRoundLimit(50));
    EXPECT_TRUE(session.SetRoundLimit(12));
    settings.RoundLimit = 12;
    EXPECT_EQ(session.Command(), ReproducingCommand(settings, 7));
}

/// What happens to the session, then whether closing would lose a run.
struct LossCase {
    const char* name;
    void (*steps)(RunSession& session);
    bool runGoing;
    bool lost;
};

class RunSessionLoss : public ::testing::TestWithParam<LossCase> {};

TEST_P(RunSessionLoss, ClosingLosesOnlyARunGoingOrOneEndedAndUnsaved) {
    RunSession session;
    GetParam().steps(session);
    EXPECT_EQ(session.WouldBeLost(GetParam().runGoing), GetParam().lost);
}

void Begin(RunSession& session) { session.Begin(7, false, HeardRun::Settings(), 1); }

INSTANTIATE_TEST_SUITE_P(
    Cases, RunSessionLoss,
    ::testing::Values(LossCase{"NoRunYet", [](RunSession&) {}, false, false},
                      LossCase{"ARunGoing", Begin, true, true},
                      LossCase{"ARunGoingWhoseLogWasSaved", [](RunSession& s) { Begin(s), s.LogSaved(true); }, true, true},
                      LossCase{"EndedUnsaved", Begin, false, true},
                      LossCase{"EndedAndSaved", [](RunSession& s) { Begin(s), s.LogSaved(true); }, false, false},
                      // A log saved while the run went on lacks its end.
                      LossCase{"SavedBeforeItsEnd", [](RunSession& s) { Begin(s), s.LogSaved(false); }, false, true},
                      LossCase{"PlayedOnAfterItsSave", [](RunSession& s) { Begin(s), s.LogSaved(true), s.KeepRounds(0); }, false, true},
                      LossCase{"ANewRunAfterASave", [](RunSession& s) { Begin(s), s.LogSaved(true), Begin(s); }, false, true}),
    [](const ::testing::TestParamInfo<LossCase>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace vantiro
