// The parameters of a run: the world they describe, and the first thing wrong with them that a
// run cannot take, named by its setting and said in words.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "model/run_settings.h"
#include "model/setting_table.h"
#include "model/world_settings.h"

namespace vantiro {
namespace {

/// The start map of `rows` lines of `cols` digits each that `digits` gives in reading order.
std::shared_ptr<const StartMap> MapOf(int32_t rows, int32_t cols, const std::string& digits) {
    // `digits` carries no size of its own: the caller has to pass rows x cols of them, as 3 x 4 =
    // 12 for SmallMap. Nothing here checks the length or that each character is a digit.
    auto map = std::make_shared<StartMap>();
    map->Rows = rows;
    map->Cols = cols;
    for (const char digit : digits) {
        // Subtracting '0' turns the character into its value, so '2' is stored as group 2 and '0'
        // as an empty cell.
        const auto group = static_cast<uint8_t>(digit - '0');
        map->Groups.push_back(group);
    }
    return map;
}

// Three rows of four cells, five agents of groups 1 and 2.
const std::shared_ptr<const StartMap> SmallMap = MapOf(3, 4, "012010000021");

// Walks one settings object through the three sources of the world's size, each step on top of the
// last: the defaults, then sides and agents set by hand, then a start map.
TEST(RunSettings, TheWorldIsTheStartMapsWhenOneIsGiven) {
    RunSettings settings;
    EXPECT_EQ(RowsOf(settings), 55);
    EXPECT_EQ(ColsOf(settings), 55);
    // No agent count is set yet, so it is derived from the sides: 55 x 55 = 3025 cells, and 3025 x
    // 100 / 121 = 2500 exactly.
    EXPECT_EQ(AgentsOf(settings), 2500);
    settings.World.Rows = 21;
    settings.World.Cols = 30;
    EXPECT_EQ(AgentsOf(settings), 521);  // 630 x 100 / 121 = 520.66
    settings.World.Agents = 400;
    EXPECT_EQ(AgentsOf(settings), 400);
    // Rows, Cols and Agents keep their 21, 30 and 400 from above, so the values below show that
    // the map wins over all three. Its five agents are its digits other than 0.
    settings.World.Start = SmallMap;
    EXPECT_EQ(RowsOf(settings), 3);
    EXPECT_EQ(ColsOf(settings), 4);
    EXPECT_EQ(AgentsOf(settings), 5);
}

// Index 0 of the shares stands for no group and stays 0; group g has its share at index g. Since
// the shares are untouched until the last step, the same zeros read as 90/10, 70/15/15 or
// 70/10/10/10 as the group count changes.
TEST(RunSettings, SharesLeftAtZeroAreTheDefaultsOfTheGroupCount) {
    RunSettings settings;
    EXPECT_EQ(SharesOf(settings), (GroupShares{0, 90, 10, 0, 0}));
    settings.GroupCount = 3;
    EXPECT_EQ(SharesOf(settings), (GroupShares{0, 70, 15, 15, 0}));
    settings.GroupCount = 4;
    EXPECT_EQ(SharesOf(settings), (GroupShares{0, 70, 10, 10, 10}));
    settings.World.Shares = {0, 40, 30, 20, 10};
    EXPECT_EQ(SharesOf(settings), (GroupShares{0, 40, 30, 20, 10}));
}

// One change to the default settings and the complaint expected of it. The reason is compared as
// whole text, so rewording a message in SettingsProblem means rewording it here too.
struct ProblemCase {
    const char* name;
    std::function<void(RunSettings&)> change;  ///< of the defaults
    std::string setting;                       ///< empty when the run can take them
    std::string reason;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ProblemCase. A failing case is then printed by its name.
void PrintTo(const ProblemCase& c, std::ostream* os) { *os << c.name; }

class SettingsProblems : public ::testing::TestWithParam<ProblemCase> {};

// Checks two functions against each other: SettingsInRange has to accept just those cases for
// which SettingsProblem finds nothing. That holds here because no case touches the round limit,
// decay or shape.
TEST_P(SettingsProblems, NameTheFirstSettingToChangeAndWhy) {
    const ProblemCase& c = GetParam();
    RunSettings settings;
    c.change(settings);
    const std::optional<SettingProblem> problem = SettingsProblem(settings);
    EXPECT_EQ(SettingsInRange(settings), c.setting.empty());
    if (c.setting.empty()) {
        // The message is evaluated only when the expectation fails, that is when `problem` holds a
        // value, so dereferencing it there is valid.
        EXPECT_FALSE(problem) << SettingName(problem->Key) << ": " << problem->Reason;
        return;
    }
    // An assertion rather than an expectation, because the lines below dereference `problem` and
    // must not run when it is empty.
    ASSERT_TRUE(problem);
    EXPECT_EQ(SettingName(problem->Key), c.setting);
    EXPECT_EQ(problem->Reason, c.reason);
}

// Fits only cases that keep the default radius of 15, whose smallest side is 2 x 15 + 1 = 31.
// Cases with another radius spell the text out with their own number.
const std::string WrapsNot15 = " (at least 2 x radius + 1, so that a field of radius 15 never wraps onto itself)";
const std::string CellsLessOne = " (the grid's cells less one, which must stay empty)";
// On the default grid the limit is (55 - 1) / 2 = 27 rings. With sides of 40 and 100 the smaller
// one counts, and 39 / 2 is cut to 19.
const std::string SmallerSide = " (at most (the smaller side - 1) / 2 and 30)";

// Limits are mostly tried from both sides, such as 30 and 31 rows or 3024 and 3025 agents.
// RadiusBeforeTheSides breaks two settings at once and expects only the radius, which pins the
// order of the checks: the range of the sides depends on the radius. The names become test names,
// so they must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsProblems,
    ::testing::Values(
        ProblemCase{"Defaults", [](RunSettings&) {}, "", ""},
        ProblemCase{"RadiusNone", [](RunSettings& s) { s.World.Radius = 0; }, "radius", "0 is outside 1 to 30"},
        ProblemCase{"RadiusBeforeTheSides", [](RunSettings& s) { s.World.Radius = 31; s.World.Rows = 2; }, "radius",
                    "31 is outside 1 to 30"},
        ProblemCase{"RowsWithinTwoRadii", [](RunSettings& s) { s.World.Rows = 30; }, "rows", "30 is outside 31 to 2048" + WrapsNot15},
        ProblemCase{"RowsOfTheSmallestField", [](RunSettings& s) { s.World.Rows = 31; }, "", ""},
        ProblemCase{"ColsAboveTheLargestSide", [](RunSettings& s) { s.World.Cols = 2049; }, "cols",
                    "2049 is outside 31 to 2048" + WrapsNot15},
        ProblemCase{"SidesOfASmallerRadius", [](RunSettings& s) { s.World.Radius = 5; s.World.Rows = s.World.Cols = 10; }, "rows",
                    "10 is outside 11 to 2048 (at least 2 x radius + 1, so that a field of radius 5 never wraps onto itself)"},
        ProblemCase{"StartMap", [](RunSettings& s) { s.World.Start = SmallMap; s.World.Radius = 1; s.Search = SearchArea{1}; },
                    "", ""},
        ProblemCase{"StartMapRowsWithinTwoRadii", [](RunSettings& s) { s.World.Start = SmallMap; s.World.Radius = 2; }, "rows",
                    "the map's 3 rows are outside 5 to 2048 (at least 2 x radius + 1, so that a field of radius 2 never wraps "
                    "onto itself)"},
        ProblemCase{"StartMapColsWithinTwoRadii",
                    [](RunSettings& s) { s.World.Start = MapOf(5, 3, "012100000000021"); s.World.Radius = 2; }, "cols",
                    "the map's 3 columns are outside 5 to 2048 (at least 2 x radius + 1, so that a field of radius 2 never "
                    "wraps onto itself)"},
        ProblemCase{"StartMapWithoutAnEmptyCell", [](RunSettings& s) { s.World.Start = MapOf(3, 3, "121212121"); s.World.Radius = 1; },
                    "start", "the map needs at least one agent and one empty cell"},
        ProblemCase{"StartMapOfOtherGroups", [](RunSettings& s) { s.World.Start = SmallMap; s.World.Radius = 1; s.GroupCount = 3; },
                    "groups", "3 does not match the start map, whose highest group is 2"},
        ProblemCase{"AgentsOnEveryCell", [](RunSettings& s) { s.World.Agents = 3025; }, "agents", "3025 is outside 1 to 3024" + CellsLessOne},
        ProblemCase{"AgentsOnEveryCellOfASmallerGrid", [](RunSettings& s) { s.World.Rows = s.World.Cols = 40; s.World.Agents = 1600; },
                    "agents", "1600 is outside 1 to 1599" + CellsLessOne},
        ProblemCase{"AgentsAllButOneCell", [](RunSettings& s) { s.World.Agents = 3024; }, "", ""},
        ProblemCase{"OneGroup", [](RunSettings& s) { s.GroupCount = 1; }, "groups", "1 is outside 2 to 4"},
        ProblemCase{"FiveGroups", [](RunSettings& s) { s.GroupCount = 5; }, "groups", "5 is outside 2 to 4"},
        ProblemCase{"SharesShort", [](RunSettings& s) { s.World.Shares = {0, 60, 30, 0, 0}; }, "shares", "60/30 sums to 90, not 100"},
        ProblemCase{"SharesOfFewerGroups", [](RunSettings& s) { s.World.Shares = {0, 60, 40, 0, 0}; s.GroupCount = 3; }, "shares",
                    "60/40/0/0 does not give each of the 3 groups a share of at least 1"},
        ProblemCase{"SharesOfMoreGroups", [](RunSettings& s) { s.World.Shares = {0, 50, 40, 10, 0}; }, "shares",
                    "50/40/10/0 does not give each of the 2 groups a share of at least 1"},
        ProblemCase{"SearchWiderThanTheGrid", [](RunSettings& s) { s.Search = SearchArea{28}; }, "search",
                    "28 rings is outside 1 to 27" + SmallerSide},
        ProblemCase{"SearchAsWideAsTheGrid", [](RunSettings& s) { s.Search = SearchArea{27}; }, "", ""},
        ProblemCase{"SearchWiderThanTheShorterSide", [](RunSettings& s) { s.World.Rows = 40; s.World.Cols = 100; s.Search = SearchArea{20}; },
                    "search", "20 rings is outside 1 to 19" + SmallerSide},
        ProblemCase{"GlobalSearchOnTheSmallestGrid",
                    [](RunSettings& s) { s.World.Radius = 1; s.World.Rows = s.World.Cols = 3; s.World.Agents = 2; s.Search = GlobalSearch; },
                    "", ""}),
    [](const auto& test) { return std::string(test.param.name); });

// Takes the agents first and the cells second. Two cells leave 1 as the sole valid count, so 0 and
// 2 are the nearest failures on either side and share one range text.
TEST(AgentCountProblem, LeavesAtLeastOneCellEmpty) {
    EXPECT_FALSE(AgentCountProblem(1, 2));
    const std::optional<SettingProblem> none = AgentCountProblem(0, 2), all = AgentCountProblem(2, 2);
    ASSERT_TRUE(none);
    ASSERT_TRUE(all);
    EXPECT_EQ(none->Key, SettingKey::Agents);
    EXPECT_EQ(none->Reason, "0 is outside 1 to 1" + CellsLessOne);
    EXPECT_EQ(all->Reason, "2 is outside 1 to 1" + CellsLessOne);
}

// Fields whose every combination SettingsProblem leaves alone, and which a run needs in range too.
struct RangeCase {
    const char* name;
    std::function<void(RunSettings&)> change;
    bool inRange;
};

void PrintTo(const RangeCase& c, std::ostream* os) { *os << c.name; }

// Complements SettingsProblems: these cases have no problem to name, yet some of them are still
// out of range.
class SettingsRange : public ::testing::TestWithParam<RangeCase> {};

TEST_P(SettingsRange, HoldsTheRoundLimitDecayAndShape) {
    RunSettings settings;
    GetParam().change(settings);
    // Has to hold for the rejected cases too. It shows that SettingsInRange checks more than
    // SettingsProblem reports, so an empty problem alone does not mean that a run can take the
    // settings.
    EXPECT_FALSE(SettingsProblem(settings));
    EXPECT_EQ(SettingsInRange(settings), GetParam().inRange);
}

// A round limit of 1 is the least accepted. The casts produce values beyond either end of an enum,
// which no named choice could give, so both the lower and the upper bound are tried.
INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsRange,
    ::testing::Values(RangeCase{"OneRound", [](RunSettings& s) { s.RoundLimit = 1; }, true},
                      RangeCase{"NoRound", [](RunSettings& s) { s.RoundLimit = 0; }, false},
                      RangeCase{"LastDecay", [](RunSettings& s) { s.DecayOption = Decay::Power4; }, true},
                      RangeCase{"DecayPastTheLast", [](RunSettings& s) { s.DecayOption = static_cast<Decay>(6); }, false},
                      RangeCase{"DecayBeforeTheFirst", [](RunSettings& s) { s.DecayOption = static_cast<Decay>(-1); }, false},
                      RangeCase{"LastShape", [](RunSettings& s) { s.Shape = ImpactShape::RiseAndFall; }, true},
                      RangeCase{"ShapePastTheLast", [](RunSettings& s) { s.Shape = static_cast<ImpactShape>(5); }, false},
                      RangeCase{"ShapeBeforeTheFirst", [](RunSettings& s) { s.Shape = static_cast<ImpactShape>(-1); }, false}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace vantiro
