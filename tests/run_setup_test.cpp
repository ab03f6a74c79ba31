#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>

#include "random_source.h"
#include "run_setup.h"
#include "scripted_random.h"
#include "test_worlds.h"

namespace vantiro {
namespace {

using testing::ScriptedRandom;
using testing::WorldIsConsistent;

class SetUpEveryChoice : public ::testing::TestWithParam<std::tuple<int, bool>> {};

TEST_P(SetUpEveryChoice, BuildsAConsistentWorldAndItsMatrix) {
    const auto [groups, discrimination] = GetParam();
    RunSettings settings;
    settings.GroupCount = static_cast<uint8_t>(groups);
    settings.MinorityDiscrimination = discrimination;
    auto world = std::make_unique<WorldState>();
    world->MoveHistory = {0, 5, 4, 3, 2, 1};
    MersenneSource random(static_cast<uint32_t>(groups * 10 + discrimination));
    DefaultValues(settings, *world, random);

    EXPECT_TRUE(WorldIsConsistent(*world));
    EXPECT_EQ(world->GroupCount, groups);
    for (int i = 1; i <= MoveHistoryLength; ++i) EXPECT_EQ(world->MoveHistory[i], 0);

    int fours = 0;
    for (int i = 0; i <= groups; ++i) {
        for (int j = 0; j <= groups; ++j) {
            const double entry = world->SocialDistance[i][j];
            double expected = i == j ? 0.0 : (i == 0 || j == 0) ? 1.0 : 2.0;
            if (discrimination && i >= 2 && j == 1) expected = 4.0;
            EXPECT_EQ(entry, expected) << i << "," << j;
            fours += entry == 4.0;
        }
    }
    EXPECT_EQ(fours, discrimination ? groups - 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(GroupsAndDiscrimination, SetUpEveryChoice,
                         ::testing::Combine(::testing::Values(2, 3, 4), ::testing::Bool()));

TEST(DefaultValues, FewerGroupsLeaveTheDroppedGroupsEntriesAlone) {
    auto world = std::make_unique<WorldState>();
    MersenneSource random(1);
    RunSettings settings;
    settings.GroupCount = 4;
    settings.MinorityDiscrimination = true;
    DefaultValues(settings, *world, random);
    world->GroupCounts = {0, 10, 20, 30, 40};
    const auto before = world->SocialDistance;

    settings.GroupCount = 2;
    settings.MinorityDiscrimination = false;
    DefaultValues(settings, *world, random);

    EXPECT_EQ(world->SocialDistance[2][1], 2.0);
    for (int i = 0; i < MatrixSize; ++i) {
        for (int j = 0; j < MatrixSize; ++j) {
            if (i > 2 || j > 2) {
                EXPECT_EQ(world->SocialDistance[i][j], before[i][j]) << i << "," << j;
            }
        }
    }
    EXPECT_EQ(world->SocialDistance[4][1], 4.0);
    EXPECT_EQ(world->GroupCounts[3], 30);
    EXPECT_EQ(world->GroupCounts[4], 40);
}

TEST(DefaultValues, PlacesRowThenColumnAndRedrawsOnAnOccupiedCell) {
    ScriptedRandom random;
    // Agent 1 takes (1, 1); agent 2 first draws (1, 1) again, then (3, 2).
    random.Ints = {0, 0, 0, 0, 2, 1};
    random.Reals = {0.5, 0.05};
    auto world = std::make_unique<WorldState>();
    DefaultValues(RunSettings{}, *world, random);

    EXPECT_EQ(random.Reseeds, 1);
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
};

void PrintTo(const GroupDraw& c, std::ostream* os) {
    *os << c.groups << " groups, real " << c.real << ", draw " << c.draw;
}

class GroupThresholds : public ::testing::TestWithParam<GroupDraw> {};

TEST_P(GroupThresholds, PutTheAgentInTheGroupOfItsDraw) {
    const GroupDraw c = GetParam();
    ScriptedRandom random;
    random.Ints = {4, 6};  // agent 1 at (5, 7)
    if (c.groups == 2) {
        random.Reals = {c.real};
    } else {
        random.Ints.push_back(c.draw);
    }
    RunSettings settings;
    settings.GroupCount = static_cast<uint8_t>(c.groups);
    auto world = std::make_unique<WorldState>();
    DefaultValues(settings, *world, random);
    EXPECT_EQ(world->AgentTable[1].Group, c.expected);
    EXPECT_EQ(world->CellGrid[5][7].Group, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Boundaries, GroupThresholds,
    ::testing::Values(GroupDraw{2, 0.0, 0, 2}, GroupDraw{2, 0.0999999, 0, 2}, GroupDraw{2, 0.1, 0, 1},
                      GroupDraw{2, 0.9999, 0, 1}, GroupDraw{3, 0, 69, 1}, GroupDraw{3, 0, 70, 2},
                      GroupDraw{3, 0, 84, 2}, GroupDraw{3, 0, 85, 3}, GroupDraw{3, 0, 99, 3},
                      GroupDraw{4, 0, 69, 1}, GroupDraw{4, 0, 70, 2}, GroupDraw{4, 0, 79, 2},
                      GroupDraw{4, 0, 80, 3}, GroupDraw{4, 0, 89, 3}, GroupDraw{4, 0, 90, 4},
                      GroupDraw{4, 0, 99, 4}),
    [](const auto& test) {
        const GroupDraw& c = test.param;
        return "Groups" + std::to_string(c.groups) + "_" +
               (c.groups == 2 ? "Real" + std::to_string(static_cast<int>(c.real * 1e7)) : "Draw" + std::to_string(c.draw));
    });

TEST(DefaultValues, EachAgentTakesTwoDrawsPerPairAndOneForItsGroup) {
    ScriptedRandom random;
    RunSettings settings;
    settings.GroupCount = 3;
    auto world = std::make_unique<WorldState>();
    DefaultValues(settings, *world, random);
    // Every integer draw is a row, a column or a group; reals are not used with three groups.
    EXPECT_EQ(random.RealDraws, 0);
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
    for (int g = 2; g <= 4; ++g) EXPECT_NEAR(counts[g], 250, 75);
}

}  // namespace
}  // namespace vantiro
