/*
 * Plays runs through ExecuteRun and through a RunDriver stepped by hand, and checks that both give
 * the same grid and outcome. A Recorder stands in for the display and notes its calls, while Play
 * gathers the result of a run into a Played that is compared as a whole. Whole runs draw from a
 * seeded MersenneSource; the shuffle and the stop rules are tested with a ScriptedRandom, the
 * rules on a state set by hand. The driver works on the caller's world, so group counts of an
 * earlier run can still be there in the next.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <pthread.h>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/default_world.h"
#include "model/run_driver.h"
#include "model/run_log.h"
#include "tests/support/scripted_random.h"
#include "tests/support/test_worlds.h"

namespace vantiro {
namespace {

using testing::WorldIsConsistent;

/// Records every display call as one line and checks, at each call, what the world shows.
class Recorder final : public RunDisplay {
public:
    std::vector<std::string> Calls;
    std::vector<std::string> Log;
    // The cells as they stood at DrawMap, before the first turn; a copy, since the run goes on
    // changing the world.
    CellTable<Cell> StartGrid;
    int Turns = 0;
    int Repaints = 0;
    int BadRepaints = 0;
    int MovesSeen = 0;

    void StrategyMap() override { Calls.push_back("StrategyMap"); }
    void DrawMap(const WorldState& world) override {
        Calls.push_back("DrawMap");
        StartGrid = world.CellGrid;
        // Kept for RepaintCell, which is handed no world: DrawMap must come first, and the world
        // must outlive the run.
        world_ = &world;
    }
    void ProcessFrame() override { Calls.push_back("ProcessFrame"); }
    void ShowRound(int32_t r) override { Calls.push_back("ShowRound " + std::to_string(r)); expectedTurn_ = 1; }
    void ShowTurn(int32_t t) override {
        // The expected number goes up on each call, matched or not. Turns in order leave no line
        // in Calls, and one out of order adds a line that fails the comparison.
        if (t != expectedTurn_++) Calls.push_back("ShowTurn out of order " + std::to_string(t));
        ++Turns;
        newCell_.reset();
    }
    // One move is two repaints, the new cell and then the old. newCell_ is empty while the first
    // is awaited and set while the second is; once both have come, the move counts.
    void RepaintCell(int32_t row, int32_t col, int32_t group) override {
        ++Repaints;
        const Cell& cell = world_->CellGrid[row][col];
        if (!newCell_) {
            // The new cell is painted first, already holding the agent.
            if (group == 0 || cell.Group != group || cell.AgentNo == 0) ++BadRepaints;
            newCell_ = CellPos{row, col};
        } else {
            // Then the old one, already empty.
            if (group != 0 || cell.AgentNo != 0 || cell.Group != 0) ++BadRepaints;
            newCell_.reset();
            ++MovesSeen;
        }
    }
    void DrawProcess(const WorldState& world, int32_t r) override {
        Calls.push_back("DrawProcess " + std::to_string(r));
        for (int g = 1; g <= world.GroupCount; ++g) {
            // Agents move but do not change group, so a difference between the two sets of counts
            // is noted as an extra call and fails the comparison.
            if (world.GroupCounts[g] != world.PrevGroupCounts[g]) Calls.push_back("counts changed");
        }
    }
    void LogRound(int32_t r, int32_t moves) override {
        Calls.push_back("LogRound " + std::to_string(r));
        Log.push_back(LogRoundText(r, moves));
        if (moves != MovesSeen) Calls.push_back("moves miscounted");
        MovesSeen = 0;
    }
    void FinalReport(const WorldState& world) override {
        Calls.push_back("FinalReport");
        for (auto& line : FinalReportLines(world, ".")) Log.push_back(line);
    }

private:
    const WorldState* world_ = nullptr;
    int32_t expectedTurn_ = 1;
    std::optional<CellPos> newCell_;
};

RunSettings ShortRun(int32_t rounds) {
    RunSettings settings;
    settings.RoundLimit = rounds;
    settings.Search = {3};
    return settings;
}

TEST(ExecuteRun, CallsTheDisplayInRunOrderAndKeepsTheWorldConsistent) {
    auto world = std::make_unique<WorldState>();
    MersenneSource random(7);
    Recorder recorder;
    ExecuteRun(ShortRun(3), recorder, *world, random);

    const std::vector<std::string> expected{
        "StrategyMap", "DrawMap", "ProcessFrame",
        "ShowRound 1", "DrawProcess 1", "LogRound 1",
        "ShowRound 2", "DrawProcess 2", "LogRound 2",
        "ShowRound 3", "DrawProcess 3", "LogRound 3",
        "FinalReport"};
    EXPECT_EQ(recorder.Calls, expected);
    EXPECT_EQ(recorder.Turns, 3 * AgentCount);
    EXPECT_EQ(recorder.BadRepaints, 0);
    EXPECT_GT(recorder.Repaints, 0);
    EXPECT_TRUE(WorldIsConsistent(*world));

    int counts[3] = {};
    for (int32_t row = 1; row <= GridSize; ++row) {
        for (int32_t col = 1; col <= GridSize; ++col) ++counts[recorder.StartGrid[row][col].Group];
    }
    EXPECT_EQ(world->GroupCounts[1], counts[1]);
    EXPECT_EQ(world->GroupCounts[2], counts[2]);
    EXPECT_EQ(world->PrevGroupCounts[1], counts[1]);
    EXPECT_EQ(world->PrevGroupCounts[2], counts[2]);
}

TEST(ExecuteRun, ASeedReproducesTheRunAndAnotherSeedDoesNot) {
    auto run = [](uint32_t seed) {
        auto world = std::make_unique<WorldState>();
        MersenneSource random(seed);
        Recorder recorder;
        ExecuteRun(ShortRun(2), recorder, *world, random);
        return std::make_pair(recorder.Log, world->CellGrid);
    };
    const auto first = run(7);
    EXPECT_EQ(run(7), first);
    EXPECT_NE(run(8).second, first.second);
    // The seed-7 log, pinned so that any change to the draws or the arithmetic shows.
    const std::vector<std::string> golden{"#1 : 1029  ", "#2 : 331  ", "Normal End of Job",
                                          " 0.0 1.0 1.0", " 1.0 0.0 2.0", " 1.0 2.0 0.0"};
    EXPECT_EQ(first.first, golden);
}

TEST(ExecuteRun, EveryStartBuildsAFreshConfiguration) {
    auto world = std::make_unique<WorldState>();
    MersenneSource random(21);
    Recorder first, second;
    ExecuteRun(ShortRun(1), first, *world, random);
    const auto end = world->CellGrid;
    // The source has already been drawn from by the first run. An equal start grid therefore needs
    // the start of a run to set it back to its seed.
    ExecuteRun(ShortRun(1), second, *world, random);
    EXPECT_NE(end, first.StartGrid);
    EXPECT_EQ(second.StartGrid, first.StartGrid);  // same seed: the same fresh start, not the end
}

/// The log and final grid of a run with `settings` and `seed`, played by `play`.
struct Played {
    std::vector<std::string> Log;
    CellTable<Cell> Grid;
    RunOutcome Outcome;
    // Compares log, cells and outcome in one go, so two ways of playing agree only if all three
    // do.
    bool operator==(const Played&) const = default;
};

// `play` must bring the run to its end, which is checked afterwards. The grid is copied out
// because the world is gone when this returns.
Played Play(const RunSettings& settings, uint32_t seed, const std::function<void(RunDriver&)>& play) {
    auto world = std::make_unique<WorldState>();
    MersenneSource random(seed);
    Played played;
    RunLogLines log([&played](const std::string& line) { played.Log.push_back(line); });
    RunDriver run(settings, *world, random, log);
    run.Start();
    play(run);
    EXPECT_TRUE(run.Finished());
    played.Grid = world->CellGrid;
    played.Outcome = run.Outcome();
    return played;
}

Played Whole(const RunSettings& settings, uint32_t seed) {
    return Play(settings, seed, [](RunDriver& run) {
        while (!run.Finished()) run.PlayRound();
    });
}

TEST(RunDriver, TurnsRoundsAndTheWholeRunAgree) {
    const RunSettings settings = ShortRun(8);
    const Played whole = Whole(settings, 7);
    EXPECT_EQ(Play(settings, 7, [](RunDriver& run) {
                  while (!run.Finished()) run.PlayTurn();
              }),
              whole);
    // Turns and rounds mixed: a round under way is finished by PlayRound.
    EXPECT_EQ(Play(settings, 7, [](RunDriver& run) {
                  // Step 0 plays round 1. Steps 1 and 2 play 1000 turns each of round 2, and step
                  // 3 has PlayRound finish the 500 left of its 2500.
                  for (int step = 0; !run.Finished(); ++step) {
                      if (step % 3 == 0) {
                          run.PlayRound();
                          EXPECT_TRUE(run.BetweenRounds());
                      } else {
                          for (int t = 0; t < 1000 && !run.Finished(); ++t) run.PlayTurn();
                      }
                  }
              }),
              whole);
    // ExecuteRun is the same loop.
    auto world = std::make_unique<WorldState>();
    MersenneSource random(7);
    RunDisplay silent;
    EXPECT_EQ(ExecuteRun(settings, silent, *world, random), whole.Outcome);
    EXPECT_EQ(world->CellGrid, whole.Grid);
}

TEST(RunDriver, CountsTheTurnsOfTheRoundUnderWay) {
    auto world = std::make_unique<WorldState>();
    MersenneSource random(7);
    RunDisplay silent;
    RunDriver run(ShortRun(3), *world, random, silent);
    EXPECT_FALSE(run.Started());
    run.Start();
    EXPECT_EQ(run.Round(), 0);
    EXPECT_TRUE(run.BetweenRounds());
    run.PlayTurn();
    EXPECT_EQ(run.Round(), 1);
    EXPECT_EQ(run.TurnsPlayed(), 1);
    EXPECT_FALSE(run.BetweenRounds());
    // Finishes the round under way, from turn 2 on, and does not open another: Round stays 1.
    run.PlayRound();
    EXPECT_EQ(run.Round(), 1);
    EXPECT_EQ(run.TurnsPlayed(), AgentCount);
    EXPECT_TRUE(run.BetweenRounds());
}

struct StopCaseAt {
    const char* name;
    int32_t round;  // the round under way, or just ended when turns is AgentCount; 0: right after Start
    int32_t turns;  // turns of it played when the stop is asked for
    // The last round played: a stop in mid-round takes effect when that round ends.
    int32_t lastRound;
};

void PrintTo(const StopCaseAt& c, std::ostream* os) { *os << c.name; }

class StopRequests : public ::testing::TestWithParam<StopCaseAt> {};

TEST_P(StopRequests, EndTheRunAsTheRoundLimitWouldAtThatRound) {
    const StopCaseAt& c = GetParam();
    // Seed 5 with this shape moves agents in every round: no stop rule interferes.
    RunSettings settings = ShortRun(100);
    settings.Shape = ImpactShape::Squared;
    settings.DecayOption = Decay::Nb;
    // Plays turn by turn up to the place the case names. For 0 and 0 the loop does not run, and
    // the stop is asked for right after Start.
    const Played stopped = Play(settings, 5, [&c](RunDriver& run) {
        while (run.Round() < c.round || (run.Round() == c.round && run.TurnsPlayed() < c.turns)) run.PlayTurn();
        run.RequestStop();
        while (!run.Finished()) run.PlayTurn();
    });
    // A second run, limited to lastRound, gives the reference. Log and grid must be equal, while
    // the reason given for the end differs.
    settings.RoundLimit = c.lastRound;
    const Played limited = Whole(settings, 5);
    EXPECT_EQ(stopped.Log, limited.Log);
    EXPECT_EQ(stopped.Grid, limited.Grid);
    EXPECT_EQ(stopped.Outcome.RoundsPlayed, c.lastRound);
    EXPECT_EQ(stopped.Outcome.Reason, StopReason::Stopped);
    EXPECT_EQ(limited.Outcome.Reason, StopReason::RoundLimit);
}

// A stop before round 1 still lets one round be played, whereas one asked for at the end of round
// 2 starts no third.
INSTANTIATE_TEST_SUITE_P(Cases, StopRequests,
                         ::testing::Values(StopCaseAt{"MidRound", 3, 1200, 3},
                                           StopCaseAt{"BeforeTheLastTurn", 2, AgentCount - 1, 2},
                                           StopCaseAt{"AtARoundsEnd", 2, AgentCount, 2},
                                           StopCaseAt{"BeforeTheFirstRound", 0, 0, 1}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(RunDriver, AStopAtARoundsEndEndsTheRunAtOnce) {
    auto world = std::make_unique<WorldState>();
    MersenneSource random(7);
    Recorder recorder;
    RunDriver run(ShortRun(10), *world, random, recorder);
    run.Start();
    run.PlayRound();
    run.PlayRound();
    run.RequestStop();
    // Finished without a further turn: between rounds, RequestStop ends the run itself, final
    // report included.
    EXPECT_TRUE(run.Finished());
    EXPECT_EQ(recorder.Calls.back(), "FinalReport");
    EXPECT_EQ(run.Outcome().RoundsPlayed, 2);
}

TEST(RunDriver, TheOutcomeNamesTheFirstRuleThatHolds) {
    // Seed 7 with the defaults moves no agent in rounds 15 and 16.
    const Played noMoves = Whole(RunSettings{}, 7);
    EXPECT_EQ(noMoves.Outcome.RoundsPlayed, 16);
    EXPECT_EQ(noMoves.Outcome.MovesLastRound, 0);
    EXPECT_EQ(noMoves.Outcome.Reason, StopReason::NoMoves);
    RunSettings sixteen;
    sixteen.RoundLimit = 16;  // both rules hold after round 16
    EXPECT_EQ(Whole(sixteen, 7).Outcome.Reason, StopReason::NoMoves);
    // After round 15 there has been one still round, one short of the two that end a run, so the
    // limit is the rule that holds.
    sixteen.RoundLimit = 15;
    EXPECT_EQ(Whole(sixteen, 7).Outcome.Reason, StopReason::RoundLimit);

    // A count of every agent left above the run's groups by an earlier run ends it too, and
    // comes before the round limit.
    auto world = std::make_unique<WorldState>();
    // The run has two groups and leaves entry 4 as it finds it, so the rule sees a group holding
    // 2500 agents, although the grid has none of group 4.
    world->GroupCounts[4] = AgentCount;
    MersenneSource random(7);
    RunDisplay silent;
    const RunOutcome oneGroup = ExecuteRun(ShortRun(1), silent, *world, random);
    EXPECT_EQ(oneGroup.RoundsPlayed, 1);
    EXPECT_EQ(oneGroup.Reason, StopReason::OneGroup);

    EXPECT_EQ(StopReasonText(StopReason::OneGroup), "one group");
    EXPECT_EQ(StopReasonText(StopReason::NoMoves), "no moves");
    EXPECT_EQ(StopReasonText(StopReason::RoundLimit), "round limit");
    EXPECT_EQ(StopReasonText(StopReason::Stopped), "stopped");
}

TEST(RunDriver, ObserversHearThePreparedStartAndEveryRound) {
    struct Heard : RoundObserver {
        std::vector<std::string> Rounds;
        void RoundEnded(const WorldState& world, int32_t round, int32_t moves) override {
            Rounds.push_back(std::to_string(round) + ":" + std::to_string(moves) + ":" +
                             std::to_string(world.GroupCounts[1] + world.GroupCounts[2]));
        }
    } heard;
    auto world = std::make_unique<WorldState>();
    MersenneSource random(7);
    RunDisplay silent;
    // Round 0 is heard after the start and before the first turn, with no moves. The sum stays
    // 2500, as agents change cells and not groups, and 1029 and 331 are the moves of the pinned
    // seed-7 log.
    ExecuteRun(ShortRun(2), silent, *world, random, ChoiceMethod::Fast, &heard);
    EXPECT_EQ(heard.Rounds, (std::vector<std::string>{"0:0:2500", "1:1029:2500", "2:331:2500"}));
}

TEST(RunDriver, RunsOnASmallStack) {
    // Its tables live on the heap, so a worker or Python thread's small stack is enough.
    static_assert(sizeof(RunDriver) < 1024);
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, 128 * 1024);
    pthread_t thread;
    // Static, so that the thread function can reach it without a capture: pthread_create takes a
    // plain function pointer, and a capturing lambda does not convert to one. It is read after the
    // join.
    static RunOutcome outcome;
    ASSERT_EQ(pthread_create(
                  &thread, &attributes,
                  [](void*) -> void* {
                      auto world = std::make_unique<WorldState>();
                      MersenneSource random(7);
                      RunDisplay silent;
                      outcome = ExecuteRun(ShortRun(2), silent, *world, random);
                      return nullptr;
                  },
                  nullptr),
              0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
    EXPECT_EQ(outcome.RoundsPlayed, 2);
}

TEST(NextAgent, IsTheAgentWhoseTurnComesNext) {
    auto world = std::make_unique<WorldState>();
    MersenneSource random(5);
    RunDisplay silent;
    RunSettings settings;
    RunDriver driver(settings, *world, random, silent);
    driver.Start();
    // After the start, mid-round, after a round's end (the next round's shuffle not drawn yet)
    // and after its first turn.
    for (const int32_t turns : {0, 1, AgentCount - 3, 0, 700}) {
        // The driver carries on from one entry to the next, with one more turn after each
        // question. The questions thus come after 0, 2 and 2500 turns of round 1, then after 1 and
        // 702 turns of round 2.
        for (int32_t t = 0; t < turns; ++t) driver.PlayTurn();
        // At a round's end the order of the next round is not drawn yet, so the answer has to
        // match the shuffle that the following PlayTurn makes from the same source: asking must
        // not use up its draws.
        const int32_t next = driver.NextAgent(random);
        driver.PlayTurn();
        EXPECT_EQ(driver.State().VisitOrder[static_cast<std::size_t>(driver.TurnsPlayed())], next) << turns;
    }
}

TEST(PackedAgent, HoldsEveryCellAndGroupOfTheLargestWorld) {
    // The largest values test the room each part has in the packed form, and the uneven pairs,
    // such as row 3 with column MaxSide - 1, would show a swap of row and column.
    for (const Agent& agent : {Agent{1, 1, 1}, Agent{MaxSide, MaxSide, MaxGroups}, Agent{MaxSide - 1, 2, 2}, Agent{3, MaxSide - 1, 3}}) {
        const PackedAgent packed(agent);
        EXPECT_EQ(packed.Cell(), (CellPos{agent.Row, agent.Col}));
        EXPECT_EQ(packed.GroupNo(), agent.Group);
    }
}

TEST(ShuffleOrder, VisitsEveryAgentOnceWithFiftyThousandDraws) {
    auto world = std::make_unique<WorldState>();
    testing::ScriptedRandom random;
    RunDisplay silent;
    RunSettings settings;
    RunDriver driver(settings, *world, random, silent);
    driver.ShuffleOrder();
    EXPECT_EQ(random.IntDraws, 50000);
    EXPECT_EQ(random.LastBound, AgentCount);
    // Slot 0 stays unused, as agents are numbered from 1. At two draws a swap, the 50,000 draws
    // are 25,000 swaps, and swapping keeps each number once.
    std::vector<int> seen(AgentCount + 1);
    for (int32_t i = 1; i <= AgentCount; ++i) ++seen[driver.StateForTesting().VisitOrder[i]];
    for (int32_t a = 1; a <= AgentCount; ++a) EXPECT_EQ(seen[a], 1) << a;
}

TEST(ShuffleOrder, SwapsPositionsPThenQ) {
    auto world = std::make_unique<WorldState>();
    testing::ScriptedRandom random;
    // A draw counts from 0 and a position from 1. From 1, 2, 3, 4, 5 the first swap gives 3, 2, 1,
    // 4, 5 and the second 3, 2, 5, 4, 1.
    random.Ints = {0, 2, 2, 4};  // swap 1 with 3, then 3 with 5
    for (int i = 0; i < 49996; ++i) random.Ints.push_back(9);  // swaps of position 10 with itself
    RunDisplay silent;
    RunSettings settings;
    RunDriver driver(settings, *world, random, silent);
    driver.ShuffleOrder();
    const auto& order = driver.StateForTesting().VisitOrder;
    EXPECT_EQ(order[1], 3);
    EXPECT_EQ(order[3], 5);
    EXPECT_EQ(order[5], 1);
    EXPECT_EQ(order[2], 2);
}

struct StopCase {
    const char* name;
    int32_t roundLimit;
    std::vector<int32_t> moves;  // moves of rounds 1, 2, ...
    int32_t lastRound;
};

void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }

class StopRules : public ::testing::TestWithParam<StopCase> {};

TEST_P(StopRules, EndTheRunAfterTheFirstRoundInWhichOneHolds) {
    const StopCase& c = GetParam();
    auto world = std::make_unique<WorldState>();
    world->GroupCount = 2;
    // 2250 and 250 share out the 2500 agents, so no group holds them all and the one-group rule
    // stays out of these cases.
    world->GroupCounts[1] = 2250;
    world->GroupCounts[2] = 250;
    RunDisplay silent;
    testing::ScriptedRandom random;
    RunSettings settings;
    settings.RoundLimit = c.roundLimit;
    RunDriver driver(settings, *world, random, silent);
    // Reads the settings without building a start. The loop below then stands in for the rounds by
    // setting RoundNo and MovesThisRound itself, and EndRound applies the rules.
    driver.ReadRunSettings();
    RunState& state = driver.StateForTesting();
    // Stays 0 when no rule ends the run, which matches none of the cases.
    int32_t last = 0;
    for (int32_t moves : c.moves) {
        ++state.RoundNo;
        state.MovesThisRound = moves;
        driver.EndRound();
        if (state.StopRequested) {
            last = state.RoundNo;
            break;
        }
    }
    EXPECT_EQ(last, c.lastRound);
}

// Two still rounds in a row end a run, but not before round 5. In OneStillRoundIsNotEnough rounds
// 6 and 8 are followed by moves, so 10 and 11 are the first pair. In the case after it, the move
// in round 5 breaks off still rounds 3 and 4, and 6 and 7 end the run.
INSTANTIATE_TEST_SUITE_P(
    Cases, StopRules,
    ::testing::Values(StopCase{"RoundLimit", 50, std::vector<int32_t>(60, 3), 50},
                      StopCase{"NeverAMoveStillPlaysFiveRounds", 100, {0, 0, 0, 0, 0, 0, 0}, 5},
                      StopCase{"TwoStillRoundsAfterAMove", 100, {9, 9, 9, 9, 1, 0, 0, 4}, 7},
                      StopCase{"OneStillRoundIsNotEnough", 100, {9, 9, 9, 9, 1, 0, 2, 0, 3, 0, 0}, 11},
                      StopCase{"StillRoundsBeforeRoundFiveDoNotCount", 100, {9, 9, 0, 0, 1, 0, 0}, 7},
                      StopCase{"LimitAndStillRoundsTogether", 6, {9, 9, 9, 9, 0, 0, 0}, 6}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(StopRules, OneGroupIsReadOverEveryGroupEvenAboveTheRunsWhereAnEarlierRunLeftItsCounts) {
    struct Case {
        int group;
        bool stops;
    };
    for (const Case c : {Case{1, true}, Case{2, true}, Case{3, true}, Case{MaxGroups, true}}) {
        auto world = std::make_unique<WorldState>();
        world->GroupCount = 2;
        world->GroupCounts[1] = 2250;
        world->GroupCounts[2] = 250;
        world->GroupCounts[c.group] = AgentCount;  // above GroupCount: left by an earlier run
        RunDisplay silent;
        testing::ScriptedRandom random;
        RunSettings settings;
        RunDriver driver(settings, *world, random, silent);
        driver.ReadRunSettings();
        // Round 1 with 100 moves keeps the other rules out: neither the round limit nor the two
        // still rounds can hold.
        driver.StateForTesting().RoundNo = 1;
        driver.StateForTesting().MovesThisRound = 100;
        driver.EndRound();
        EXPECT_EQ(driver.StateForTesting().StopRequested, c.stops) << "entry " << c.group;
    }
}

TEST(ExecuteRun, ATwoGroupRunKeepsTheCountsOfAnEarlierFourGroupRun) {
    auto world = std::make_unique<WorldState>();
    MersenneSource random(3);
    RunDisplay silent;
    RunSettings settings = ShortRun(1);
    settings.GroupCount = 4;
    ExecuteRun(settings, silent, *world, random);
    // The four-group run fills entries 3 and 4, and the two-group run leaves them as they are.
    // This is why the stop rule can meet a count for a group its own run does not have.
    const int32_t three = world->GroupCounts[3], four = world->GroupCounts[4];
    settings.GroupCount = 2;
    ExecuteRun(settings, silent, *world, random);
    EXPECT_EQ(world->GroupCounts[3], three);
    EXPECT_EQ(world->GroupCounts[4], four);
    EXPECT_EQ(world->GroupCounts[1] + world->GroupCounts[2], AgentCount);
}

}  // namespace
}  // namespace vantiro
