/*
 * Pins the exact text of the run log: the line written after a round, and the closing report with
 * its matrix of social distances. Worlds come from testing::FilledWorld, and some tests overwrite
 * single SocialDistance entries before asking for the report. Expected lines are spelled out in
 * full, so spacing, the decimal separator passed in, rounding and the cut at LogLineLength are
 * checked together.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <utility>

#include "model/run_log.h"
#include "tests/support/test_worlds.h"

namespace vantiro {
namespace {

TEST(LogRoundText, WritesRoundMovesAndTwoSpaces) {
    EXPECT_EQ(LogRoundText(1, 0), "#1 : 0  ");
    EXPECT_EQ(LogRoundText(12, 87), "#12 : 87  ");
    EXPECT_EQ(LogRoundText(500, 2500), "#500 : 2500  ");
    EXPECT_EQ(LogRoundText(2147483647, 2500), "#2147483647 : 2500  ");
}

// Row and column 0 are printed too, so two groups give 3 x 3 numbers and four give 5 x 5. In the
// second world row 2 starts 1,0 4,0 while row 1 holds 2,0 in column 2, so swapping rows and
// columns would fail.
TEST(FinalReportLines, PrintTheMatrixBlockOfTheGroupsInForce) {
    auto two = testing::FilledWorld(1, 2);
    EXPECT_EQ(FinalReportLines(*two, "."),
              (std::vector<std::string>{"Normal End of Job", " 0.0 1.0 1.0", " 1.0 0.0 2.0", " 1.0 2.0 0.0"}));

    auto four = testing::FilledWorld(1, 4, true);
    EXPECT_EQ(FinalReportLines(*four, ","),
              (std::vector<std::string>{"Normal End of Job", " 0,0 1,0 1,0 1,0 1,0", " 1,0 0,0 2,0 2,0 2,0",
                                        " 1,0 4,0 0,0 2,0 2,0", " 1,0 4,0 2,0 0,0 2,0",
                                        " 1,0 4,0 2,0 2,0 0,0"}));
}

TEST(FinalReportLines, CutEveryLineAtFiftyCharacters) {
    auto world = testing::FilledWorld(1, 4);
    world->SocialDistance[1][2] = 123456789012345.0;
    world->SocialDistance[1][3] = 1.25;
    const auto lines = FinalReportLines(*world, ".");
    // Element 0 is the heading and element 1 is matrix row 0, so element 2 is row 1. 1.25 is exact
    // in binary, and the tie rounds to the even digit, giving 1.2.
    EXPECT_EQ(lines[2], " 1.0 0.0 123456789012345.0 1.2 2.0");
    world->SocialDistance[1][2] = 1e40;
    EXPECT_EQ(FinalReportLines(*world, ".")[2].size(), LogLineLength);
}

// (a social distance, the text the final report writes for it, as printf's "%.1f" does).
class ExtremeDistances : public ::testing::TestWithParam<std::pair<double, std::string>> {};

TEST_P(ExtremeDistances, AreWrittenWholeAndCutWithTheLine) {
    const auto& [value, text] = GetParam();
    auto world = testing::FilledWorld(1, 2);
    world->SocialDistance[1][2] = value;
    const std::string line = FinalReportLines(*world, ",")[2];
    // The prefix takes 9 characters, so a line of 50 leaves 41 for the value; the longest expected
    // texts have 51 and are cut here in the same way as the report.
    std::string expected = " 1,0 0,0 " + text;
    if (expected.size() > LogLineLength) expected.resize(LogLineLength);
    EXPECT_EQ(line, expected);
}

// 0.35 is stored slightly below its decimal value and so gives 0,3, and -2.05 likewise gives -2,0.
// Negative values that round to zero keep their sign, and infinities and NaNs carry no separator.
INSTANTIATE_TEST_SUITE_P(
    Doubles, ExtremeDistances,
    ::testing::Values(
        std::pair{std::numeric_limits<double>::max(), std::string("179769313486231570814527423731704356798070567525844")},
        std::pair{-std::numeric_limits<double>::max(), std::string("-17976931348623157081452742373170435679807056752584")},
        std::pair{1e308, std::string("100000000000000001097906362944045541740492309677311")},
        std::pair{1e22, std::string("10000000000000000000000,0")},
        std::pair{std::numeric_limits<double>::denorm_min(), std::string("0,0")},
        std::pair{-std::numeric_limits<double>::denorm_min(), std::string("-0,0")},
        std::pair{std::numeric_limits<double>::min(), std::string("0,0")}, std::pair{-0.0, std::string("-0,0")},
        std::pair{0.25, std::string("0,2")}, std::pair{0.35, std::string("0,3")}, std::pair{-2.05, std::string("-2,0")},
        std::pair{std::numeric_limits<double>::infinity(), std::string("inf")},
        std::pair{-std::numeric_limits<double>::infinity(), std::string("-inf")},
        std::pair{std::numeric_limits<double>::quiet_NaN(), std::string("nan")},
        std::pair{-std::numeric_limits<double>::quiet_NaN(), std::string("-nan")}));

}  // namespace
}  // namespace vantiro
