// Each setting's labels and captions against the quantities the model must get from them:
// a shifted or mis-paired entry of a choice table fails here. Labels go through the command
// line as users type them; captions through the table the window's items are made from.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/support/command_line.h"
#include "model/impact_field.h"
#include "cli/run_command.h"
#include "model/run_setup.h"
#include "model/setting_choices.h"

namespace vantiro {
namespace {

/// The settings that `--option label` gives on the command line.
RunSettings FromCommandLine(const std::string& option, const std::string& label) {
    // The entry point below fills this through its reference capture, so the settings can be read
    // after the command has run in this process.
    RunRequest request;
    // RunInProcess wants a status from its entry point. ParseRunRequest gives one only in some
    // cases, and an empty result counts as 0 here.
    const auto entry = [&request](int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
        return ParseRunRequest(argc, argv, out, err, request).value_or(0);
    };
    const testing::CommandResult result = testing::RunInProcess(entry, "vantiro-run", {option, label});
    // The check does not stop the test: on a refused label the failure shows the command's error
    // output and the caller still gets the settings as they stand.
    EXPECT_EQ(result.Status, 0) << option << " " << label << ": " << result.Err;
    return request.Settings;
}

/// The value of the item the window captions `caption`.
template <typename T, std::size_t N>
std::optional<T> ValueOfCaption(const std::array<Choice<T>, N>& table, std::string_view caption) {
    // Captions are compared whole and in their case, and the first match wins; without one the
    // result is nullopt.
    for (const Choice<T>& choice : table) {
        if (choice.Caption == caption) return choice.Value;
    }
    return std::nullopt;
}

TEST(SettingVocabulary, ShapesGiveTheirShapedValues) {
    struct Row {
        const char* label;
        const char* caption;
        double atOne, atFour;  // the shaped matrix entries 1 (empty cell) and 4 (discriminated)
    };
    // The powers follow 2 * (d / 2)^p, which leaves 2 unchanged: d^2 turns 1 into 2 * 0.25 = 0.5
    // and 4 into 2 * 4 = 8, and d^1/2 turns 4 into 2 * 1.414 = 2.828. RU gives 4/3 for both
    // entries.
    const std::vector<Row> rows{{"d^2", "d^2", 0.5, 8},
                                {"d", "d", 1, 4},
                                {"d^1/2", "d^1/2", 1.4142135623730951, 2.8284271247461903},
                                {"d^1/4", "d^1/4", 1.681792830507429, 2.378414230005442},
                                {"RU", "R U", 1.3333333333333333, 1.3333333333333333}};
    // A choice added to the table without a row here fails at once; the other tests of choices
    // begin with the same check.
    ASSERT_EQ(rows.size(), ShapeChoices.size());
    for (const Row& row : rows) {
        const ImpactShape labelled = FromCommandLine("--shape", row.label).Shape;
        const ImpactShape captioned = *ValueOfCaption(ShapeChoices, row.caption);
        // Label and caption are looked up separately and must lead to the same shape, even where
        // they differ, as RU and "R U" do.
        for (const ImpactShape shape : {labelled, captioned}) {
            // Compared exactly, not within a tolerance, so a change in how ApplyShape rounds its
            // result also fails.
            EXPECT_EQ(ApplyShape(1.0, shape), row.atOne) << row.label;
            EXPECT_EQ(ApplyShape(4.0, shape), row.atFour) << row.label;
        }
    }
}

TEST(SettingVocabulary, DecaysGiveTheirDivisorsAtDistanceTwo) {
    struct Row {
        const char* label;
        const char* caption;
        double divisor;
    };
    // At distance 2 a numbered decay divides by 2 to that power, so 3 gives 8 and 4 gives 16. Both
    // nb and 0 divide by 1.
    const std::vector<Row> rows{{"nb", "nb", 1}, {"0", "0", 1}, {"1", "1", 2}, {"2", "2", 4}, {"3", "3", 8}, {"4", "4", 16}};
    ASSERT_EQ(rows.size(), DecayChoices.size());
    for (const Row& row : rows) {
        EXPECT_EQ(DecayDivisor(2, FromCommandLine("--decay", row.label).DecayOption), row.divisor) << row.label;
        EXPECT_EQ(DecayDivisor(2, *ValueOfCaption(DecayChoices, row.caption)), row.divisor) << row.caption;
    }
}

TEST(SettingVocabulary, SearchAreasGiveTheirRings) {
    struct Row {
        const char* label;
        const char* caption;
        int32_t rings;  // 0 for the whole grid
    };
    const std::vector<Row> rows{{"3", "3", 3}, {"6", "6", 6}, {"9", "9", 9}, {"global", "Global", 0}};
    ASSERT_EQ(rows.size(), SearchChoices.size());
    for (const Row& row : rows) {
        RunSettings captioned;
        captioned.Search = *ValueOfCaption(SearchChoices, row.caption);
        // The settings from the label and those from the caption go through the same checks, so
        // both have to give the same area.
        for (const RunSettings& settings : {FromCommandLine("--search", row.label), captioned}) {
            EXPECT_EQ(settings.Search.Rings, row.rings) << row.label;
            EXPECT_EQ(settings.Search.Global(), row.rings == 0) << row.label;
            // The text given back is the command line's label, also for an area chosen by caption:
            // "global", not "Global".
            EXPECT_EQ(SearchLabel(settings.Search), row.label);
        }
    }
    // The command line takes any number of rings the world allows, not only the window's.
    EXPECT_EQ(FromCommandLine("--search", "14").Search.Rings, 14);
}

TEST(SettingVocabulary, GroupChoicesGiveTheirCounts) {
    // Label and caption are the same text here, so one string serves both lookups.
    const std::vector<std::pair<const char*, int>> rows{{"2", 2}, {"3", 3}, {"4", 4}};
    ASSERT_EQ(rows.size(), GroupChoices.size());
    for (const auto& [label, count] : rows) {
        EXPECT_EQ(FromCommandLine("--groups", label).GroupCount, count);
        EXPECT_EQ(*ValueOfCaption(GroupChoices, label), count);
    }
}

TEST(SettingVocabulary, DiscriminationChoicesGiveTheirMatrixEntries) {
    struct Row {
        const char* label;
        const char* caption;
        double minorityToMajority;  // SocialDistance[2][1]
    };
    const std::vector<Row> rows{{"none", "None", 2.0}, {"exists", "Exists", 4.0}};
    ASSERT_EQ(rows.size(), DiscriminationChoices.size());
    for (const Row& row : rows) {
        for (const bool discrimination :
             {FromCommandLine("--discrimination", row.label).MinorityDiscrimination,
              *ValueOfCaption(DiscriminationChoices, row.caption)}) {
            // A new world for each value, so that no entry filled for the one before can pass a
            // check.
            WorldState world;
            // Three groups, so that there are two minorities, 2 and 3, to check against the
            // majority, group 1.
            FillSocialDistance(world, 3, discrimination);
            EXPECT_EQ(world.SocialDistance[2][1], row.minorityToMajority) << row.label;
            EXPECT_EQ(world.SocialDistance[3][1], row.minorityToMajority) << row.label;
            // Discrimination goes one way: the entry from the majority to a minority stays 2 while
            // those from the minorities rise to 4.
            EXPECT_EQ(world.SocialDistance[1][2], 2.0) << row.label;
        }
    }
}

TEST(SettingVocabulary, TheWindowsRoundItemsGiveTheirLimits) {
    // The caption of a round item is its number in digits, so each limit gives the caption and the
    // option's text as well as the value expected.
    const std::vector<int32_t> limits{50, 100, 150, 500};
    ASSERT_EQ(limits.size(), RoundChoices.size());
    for (const int32_t limit : limits) {
        EXPECT_EQ(*ValueOfCaption(RoundChoices, std::to_string(limit)), limit);
        EXPECT_EQ(FromCommandLine("--rounds", std::to_string(limit)).RoundLimit, limit);
    }
}

TEST(SettingVocabulary, NoOptionsMeansTheDefaults) {
    RunRequest request;
    const auto entry = [&request](int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
        return ParseRunRequest(argc, argv, out, err, request).value_or(0);
    };
    EXPECT_EQ(testing::RunInProcess(entry, "vantiro-run", {}).Status, 0);
    // The request must come out equal to a default RunSettings, so parsing without options may not
    // change a setting.
    EXPECT_TRUE(request.Settings == RunSettings{});
    // The seed is no part of the settings and stays unset when none is given; the parser does not
    // fill one in.
    EXPECT_FALSE(request.Seed);
}

}  // namespace
}  // namespace vantiro
