// What a round leaves behind, as every table of metrics holds it: the fields in their order,
// the rows written in the C locale with every digit a double needs, and a row for the prepared
// start and for every round of a run.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "model/round_measures.h"
#include "model/run_driver.h"
#include "tests/support/started_run.h"

namespace vantiro {
namespace {

// The columns for groups 1 to 4 are in the header whatever the run's group count; MeasuresOnly
// drops the round, the moves and the counts.
TEST(MeasuresHeader, NamesEveryFieldOrTheMeasuresAloneInColumnOrder) {
    EXPECT_EQ(MeasuresHeader(), "round,moves,count_1,count_2,count_3,count_4,similar,dissimilarity,information,"
                               "isolation_1,isolation_2,isolation_3,isolation_4");
    EXPECT_EQ(MeasuresHeader(MeasureFields::MeasuresOnly),
              "similar,dissimilarity,information,isolation_1,isolation_2,isolation_3,isolation_4");
}

/// A round's metrics with a value of its own in every field, also in those of groups above the
/// run's.
RoundMeasures EveryFieldSet(uint8_t groupCount) {
    RoundMeasures metrics;
    metrics.Round = 4;
    metrics.Moves = 17;
    // The one field that varies between cases: counts and isolations of all four groups stay set,
    // so a row can leave them empty only by looking at the group count.
    metrics.GroupCount = groupCount;
    metrics.Counts = {0, 1200, 1000, 300, 200};
    metrics.Measures.Similar = 0.5;
    metrics.Measures.Dissimilarity = 0.25;
    metrics.Measures.Information = 0.125;
    metrics.Measures.Isolation = {0, 0.75, 0.5, 0.25, 0.1};
    return metrics;
}

struct RowCase {
    uint8_t groups;
    MeasureFields fields;
    std::string row;
};

// GoogleTest finds this by argument type to print the case. The int conversion is needed because a
// uint8_t would be streamed as a character.
void PrintTo(const RowCase& c, std::ostream* os) { *os << int{c.groups} << " groups: " << c.row; }

class MeasuresRows : public ::testing::TestWithParam<RowCase> {};

// A group the run lacks keeps its commas and loses its value: with two groups the isolations end
// in 0.75,0.5,, so that the columns stay under their headers.
TEST_P(MeasuresRows, LeaveTheFieldsOfGroupsAboveTheRunsEmpty) {
    EXPECT_EQ(MeasuresRow(EveryFieldSet(GetParam().groups), GetParam().fields), GetParam().row);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MeasuresRows,
    ::testing::Values(RowCase{2, MeasureFields::All, "4,17,1200,1000,,,0.5,0.25,0.125,0.75,0.5,,"},
                      RowCase{3, MeasureFields::All, "4,17,1200,1000,300,,0.5,0.25,0.125,0.75,0.5,0.25,"},
                      RowCase{4, MeasureFields::All, "4,17,1200,1000,300,200,0.5,0.25,0.125,0.75,0.5,0.25,0.10000000000000001"},
                      RowCase{2, MeasureFields::MeasuresOnly, "0.5,0.25,0.125,0.75,0.5,,"},
                      RowCase{4, MeasureFields::MeasuresOnly, "0.5,0.25,0.125,0.75,0.5,0.25,0.10000000000000001"}),
    [](const auto& test) {
        // Gives names such as 2GroupsAll and 2GroupsMeasures; GoogleTest requires them to be
        // unique within the suite, so a second case with the same groups and fields would need
        // another part.
        return std::to_string(test.param.groups) + (test.param.fields == MeasureFields::All ? "GroupsAll" : "GroupsMeasures");
    });

struct RealCase {
    double value;
    const char* text;
};

void PrintTo(const RealCase& c, std::ostream* os) { *os << c.text; }

class RealTexts : public ::testing::TestWithParam<RealCase> {};

// The text must read back as the very same double. 0.1 takes 17 significant digits,
// 0.10000000000000001, while 0.5 is exact and gets no trailing zeros.
TEST_P(RealTexts, HoldEveryDigitThatTellsTheDoubleApartAndNoMore) {
    EXPECT_EQ(RealText(GetParam().value), GetParam().text);
    EXPECT_EQ(std::stod(GetParam().text), GetParam().value);
}

INSTANTIATE_TEST_SUITE_P(Cases, RealTexts,
                         ::testing::Values(RealCase{0.0, "0"}, RealCase{1.0, "1"}, RealCase{0.5, "0.5"}, RealCase{2500.0, "2500"},
                                           RealCase{0.1, "0.10000000000000001"}, RealCase{1.0 / 3, "0.33333333333333331"},
                                           RealCase{1e-7, "9.9999999999999995e-08"}, RealCase{1e21, "1e+21"},
                                           RealCase{-0.25, "-0.25"}));

TEST(MeasuresOf, TakesTheRoundItsMovesTheGroupsAndTheirCountsAndTheMeasures) {
    RunSettings settings;
    settings.GroupCount = 3;
    // Started, so that the groups are counted.
    const testing::StartedRun started(settings, 5);
    const WorldState& world = started.world;
    const RoundMeasures metrics = MeasuresOf(world, 6, 41);
    EXPECT_EQ(metrics.Round, 6);
    EXPECT_EQ(metrics.Moves, 41);
    EXPECT_EQ(metrics.GroupCount, 3);
    // Runs to MaxGroups, so the entries of groups the run lacks are compared as well.
    for (int g = 1; g <= MaxGroups; ++g) EXPECT_EQ(metrics.Counts[g], world.GroupCounts[g]) << g;
    EXPECT_EQ(metrics.Counts[1] + metrics.Counts[2] + metrics.Counts[3], 2500);
    // Computed again from the same unchanged world, so the doubles are compared for exact
    // equality.
    const SegregationMeasures measures = MeasureSegregation(world);
    EXPECT_EQ(metrics.Measures.Similar, measures.Similar);
    EXPECT_EQ(metrics.Measures.Dissimilarity, measures.Dissimilarity);
    EXPECT_EQ(metrics.Measures.Information, measures.Information);
    EXPECT_EQ(metrics.Measures.Isolation, measures.Isolation);
}

TEST(MeasuresRecorder, HandsOnThePreparedStartAndEveryRoundWithTheLogsMoves) {
    struct LoggedMoves : RunDisplay {
        // Starting with a 0 lines the index up with the round: moves[1] is what the log got for
        // round 1.
        std::vector<int32_t> moves{0};  // the prepared start moves no one
        void LogRound(int32_t, int32_t roundMoves) override { moves.push_back(roundMoves); }
    } display;
    std::vector<RoundMeasures> rows;
    MeasuresRecorder recorder([&rows](const RoundMeasures& metrics) { rows.push_back(metrics); });
    RunSettings settings;
    settings.RoundLimit = 4;
    settings.Search = SearchArea{3};
    WorldState world;
    MersenneSource random(3);
    // The driver gets the recorder by pointer and rows reach it during the run, so the recorder
    // and the vector it fills must outlive the playing.
    RunDriver run(settings, world, random, display, ChoiceMethod::Fast, &recorder);
    run.Start();
    ASSERT_EQ(rows.size(), 1u);
    while (!run.Finished()) run.PlayRound();
    // A limit of 4 rounds gives 5 rows, the prepared start being row 0.
    ASSERT_EQ(rows.size(), 5u);
    for (std::size_t round = 0; round < rows.size(); ++round) {
        EXPECT_EQ(rows[round].Round, static_cast<int32_t>(round));
        EXPECT_EQ(rows[round].Moves, display.moves[round]) << round;
    }
    // The last row is the world as the run left it.
    const RoundMeasures last = MeasuresOf(world, 4, display.moves.back());
    // Row texts hold enough digits to tell doubles apart, so equal texts mean equal metrics for
    // the groups of the run.
    EXPECT_EQ(MeasuresRow(rows.back()), MeasuresRow(last));
}

}  // namespace
}  // namespace vantiro
