// The table of settings: its rows in the order of their keys, each value read from text and
// written back the same, and the defaults that depend on other settings.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "model/setting_table.h"

namespace vantiro {
namespace {

// Row i must hold the key whose number is i, and name and key must lead to each other. The size
// check is an ASSERT because the loop indexes the table up to SettingCount and would run past the
// end of a shorter one.
TEST(SettingTable, HoldsEveryKeyInItsOrderUnderOneName) {
    ASSERT_EQ(SettingTable().size(), SettingCount);
    std::set<std::string_view> names;
    for (std::size_t i = 0; i < SettingCount; ++i) {
        const SettingDescription& setting = SettingTable()[i];
        EXPECT_EQ(static_cast<std::size_t>(setting.Key), i);
        // insert gives false in second when the name is already in the set, so a name used twice
        // fails at its second row.
        EXPECT_TRUE(names.insert(setting.Name).second) << setting.Name;
        EXPECT_EQ(SettingNamed(setting.Name), setting.Key);
        EXPECT_EQ(SettingName(setting.Key), setting.Name);
        EXPECT_FALSE(setting.Caption.empty()) << setting.Name;
        EXPECT_FALSE(setting.Range.empty()) << setting.Name;
    }
    // A name has to match whole and in its case: one character too many or a capital letter finds
    // no setting.
    EXPECT_FALSE(SettingNamed("size="));
    EXPECT_FALSE(SettingNamed("Groups"));
}

TEST(SettingTable, TheWorldsSettingsComeAfterTheRunsRules) {
    bool world = false;
    for (const SettingDescription& setting : SettingTable()) {
        // Compared before world is updated, so the first world setting passes; from then on world
        // stays true and a later row that is not the world's fails.
        EXPECT_TRUE(setting.World || !world) << setting.Name << " comes after a world setting";
        world = world || setting.World;
    }
    // These fix the flag on both sides, since a table with World set everywhere or nowhere would
    // pass the loop above.
    EXPECT_TRUE(Describe(SettingKey::Size).World);
    EXPECT_FALSE(Describe(SettingKey::Shape).World);
    EXPECT_FALSE(Describe(SettingKey::Start).Swept);
}

TEST(SettingTable, EveryKeywordHasItsHelpButTheSizes) {
    // The comparison below fails both ways: when a setting other than the size lacks its help, and
    // when the size has one.
    for (const SettingDescription& setting : SettingTable()) {
        // The size is no keyword: a run takes it as rows and cols.
        EXPECT_EQ(setting.KeywordHelp.empty(), setting.Key == SettingKey::Size) << setting.Name;
    }
}

// A whole number's bounds are what its reader takes, and hold its default: Python's keywords
// take an int between them without reading its text.
TEST(SettingTable, AWholeNumbersBoundsAreWhatItsReaderTakes) {
    std::size_t bounded = 0;
    for (const SettingDescription& setting : SettingTable()) {
        // Most is 0 for a setting without whole-number bounds. The rows that pass are counted, so
        // a setting that loses its bounds fails at the count below instead of being skipped
        // unseen.
        if (setting.Most == 0) continue;
        ++bounded;
        std::string error;
        // Both ends belong to the range and the number after Most does not: the radius takes 30
        // and refuses 31.
        EXPECT_TRUE(setting.Read(std::to_string(setting.Least), error)) << setting.Name << ": " << error;
        EXPECT_TRUE(setting.Read(std::to_string(setting.Most), error)) << setting.Name << ": " << error;
        EXPECT_FALSE(setting.Read(std::to_string(setting.Most + 1), error)) << setting.Name;
        const auto initial = setting.Default(RunSettings{});
        // The default has to exist and hold an int32_t before the lines below take it out:
        // std::get throws on another alternative.
        ASSERT_TRUE(initial && std::holds_alternative<int32_t>(*initial)) << setting.Name;
        EXPECT_GE(std::get<int32_t>(*initial), setting.Least) << setting.Name;
        EXPECT_LE(std::get<int32_t>(*initial), setting.Most) << setting.Name;
    }
    EXPECT_EQ(bounded, 4U);  // the rounds, the rows, the cols and the radius
}

struct TextCase {
    SettingKey key;
    const char* text;
    const char* written;  // as Write gives it back; nullptr when the text is refused
};

class SettingTexts : public ::testing::TestWithParam<TextCase> {};

TEST_P(SettingTexts, ReadsAndWritesBack) {
    const SettingDescription& setting = Describe(GetParam().key);
    std::string error;
    const auto value = setting.Read(GetParam().text, error);
    // A refusal has to come with a message as well as without a value.
    if (GetParam().written == nullptr) {
        EXPECT_FALSE(value) << GetParam().text;
        EXPECT_NE(error, "");
        return;
    }
    ASSERT_TRUE(value) << error;
    // Write gives one form per value, which need not be the text that was read: "010" comes back
    // as "10", "40x40" as "40" and "0.80" as "0.8".
    EXPECT_EQ(setting.Write(*value), GetParam().written);
}

// Many refused texts sit just past a limit: 2147483648 is one more than an int32_t holds, 2049 one
// more than the longest side, 31 one more than the widest radius. "Exists" and "R U" are captions
// of the window, not labels.
INSTANTIATE_TEST_SUITE_P(
    Cases, SettingTexts,
    ::testing::Values(TextCase{SettingKey::Groups, "3", "3"}, TextCase{SettingKey::Groups, "5", nullptr},
                      TextCase{SettingKey::Discrimination, "exists", "exists"},
                      TextCase{SettingKey::Discrimination, "Exists", nullptr}, TextCase{SettingKey::Rounds, "010", "10"},
                      TextCase{SettingKey::Rounds, "0", nullptr}, TextCase{SettingKey::Rounds, "2147483648", nullptr},
                      TextCase{SettingKey::Search, "global", "global"}, TextCase{SettingKey::Search, "31", nullptr},
                      TextCase{SettingKey::Decay, "nb", "nb"}, TextCase{SettingKey::Shape, "d^1/2", "d^1/2"},
                      TextCase{SettingKey::Shape, "R U", nullptr}, TextCase{SettingKey::Size, "40x60", "40x60"},
                      TextCase{SettingKey::Size, "40x40", "40"}, TextCase{SettingKey::Size, "2", nullptr},
                      TextCase{SettingKey::Rows, "3", "3"}, TextCase{SettingKey::Cols, "2049", nullptr},
                      TextCase{SettingKey::Agents, "7", "7"}, TextCase{SettingKey::Density, "0.80", "0.8"},
                      TextCase{SettingKey::Density, "1.0", nullptr}, TextCase{SettingKey::Shares, "60/30/10", "60/30/10"},
                      TextCase{SettingKey::Shares, "60/30", nullptr}, TextCase{SettingKey::Radius, "30", "30"},
                      TextCase{SettingKey::Radius, "31", nullptr}));

TEST(SettingTable, DefaultsFollowTheSettingsTheyDependOn) {
    RunSettings settings;
    for (const SettingDescription& setting : SettingTable()) EXPECT_TRUE(AtDefault(setting.Key, settings)) << setting.Name;
    // Only the rows change, so the size is now 40 x 55 and the defaults that follow from it have
    // to move along.
    settings.World.Rows = 40;
    // The default agents are those of the size: 0 (the default) stays at it, the count of 55 x 55 does not.
    EXPECT_TRUE(AtDefault(SettingKey::Agents, settings));
    settings.World.Agents = DefaultAgents(55, 55);
    EXPECT_FALSE(AtDefault(SettingKey::Agents, settings));
    settings.World.Agents = DefaultAgents(40, 55);
    EXPECT_TRUE(AtDefault(SettingKey::Agents, settings));
    EXPECT_FALSE(AtDefault(SettingKey::Size, settings));
    EXPECT_EQ(SettingText(SettingKey::Size, settings), "40x55");
    // The default shares are those of the groups.
    settings.GroupCount = 3;
    settings.World.Shares = DefaultShares(3);
    EXPECT_TRUE(AtDefault(SettingKey::Shares, settings));
    // The array is indexed by group number: entry 0 belongs to no group, and entry 4 is left out
    // of the text because there are three groups.
    settings.World.Shares = {0, 60, 20, 20, 0};
    EXPECT_FALSE(AtDefault(SettingKey::Shares, settings));
    EXPECT_EQ(SettingText(SettingKey::Shares, settings), "60/20/20");
}

TEST(SettingTable, PutSetsWhatTheValueFixes) {
    RunSettings settings;
    std::string error;
    // Three shares also set the number of groups to 3. The result of Read is dereferenced at once,
    // so each text in this test must be one its reader takes.
    Describe(SettingKey::Shares).Put(*Describe(SettingKey::Shares).Read("50/30/20", error), settings);
    EXPECT_EQ(settings.GroupCount, 3);
    Describe(SettingKey::Size).Put(*Describe(SettingKey::Size).Read("10x20", error), settings);
    EXPECT_EQ(RowsOf(settings), 10);
    EXPECT_EQ(ColsOf(settings), 20);
    // A density becomes agents through the size put just before: 0.25 of 10 x 20 = 200 cells is 50
    // agents.
    Describe(SettingKey::Density).Put(*Describe(SettingKey::Density).Read("0.25", error), settings);
    EXPECT_EQ(AgentsOf(settings), 50);
}

}  // namespace
}  // namespace vantiro
