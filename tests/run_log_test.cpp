/*
 * Pins the exact text of a run's log: the line for one round, and the closing lines with the
 * distance matrix. The matrix has one row and column more than there are groups, takes its decimal
 * mark from the caller, and has its lines cut at a fixed length.
 */
#include <gtest/gtest.h>

#include "run_log.h"
#include "test_worlds.h"

namespace vantiro {
namespace {

TEST(LogRoundText, WritesRoundMovesAndTwoSpaces) {
    EXPECT_EQ(LogRoundText(1, 0), "#1 : 0  ");
    EXPECT_EQ(LogRoundText(12, 87), "#12 : 87  ");
    EXPECT_EQ(LogRoundText(500, 2500), "#500 : 2500  ");
    EXPECT_EQ(LogRoundText(2147483647, 2500), "#2147483647 : 2500  ");
}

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
    // The entry 1.25 lies exactly halfway, so one decimal gives the even digit, 1.2.
    EXPECT_EQ(lines[2], " 1.0 0.0 123456789012345.0 1.2 2.0");
    // 1e40 has 41 digits before the decimal mark, which takes the line to at least 52 characters.
    world->SocialDistance[1][2] = 1e40;
    EXPECT_EQ(FinalReportLines(*world, ".")[2].size(), LogLineLength);
}

}  // namespace
}  // namespace vantiro
