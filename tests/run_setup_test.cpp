/*
 * Checks how DefaultValues turns run settings into a filled world: its size, the social distance
 * matrix, the cleared move history, and a cell and a group for each agent. Tests that depend on
 * single draws feed a ScriptedRandom, whose integers are used in the order row, column, then group
 * when there are more than two groups; two groups take a real instead. Tests of proportions use a
 * seeded MersenneSource and allow for chance. The remaining tests cover what this rests on: the
 * table sizes and wrapping of WorldState, and the rounding of agent counts.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "tests/support/default_world.h"
#include "model/random_source.h"
#include "model/run_setup.h"
#include "tests/support/scripted_random.h"
#include "tests/support/test_worlds.h"

namespace vantiro {
namespace {

using testing::ScriptedRandom;
using testing::WorldIsConsistent;

// The parameters are the group count and whether minorities discriminate; Combine below makes all
// 3 x 2 = 6 pairs of them.
class SetUpEveryChoice : public ::testing::TestWithParam<std::tuple<int, bool>> {};

TEST_P(SetUpEveryChoice, BuildsAConsistentWorldAndItsMatrix) {
    const auto [groups, discrimination] = GetParam();
    RunSettings settings;
    settings.GroupCount = static_cast<uint8_t>(groups);
    settings.MinorityDiscrimination = discrimination;
    auto world = std::make_unique<WorldState>();
    // Filled with values other than 0 beforehand, so that the zeros checked below must come from
    // DefaultValues and not from a fresh world.
    world->MoveHistory = {0, 5, 4, 3, 2, 1};
    // Gives each case a seed of its own, such as 31 for three groups with discrimination and 30
    // without.
    MersenneSource random(static_cast<uint32_t>(groups * 10 + discrimination));
    DefaultValues(settings, *world, random);

    EXPECT_TRUE(WorldIsConsistent(*world));
    EXPECT_EQ(world->GroupCount, groups);
    for (int i = 1; i <= MoveHistoryLength; ++i) EXPECT_EQ(world->MoveHistory[i], 0);

    int fours = 0;
    for (int i = 0; i <= groups; ++i) {
        for (int j = 0; j <= groups; ++j) {
            const double entry = world->SocialDistance[i][j];
            // Distance is 0 on the diagonal, 1 where either side is index 0, and 2 between
            // different groups.
            double expected = i == j ? 0.0 : (i == 0 || j == 0) ? 1.0 : 2.0;
            // Discrimination runs one way: the row of a group from 2 up has 4 towards group 1,
            // while [1][2] stays 2.
            if (discrimination && i >= 2 && j == 1) expected = 4.0;
            EXPECT_EQ(entry, expected) << i << "," << j;
            fours += entry == 4.0;
        }
    }
    // One 4 for each group but the first: with four groups these are [2][1], [3][1] and [4][1].
    EXPECT_EQ(fours, discrimination ? groups - 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(GroupsAndDiscrimination, SetUpEveryChoice,
                         ::testing::Combine(::testing::Values(2, 3, 4), ::testing::Bool()));

// Sets up the same world twice, first with four groups and then with two, to show that the second
// call writes only the entries of the groups it uses.
TEST(DefaultValues, FewerGroupsLeaveTheDroppedGroupsEntriesAlone) {
    auto world = std::make_unique<WorldState>();
    MersenneSource random(1);
    RunSettings settings;
    settings.GroupCount = 4;
    settings.MinorityDiscrimination = true;
    DefaultValues(settings, *world, random);
    // Recognisable counts, so that the 30 and 40 checked at the end can only have survived the
    // second call.
    world->GroupCounts = {0, 10, 20, 30, 40};
    // A copy, taken after the four-group setup and before the next call overwrites part of the
    // matrix.
    const auto before = world->SocialDistance;

    settings.GroupCount = 2;
    settings.MinorityDiscrimination = false;
    DefaultValues(settings, *world, random);

    // Was 4 after the first call, so the entries of the groups still in use are written anew.
    EXPECT_EQ(world->SocialDistance[2][1], 2.0);
    for (int i = 0; i < MatrixSize; ++i) {
        for (int j = 0; j < MatrixSize; ++j) {
            if (i > 2 || j > 2) {
                EXPECT_EQ(world->SocialDistance[i][j], before[i][j]) << i << "," << j;
            }
        }
    }
    // The loop above would also pass if both calls left this entry at another value; the 4 shows
    // that it still dates from the discriminating setup.
    EXPECT_EQ(world->SocialDistance[4][1], 4.0);
    EXPECT_EQ(world->GroupCounts[3], 30);
    EXPECT_EQ(world->GroupCounts[4], 40);
}

TEST(DefaultValues, PlacesRowThenColumnAndRedrawsOnAnOccupiedCell) {
    ScriptedRandom random;
    // Agent 1 takes (1, 1); agent 2 first draws (1, 1) again, then (3, 2).
    random.Ints = {0, 0, 0, 0, 2, 1};
    // One real per agent settles its group: 0.5 is not below the minority's 0.10 and gives group
    // 1, 0.05 is below it and gives group 2. The pair that agent 2 has to redraw uses up no real.
    random.Reals = {0.5, 0.05};
    auto world = std::make_unique<WorldState>();
    DefaultValues(RunSettings{}, *world, random);

    EXPECT_EQ(random.Reseeds, 1);
    // Draws count from 0 and cells from 1, so the pair (0, 0) means cell (1, 1) and the later pair
    // (2, 1) means cell (3, 2).
    EXPECT_EQ(world->AgentTable[1].Row, 1);
    EXPECT_EQ(world->AgentTable[1].Col, 1);
    EXPECT_EQ(world->AgentTable[1].Group, 1);
    EXPECT_EQ(world->AgentTable[2].Row, 3);
    EXPECT_EQ(world->AgentTable[2].Col, 2);
    EXPECT_EQ(world->AgentTable[2].Group, 2);
    EXPECT_EQ(world->CellGrid[3][2].AgentNo, 2);
    EXPECT_TRUE(WorldIsConsistent(*world));
}

struct GroupDraw {
    int groups;
    double real;  // the draw for two groups
    int32_t draw;  // UniformInt(100), so v = draw + 1, for three and four groups
    int32_t expected;
    GroupShares shares{};  // all 0: the defaults of the groups
};

void PrintTo(const GroupDraw& c, std::ostream* os) {
    *os << c.groups << " groups " << SharesText(c.shares, c.groups) << ", real " << c.real << ", draw " << c.draw;
}

class GroupThresholds : public ::testing::TestWithParam<GroupDraw> {};

// Scripts the draws of agent 1 alone and looks only at that agent; the rest of the world is filled
// without further script.
TEST_P(GroupThresholds, PutTheAgentInTheGroupOfItsDraw) {
    const GroupDraw c = GetParam();
    ScriptedRandom random;
    random.Ints = {4, 6};  // agent 1 at (5, 7)
    if (c.groups == 2) {
        random.Reals = {c.real};
    } else {
        // Has to follow the row and the column, since with more than two groups the group is the
        // third integer drawn for an agent.
        random.Ints.push_back(c.draw);
    }
    RunSettings settings;
    settings.GroupCount = static_cast<uint8_t>(c.groups);
    settings.World.Shares = c.shares;
    auto world = std::make_unique<WorldState>();
    DefaultValues(settings, *world, random);
    EXPECT_EQ(world->AgentTable[1].Group, c.expected);
    // The group is stored twice, with the agent and in its cell, and both must agree.
    EXPECT_EQ(world->CellGrid[5][7].Group, c.expected);
}

// Draws lie on both sides of each threshold. With 70/15/15, draw 69 is v = 70 and still group 1,
// 70 is v = 71 and group 2, 84 is v = 85 and the last of group 2, and 85 starts group 3. With two
// groups a real equal to the share, 0.1, already falls to group 1.
INSTANTIATE_TEST_SUITE_P(
    Boundaries, GroupThresholds,
    ::testing::Values(GroupDraw{2, 0.0, 0, 2}, GroupDraw{2, 0.0999999, 0, 2}, GroupDraw{2, 0.1, 0, 1},
                      GroupDraw{2, 0.9999, 0, 1}, GroupDraw{3, 0, 69, 1}, GroupDraw{3, 0, 70, 2},
                      GroupDraw{3, 0, 84, 2}, GroupDraw{3, 0, 85, 3}, GroupDraw{3, 0, 99, 3},
                      GroupDraw{4, 0, 69, 1}, GroupDraw{4, 0, 70, 2}, GroupDraw{4, 0, 79, 2},
                      GroupDraw{4, 0, 80, 3}, GroupDraw{4, 0, 89, 3}, GroupDraw{4, 0, 90, 4},
                      GroupDraw{4, 0, 99, 4},
                      // Shares of one's own: two groups compare the real with the minority's
                      // share; more lay the percentages over 1..100 in group order.
                      GroupDraw{2, 0.3999999, 0, 2, {0, 60, 40}}, GroupDraw{2, 0.4, 0, 1, {0, 60, 40}},
                      GroupDraw{2, 0.0, 0, 2, {0, 99, 1}}, GroupDraw{2, 0.01, 0, 1, {0, 99, 1}},
                      GroupDraw{3, 0, 0, 1, {0, 1, 98, 1}}, GroupDraw{3, 0, 1, 2, {0, 1, 98, 1}},
                      GroupDraw{3, 0, 98, 2, {0, 1, 98, 1}}, GroupDraw{3, 0, 99, 3, {0, 1, 98, 1}},
                      GroupDraw{4, 0, 39, 1, {0, 40, 30, 20, 10}}, GroupDraw{4, 0, 40, 2, {0, 40, 30, 20, 10}},
                      GroupDraw{4, 0, 69, 2, {0, 40, 30, 20, 10}}, GroupDraw{4, 0, 70, 3, {0, 40, 30, 20, 10}},
                      GroupDraw{4, 0, 89, 3, {0, 40, 30, 20, 10}}, GroupDraw{4, 0, 90, 4, {0, 40, 30, 20, 10}}),
    [](const auto& test) {
        const GroupDraw& c = test.param;
        // A share of 0 for group 1 marks a case that uses the defaults; its name then goes without
        // a shares part.
        std::string shares = SharesText(c.shares, c.shares[1] == 0 ? 0 : c.groups);
        // GoogleTest allows no slash in a test name, so 60/40 becomes 60_40.
        for (char& ch : shares) ch = ch == '/' ? '_' : ch;
        // Scaling by 1e7 removes the decimal point and still keeps 0.0999999 and 0.1 apart, as
        // test names must be unique.
        return "Groups" + std::to_string(c.groups) + (shares.empty() ? "" : "Shares" + shares) + "_" +
               (c.groups == 2 ? "Real" + std::to_string(static_cast<int>(c.real * 1e7)) : "Draw" + std::to_string(c.draw));
    });

TEST(DefaultValues, AStartMapIsTakenWithoutADrawAgentsNumberedInReadingOrder) {
    auto map = std::make_shared<StartMap>();
    map->Rows = 3;
    map->Cols = 4;
    map->Groups = {0, 2, 0, 1,  //
                   3, 0, 0, 0,  //
                   0, 0, 1, 2};
    RunSettings settings;
    settings.GroupCount = 3;
    settings.World.Radius = 1;
    settings.World.Start = map;
    ScriptedRandom random;
    auto world = std::make_unique<WorldState>();
    DefaultValues(settings, *world, random);

    // Not a single draw, though the source is still reseeded once, just as for a random world.
    EXPECT_EQ(random.IntDraws + random.RealDraws, 0);
    EXPECT_EQ(random.Reseeds, 1);
    EXPECT_EQ(world->Rows(), 3);
    EXPECT_EQ(world->Cols(), 4);
    EXPECT_EQ(world->Agents(), 5);
    // Row, column and group of agents 1 to 5, counted from 1. The map's first row, 0 2 0 1, gives
    // agent 1 at (1, 2) in group 2 and agent 2 at (1, 4) in group 1.
    const std::vector<std::tuple<int32_t, int32_t, int32_t>> agents{{1, 2, 2}, {1, 4, 1}, {2, 1, 3}, {3, 3, 1}, {3, 4, 2}};
    for (int32_t a = 1; a <= 5; ++a) {
        const Agent& agent = world->AgentTable[static_cast<std::size_t>(a)];
        EXPECT_EQ(std::tuple(agent.Row, agent.Col, agent.Group), agents[static_cast<std::size_t>(a - 1)]) << a;
    }
    EXPECT_TRUE(WorldIsConsistent(*world));
}

TEST(DefaultValues, AWorldOfAnySizeHoldsItsAgentsByItsShares) {
    RunSettings settings;
    // Designated initialisers must follow the order in which the fields are declared. The 3000
    // agents leave 690 of the 41 x 90 = 3690 cells empty.
    settings.World = {.Rows = 41, .Cols = 90, .Agents = 3000, .Shares = {0, 30, 30, 40}, .Radius = 12, .Start = nullptr};
    settings.GroupCount = 3;
    MersenneSource random(4);
    auto world = std::make_unique<WorldState>();
    DefaultValues(settings, *world, random);
    EXPECT_TRUE(WorldIsConsistent(*world));
    int counts[4] = {};
    for (int32_t a = 1; a <= world->Agents(); ++a) ++counts[world->AgentTable[static_cast<std::size_t>(a)].Group];
    // 30/30/40 %, with room for five standard deviations.
    EXPECT_NEAR(counts[1], 900, 130);
    // The standard deviation is the root of 3000 x 0.3 x 0.7, about 25.1, and five of them are
    // about 125. For the 40 % group it is about 26.8, giving 134.
    EXPECT_NEAR(counts[2], 900, 130);
    EXPECT_NEAR(counts[3], 1200, 135);
}

TEST(WorldState, ItsSizesAreThoseOfItsTablesFromBeforeTheFirstShapeOn) {
    WorldState world;
    EXPECT_EQ(std::tuple(world.Rows(), world.Cols(), world.Agents(), world.CellCount()), std::tuple(0, 0, 0, 0));
    world.Reshape(5, 7, 9);
    EXPECT_EQ(std::tuple(world.Rows(), world.Cols(), world.Agents(), world.CellCount()), std::tuple(5, 7, 9, 35));
    // One more than the 9 agents: they are numbered from 1, so index 0 belongs to none.
    EXPECT_EQ(world.AgentTable.size(), 10u);
    // Shrinks the rows and agents but widens the columns, so no size may linger from the shape
    // before.
    world.Reshape(3, 11, 1);
    EXPECT_EQ(std::tuple(world.Rows(), world.Cols(), world.Agents(), world.CellCount()), std::tuple(3, 11, 1, 33));
    // Positions count from 1 and wrap on both axes: row 0 is the last row, 3, and column 12 is one
    // past the 11th, hence 1.
    EXPECT_EQ(world.Wrap(0, 12), (CellPos{3, 1}));
}

TEST(WorldSettings, TheDefaultAgentsAreTheCellsTimesHundredOver121RoundedHalfUp) {
    EXPECT_EQ(DefaultAgents(55, 55), 2500);
    EXPECT_EQ(DefaultAgents(110, 110), 10000);
    EXPECT_EQ(DefaultAgents(3, 3), 7);      // 900 / 121 = 7.44
    EXPECT_EQ(DefaultAgents(11, 12), 109);  // 13200 / 121 = 109.09
    EXPECT_EQ(DefaultAgents(1, 121), 100);
    EXPECT_EQ(DefaultAgents(2048, 2048), 3466367);  // 4194304 x 100 / 121 = 3466366.94
}

// A density is given as its digits and its number of decimals, so {25, 2} is 0.25. Working from
// the decimal keeps exact halves exact, which the rounding relies on.
TEST(WorldSettings, AgentsOfADensityAreRoundedHalfUpFromItsDecimal) {
    EXPECT_EQ(AgentsOfDensity({5, 1}, 3), 2);        // 1.5 rounds up
    EXPECT_EQ(AgentsOfDensity({25, 2}, 10), 3);      // 2.5 rounds up
    EXPECT_EQ(AgentsOfDensity({8, 1}, 1000000), 800000);
    EXPECT_EQ(AgentsOfDensity({333333333333333333, 18}, 3), 1);  // 0.999... rounds down to 1
}

TEST(DefaultValues, EachAgentTakesTwoDrawsPerPairAndOneForItsGroup) {
    ScriptedRandom random;
    RunSettings settings;
    settings.GroupCount = 3;
    auto world = std::make_unique<WorldState>();
    DefaultValues(settings, *world, random);
    // Every integer draw is a row, a column or a group; reals are not used with three groups.
    EXPECT_EQ(random.RealDraws, 0);
    // Taking away one group draw per agent must leave whole pairs. A redraw on an occupied cell
    // adds two draws, so it never changes the parity.
    EXPECT_EQ((random.IntDraws - AgentCount) % 2, 0);
    EXPECT_GE(random.IntDraws, 3 * AgentCount);
}

TEST(DefaultValues, GroupSharesFollowTheChosenProportions) {
    auto world = std::make_unique<WorldState>();
    MersenneSource random(99);
    RunSettings settings;
    settings.GroupCount = 4;
    DefaultValues(settings, *world, random);
    int counts[5] = {};
    for (int a = 1; a <= AgentCount; ++a) ++counts[world->AgentTable[a].Group];
    // 70/10/10/10 %, with room for five standard deviations.
    EXPECT_NEAR(counts[1], 1750, 115);
    // The root of 2500 x 0.1 x 0.9 is 15, and five times that is the 75 allowed here; for the 70 %
    // group it is about 22.9, hence 115.
    for (int g = 2; g <= 4; ++g) EXPECT_NEAR(counts[g], 250, 75);
}

}  // namespace
}  // namespace vantiro
