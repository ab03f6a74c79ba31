#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "run_driver.h"
#include "run_log.h"
#include "scripted_random.h"
#include "test_worlds.h"

namespace vantiro {
namespace {

using testing::WorldIsConsistent;

/// Records every display call as one line and checks, at each call, what the world shows.
class Recorder final : public RunDisplay {
public:
    std::vector<std::string> Calls;
    std::vector<std::string> Log;
    std::array<std::array<Cell, GridSize + 1>, GridSize + 1> StartGrid{};
    int Turns = 0;
    int Repaints = 0;
    int BadRepaints = 0;
    int MovesSeen = 0;

    void StrategyMap() override { Calls.push_back("StrategyMap"); }
    void DrawMap(const WorldState& world) override {
        Calls.push_back("DrawMap");
        StartGrid = world.CellGrid;
        world_ = &world;
    }
    void ProcessFrame() override { Calls.push_back("ProcessFrame"); }
    void ShowRound(int32_t r) override { Calls.push_back("ShowRound " + std::to_string(r)); expectedTurn_ = 1; }
    void ShowTurn(int32_t t) override {
        if (t != expectedTurn_++) Calls.push_back("ShowTurn out of order " + std::to_string(t));
        ++Turns;
        newCell_.reset();
    }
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
    settings.SearchDistance = 3;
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
    ExecuteRun(ShortRun(1), second, *world, random);
    EXPECT_NE(end, first.StartGrid);
    EXPECT_EQ(second.StartGrid, first.StartGrid);  // same seed: the same fresh start, not the end
}

TEST(ShuffleOrder, VisitsEveryAgentOnceWithFiftyThousandDraws) {
    auto world = std::make_unique<WorldState>();
    testing::ScriptedRandom random;
    RunDisplay silent;
    RunSettings settings;
    RunDriver driver(settings, silent, *world, random);
    driver.ShuffleOrder();
    EXPECT_EQ(random.IntDraws, 50000);
    EXPECT_EQ(random.LastBound, AgentCount);
    std::vector<int> seen(AgentCount + 1);
    for (int32_t i = 1; i <= AgentCount; ++i) ++seen[driver.State().VisitOrder[i]];
    for (int32_t a = 1; a <= AgentCount; ++a) EXPECT_EQ(seen[a], 1) << a;
}

TEST(ShuffleOrder, SwapsPositionsPThenQ) {
    auto world = std::make_unique<WorldState>();
    testing::ScriptedRandom random;
    random.Ints = {0, 2, 2, 4};  // swap 1 with 3, then 3 with 5
    for (int i = 0; i < 49996; ++i) random.Ints.push_back(9);  // swaps of position 10 with itself
    RunDisplay silent;
    RunSettings settings;
    RunDriver driver(settings, silent, *world, random);
    driver.ShuffleOrder();
    const auto& order = driver.State().VisitOrder;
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
    world->GroupCounts[1] = 2250;
    world->GroupCounts[2] = 250;
    RunDisplay silent;
    testing::ScriptedRandom random;
    RunSettings settings;
    settings.RoundLimit = c.roundLimit;
    RunDriver driver(settings, silent, *world, random);
    driver.ReadRunSettings();
    RunState& state = driver.State();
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

INSTANTIATE_TEST_SUITE_P(
    Cases, StopRules,
    ::testing::Values(StopCase{"RoundLimit", 50, std::vector<int32_t>(60, 3), 50},
                      StopCase{"NeverAMoveStillPlaysFiveRounds", 100, {0, 0, 0, 0, 0, 0, 0}, 5},
                      StopCase{"TwoStillRoundsAfterAMove", 100, {9, 9, 9, 9, 1, 0, 0, 4}, 7},
                      StopCase{"OneStillRoundIsNotEnough", 100, {9, 9, 9, 9, 1, 0, 2, 0, 3, 0, 0}, 11},
                      StopCase{"StillRoundsBeforeRoundFiveDoNotCount", 100, {9, 9, 0, 0, 1, 0, 0}, 7},
                      StopCase{"LimitAndStillRoundsTogether", 6, {9, 9, 9, 9, 0, 0, 0}, 6}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StopRules, OneGroupHoldingEveryAgentIsReadOverSixteenEntries) {
    struct Case {
        int group;
        bool stops;
    };
    for (const Case c : {Case{1, true}, Case{2, true}, Case{16, true}, Case{17, false}}) {
        auto world = std::make_unique<WorldState>();
        world->GroupCount = 2;
        world->GroupCounts[1] = 2250;
        world->GroupCounts[2] = 250;
        world->GroupCounts[c.group] = AgentCount;  // above GroupCount: left by an earlier run
        RunDisplay silent;
        testing::ScriptedRandom random;
        RunSettings settings;
        RunDriver driver(settings, silent, *world, random);
        driver.ReadRunSettings();
        driver.State().RoundNo = 1;
        driver.State().MovesThisRound = 100;
        driver.EndRound();
        EXPECT_EQ(driver.State().StopRequested, c.stops) << "entry " << c.group;
    }
}

TEST(ExecuteRun, ATwoGroupRunKeepsTheCountsOfAnEarlierFourGroupRun) {
    auto world = std::make_unique<WorldState>();
    MersenneSource random(3);
    RunDisplay silent;
    RunSettings settings = ShortRun(1);
    settings.GroupCount = 4;
    ExecuteRun(settings, silent, *world, random);
    const int32_t three = world->GroupCounts[3], four = world->GroupCounts[4];
    settings.GroupCount = 2;
    ExecuteRun(settings, silent, *world, random);
    EXPECT_EQ(world->GroupCounts[3], three);
    EXPECT_EQ(world->GroupCounts[4], four);
    EXPECT_EQ(world->GroupCounts[1] + world->GroupCounts[2], AgentCount);
}

}  // namespace
}  // namespace vantiro
