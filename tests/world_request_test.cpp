// Applying a world: the settings that exclude one another, the shares and the start map that fix
// the groups, and every other check of one world, each named by the setting to change as it was
// given; the same lists for a run (lists of one) and for a sweep, whose messages differ where
// its lists do.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "model/setting_table.h"
#include "model/world_request.h"

namespace vantiro {
namespace {

std::shared_ptr<const StartMap> Map(const std::string& source) {
    auto map = std::make_shared<StartMap>();
    map->Rows = 3;
    map->Cols = 4;
    map->Groups = {0, 1, 2, 0, 1, 0, 0, 0, 0, 0, 3, 1};
    map->Source = source;
    return map;
}

// One request and the answer expected of ApplyWorld. `give` may also change the settings, which
// stand for what was set before the world is applied.
struct RunCase {
    const char* name;
    std::function<void(WorldRequest&, RunSettings&)> give;
    // Whether the number of groups was chosen by the user. If so, shares or a map that disagree
    // are a problem; if not, they set the number themselves.
    bool groupsGiven;
    std::optional<SettingKey> key;  ///< nothing when the world fits
    std::string reason;
};

class ApplyWorldTest : public ::testing::TestWithParam<RunCase> {};

// Each case starts from default settings, so a check can fail on a value the case never gave, such
// as the radius of 15.
TEST_P(ApplyWorldTest, NamesTheSettingAsItWasGiven) {
    WorldRequest request;
    RunSettings settings;
    GetParam().give(request, settings);
    const auto problem = ApplyWorld(request, GetParam().groupsGiven, settings);
    if (!GetParam().key) {
        // The message is evaluated only when the check fails, that is when there is a problem to
        // read; an empty one is never dereferenced.
        EXPECT_FALSE(problem) << SettingName(problem->Key) << ": " << problem->Reason;
        return;
    }
    ASSERT_TRUE(problem);
    // Compared by name so that a failure prints the setting's name rather than a number.
    EXPECT_EQ(SettingName(problem->Key), SettingName(*GetParam().key));
    // The reason comes without the setting's name in front, unlike the sweep's messages below,
    // where ProblemText puts it there.
    EXPECT_EQ(problem->Reason, GetParam().reason);
    EXPECT_FALSE(problem->Worded);
}

// Belongs to the default radius: 2 x 15 + 1 = 31, the lower bound in the cases that leave the
// radius alone.
const std::string Wraps15 = " (at least 2 x radius + 1, so that a field of radius 15 never wraps onto itself)";
const std::string FixedByTheMap = "the start map fixes the size, the agents and the shares; leave it out";

INSTANTIATE_TEST_SUITE_P(
    Cases, ApplyWorldTest,
    ::testing::Values(
        RunCase{"Nothing", [](WorldRequest&, RunSettings&) {}, false, std::nullopt, ""},
        RunCase{"SizeAndRows",
                [](WorldRequest& r, RunSettings&) {
                    // Two settings give the same thing, and the problem names one of them: size
                    // here, density in the next case.
                    Give(r, SettingKey::Size, std::pair{40, 40});
                    Give(r, SettingKey::Rows, 40);
                },
                false, SettingKey::Size,
                "size and rows or cols both give the grid's size; give size, or rows and cols"},
        RunCase{"AgentsAndDensity",
                [](WorldRequest& r, RunSettings&) {
                    Give(r, SettingKey::Agents, 10);
                    // Digits and the number of decimals: {5, 1} is 0.5, and {1, 4} further down is
                    // 0.0001.
                    Give(r, SettingKey::Density, DecimalFraction{5, 1});
                },
                false,
                SettingKey::Density, "agents and density both give the agents; give one of them"},
        RunCase{"AStartMapAndTheRows",
                [](WorldRequest& r, RunSettings&) {
                    Give(r, SettingKey::Start, Map("m.txt"));
                    Give(r, SettingKey::Rows, 40);
                },
                false,
                SettingKey::Rows, FixedByTheMap},
        RunCase{"AStartMapAndTheShares",
                [](WorldRequest& r, RunSettings&) {
                    Give(r, SettingKey::Start, Map("m.txt"));
                    // Shares are indexed by group, with place 0 unused and zeros after the last
                    // group: this is 60/40, two groups.
                    Give(r, SettingKey::Shares, GroupShares{0, 60, 40, 0, 0});
                },
                false, SettingKey::Shares, FixedByTheMap},
        RunCase{"AStartMapAboveTheGroups",
                [](WorldRequest& r, RunSettings& s) {
                    Give(r, SettingKey::Start, Map("m.txt"));
                    // Fewer groups than the map holds; the message points at the cell. The next
                    // case has more groups than the map, where no single cell is to blame and the
                    // message gives the highest group instead.
                    s.GroupCount = 2;
                },
                true,
                SettingKey::Start, "line 3, column 3 holds group 3, above groups 2"},
        RunCase{"AStartMapBelowTheGroups",
                [](WorldRequest& r, RunSettings& s) {
                    Give(r, SettingKey::Start, Map(""));
                    s.GroupCount = 4;
                },
                true,
                SettingKey::Start, "the map's highest group is 3, not groups 4"},
        RunCase{"AStartMapWithinTwoRadii",
                [](WorldRequest& r, RunSettings&) {
                    Give(r, SettingKey::Start, Map("m.txt"));
                    // A radius of 2 needs 2 x 2 + 1 = 5 rows. The default search of 9 rings would
                    // not fit this map either, but the size is reported first.
                    Give(r, SettingKey::Radius, 2);
                },
                false,
                SettingKey::Start,
                "the map's 3 rows are outside 5 to 2048 (at least 2 x radius + 1, so that a field of radius 2 never wraps onto "
                "itself)"},
        RunCase{"SharesOfOtherGroups",
                [](WorldRequest& r, RunSettings&) {
                    // Three shares against the default of two groups, which counts as given here.
                    // Without that the shares would decide, as in PutsTheWorldIntoTheSettings.
                    Give(r, SettingKey::Shares, GroupShares{0, 60, 30, 10, 0});
                },
                true, SettingKey::Shares, "60/30/10 gives 3 groups and groups 2; give as many shares as groups, or leave out groups"},
        RunCase{"ASizeTooSmall",
                [](WorldRequest& r, RunSettings&) {
                    // One less than the 31 that the default radius needs. RowsTooFew gives the
                    // same number by another setting, and the problem follows the setting used.
                    Give(r, SettingKey::Size, std::pair{30, 30});
                },
                false, SettingKey::Size,
                "30 is outside 31 to 2048" + Wraps15},
        RunCase{"RowsTooFew", [](WorldRequest& r, RunSettings&) { Give(r, SettingKey::Rows, 30); }, false, SettingKey::Rows,
                "30 is outside 31 to 2048" + Wraps15},
        RunCase{"ADensityOfNoAgent",
                [](WorldRequest& r, RunSettings&) {
                    // The default grid has 3025 cells, and 0.0001 of them is 0.3 of an agent,
                    // which comes to none. One cell must stay empty, hence 3024 as the upper
                    // bound.
                    Give(r, SettingKey::Density, DecimalFraction{1, 4});
                },
                false,
                SettingKey::Density, "0.0001 gives 0 agents on 3025 cells; a run needs 1 to 3024"},
        RunCase{"NoAgents", [](WorldRequest& r, RunSettings&) { Give(r, SettingKey::Agents, 0); }, false, SettingKey::Agents,
                "0 is outside 1 to 3024 (the grid's cells less one, which must stay empty)"},
        RunCase{"TheSearchOfASmallWorld",
                [](WorldRequest& r, RunSettings&) {
                    Give(r, SettingKey::Size, std::pair{15, 15});
                    // A radius of 7 needs 15 rows and so just fits. The search is then the first
                    // thing that does not: its default of 9 rings is above (15 - 1) / 2 = 7, and
                    // it is named although the request never gave it.
                    Give(r, SettingKey::Radius, 7);
                },
                false, SettingKey::Search, "9 rings is outside 1 to 7 (at most (the smaller side - 1) / 2 and 30)"}),
    [](const auto& param) { return std::string(param.param.name); });

// The first half takes the groups from the shares, the second from the map; in both the number of
// groups was not given.
TEST(ApplyWorld, PutsTheWorldIntoTheSettings) {
    WorldRequest request;
    Give(request, SettingKey::Size, std::pair{40, 60});
    Give(request, SettingKey::Density, DecimalFraction{5, 1});
    Give(request, SettingKey::Shares, GroupShares{0, 50, 30, 20, 0});
    Give(request, SettingKey::Radius, 5);
    RunSettings settings;
    ASSERT_FALSE(ApplyWorld(request, false, settings));
    EXPECT_EQ(settings.GroupCount, 3);
    EXPECT_EQ(RowsOf(settings), 40);
    EXPECT_EQ(ColsOf(settings), 60);
    // 40 x 60 = 2400 cells, half of them filled.
    EXPECT_EQ(AgentsOf(settings), 1200);
    EXPECT_EQ(settings.World.Radius, 5);

    RunSettings mapped;
    WorldRequest start;
    Give(start, SettingKey::Start, Map("m.txt"));
    // The smallest map that passes: radius 1 needs 3 rows, which is what it has, and the search
    // may then be at most (3 - 1) / 2 = 1. With the defaults of 15 and 9 it would be refused.
    Give(start, SettingKey::Radius, 1);
    mapped.Search = SearchArea{1};
    ASSERT_FALSE(ApplyWorld(start, false, mapped));
    EXPECT_EQ(mapped.GroupCount, 3);
    EXPECT_EQ(mapped.World.Rows, 3);
    EXPECT_EQ(mapped.World.Cols, 4);
}

// One set of lists and the whole message expected, with the options spelled as on the command
// line.
struct SweepCase {
    const char* name;
    std::function<void(WorldListRequest&)> give;
    std::vector<uint8_t> groups;  ///< empty when not given
    std::string message;          ///< as vantiro-sweep says it; empty when the lists fit
};

class ApplyWorldListsTest : public ::testing::TestWithParam<SweepCase> {};

// The same wording function goes to ApplyWorldLists and to ProblemText, because a setting's name
// can stand inside the reason as well as in front of it.
TEST_P(ApplyWorldListsTest, WordsTheSettingsAsTheFrontEndDoes) {
    WorldListRequest request;
    GetParam().give(request);
    const std::vector<uint8_t>& groups = GetParam().groups;
    const auto option = [](SettingKey key) { return "--" + std::string(SettingName(key)); };
    // An empty list in the case becomes a null pointer, the way to say that no groups were given.
    const auto applied = ApplyWorldLists(request, groups.empty() ? nullptr : &groups, WorldUse::Sweep, option);
    // Null when the lists fit, as the result then holds WorldLists. The message two lines down
    // reads it only if the check fails.
    const auto* problem = std::get_if<SettingProblem>(&applied);
    if (GetParam().message.empty()) {
        EXPECT_FALSE(problem) << ProblemText(*problem, option);
        return;
    }
    ASSERT_TRUE(problem);
    EXPECT_EQ(ProblemText(*problem, option), GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ApplyWorldListsTest,
    ::testing::Values(
        SweepCase{"Nothing", [](WorldListRequest&) {}, {}, ""},
        SweepCase{"SizesAndRows",
                  [](WorldListRequest& r) {
                      Give(r, SettingKey::Size, {std::pair{40, 40}});
                      Give(r, SettingKey::Rows, {40});
                  },
                  {},
                  "--size and --rows or --cols both give the sizes; give --size, or --rows and --cols"},
        SweepCase{"AgentsAndDensities",
                  [](WorldListRequest& r) {
                      Give(r, SettingKey::Agents, {10});
                      Give(r, SettingKey::Density, {DecimalFraction{5, 1}});
                  },
                  {},
                  "--agents and --density both give the agents; give one of them"},
        SweepCase{"AStartMapAndTheCols",
                  [](WorldListRequest& r) {
                      // For lists, a flag says that there is a start map; the request needs no map
                      // to refuse the columns.
                      r.StartGiven = true;
                      Give(r, SettingKey::Cols, {40});
                  },
                  {},
                  "--cols: " + FixedByTheMap},
        SweepCase{"NoAgentsInTheFirstSize",
                  [](WorldListRequest& r) {
                      Give(r, SettingKey::Size, {std::pair{40, 40}, std::pair{50, 50}});
                      // The 10 fits and the 0 does not. The message adds the size it was tested
                      // with: 40 x 40 = 1600 cells, less one, is 1599, and a square size is
                      // written as one number.
                      Give(r, SettingKey::Agents, {10, 0});
                  },
                  {},
                  "--agents: 0 is outside 1 to 1599 (the grid's cells less one, which must stay empty) (with size 40)"},
        SweepCase{"SharesOfTwoNumbersOfGroups",
                  [](WorldListRequest& r) {
                      // Each list of shares is fine alone; together they would need two and three
                      // groups in one sweep. The message names the one that departs from the
                      // first.
                      Give(r, SettingKey::Shares, {GroupShares{0, 90, 10, 0, 0}, GroupShares{0, 70, 15, 15, 0}});
                  },
                  {},
                  "--shares: 70/15/15 gives 3 groups and 90/10 2; all of a sweep's shares give the same number of groups "
                  "(sweep each number apart)"},
        SweepCase{"SharesAndTwoGroupCounts",
                  [](WorldListRequest& r) {
                      // Shares for two groups cannot serve the 3 in the list, so the whole list of
                      // groups is refused. With 2 alone, as in the next case, they agree.
                      Give(r, SettingKey::Shares, {GroupShares{0, 60, 40, 0, 0}});
                  },
                  {2, 3},
                  "--shares: 60/40 gives 2 groups; --groups must then be 2 alone, or be left out"},
        SweepCase{"SharesOfTheGroupsGiven",
                  [](WorldListRequest& r) {
                      Give(r, SettingKey::Shares, {GroupShares{0, 60, 40, 0, 0}});
                  },
                  {2}, ""}),
    [](const auto& param) { return std::string(param.param.name); });

// Separate rows and columns become a single list of sizes, each row count paired with each column
// count.
TEST(ApplyWorldLists, CombinesEveryRowsWithEveryCols) {
    WorldListRequest request;
    Give(request, SettingKey::Rows, {40, 50});
    Give(request, SettingKey::Cols, {60});
    Give(request, SettingKey::Density, {DecimalFraction{5, 1}});
    Give(request, SettingKey::Shares, {GroupShares{0, 50, 30, 20, 0}});
    const auto applied = ApplyWorldLists(request, nullptr, WorldUse::Sweep, [](SettingKey) { return std::string(); });
    // Refers into `applied`, which must stay alive. std::get throws if there was a problem, so the
    // test fails there rather than reading a missing list.
    const WorldLists& lists = std::get<WorldLists>(applied);
    EXPECT_EQ(lists.Of(SettingKey::Size), (std::vector<SettingValue>{std::pair{40, 60}, std::pair{50, 60}}));
    // Density was given, so the list of agents stays empty rather than taking a default that would
    // compete with it.
    EXPECT_EQ(lists.Of(SettingKey::Agents), std::vector<SettingValue>{});
    EXPECT_EQ(lists.Of(SettingKey::Density), (std::vector<SettingValue>{DecimalFraction{5, 1}}));
    // Taken from the three shares, as no groups were given.
    EXPECT_EQ(lists.Groups, std::optional<uint8_t>(3));
    // A setting that was not given becomes a list of one, its default.
    EXPECT_EQ(lists.Of(SettingKey::Radius), std::vector<SettingValue>{WorldSettings{}.Radius});
}

// The same lists as SharesAndTwoGroupCounts, worded without the dashes: the names in the message
// come from the function passed in, both in front and in the middle of the sentence.
TEST(ApplyWorldLists, ABareWordingNamesTheKeywords) {
    WorldListRequest request;
    Give(request, SettingKey::Shares, {GroupShares{0, 60, 40, 0, 0}});
    const std::vector<uint8_t> groups{2, 3};
    const auto keyword = [](SettingKey key) { return std::string(SettingName(key)); };
    const auto applied = ApplyWorldLists(request, &groups, WorldUse::Sweep, keyword);
    EXPECT_EQ(ProblemText(std::get<SettingProblem>(applied), keyword),
              "shares: 60/40 gives 2 groups; groups must then be 2 alone, or be left out");
}

}  // namespace
}  // namespace vantiro
