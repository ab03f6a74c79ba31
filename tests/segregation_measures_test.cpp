#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "tests/support/default_world.h"
#include "model/segregation_measures.h"
#include "model/world_state.h"

namespace vantiro {
namespace {

// Sums over 121 blocks gather a few ulps of rounding; 1e-12 is far below any real difference.

std::unique_ptr<WorldState> Grid(const std::function<int32_t(int32_t row, int32_t col)>& groupAt,
                                 int32_t rows = GridSize, int32_t cols = GridSize) {
    auto world = std::make_unique<WorldState>(rows, cols, 1);
    for (int32_t row = 1; row <= rows; ++row) {
        for (int32_t col = 1; col <= cols; ++col) {
            const int32_t group = groupAt(row, col);
            world->CellGrid[row][col] = {group == 0 ? 0 : 1, group};
        }
    }
    return world;
}

/// The measures of two groups that never share a block: as segregated as they can be.
void ExpectBlocksPure(const SegregationMeasures& m) {
    EXPECT_NEAR(m.Dissimilarity, 1.0, 1e-12);
    EXPECT_NEAR(m.Information, 1.0, 1e-12);
    EXPECT_NEAR(m.Isolation[1], 1.0, 1e-12);
    EXPECT_NEAR(m.Isolation[2], 1.0, 1e-12);
}

TEST(MeasureSegregation, OneGroupAloneIsItsOwnWorld) {
    // Group 1 on every other row; the empty rows leave half of each block empty.
    const auto world = Grid([](int32_t row, int32_t) { return row % 2; });
    const SegregationMeasures m = MeasureSegregation(*world);
    EXPECT_NEAR(m.Similar, 1.0, 1e-12);
    EXPECT_EQ(m.Dissimilarity, 0.0);
    EXPECT_EQ(m.Information, 0.0);
    EXPECT_NEAR(m.Isolation[1], 1.0, 1e-12);
    EXPECT_EQ(m.Isolation[2], 0.0);
}

TEST(MeasureSegregation, BandsOfWholeBlocksAreFullySegregated) {
    // Rows 1-30 group 1, rows 31-55 group 2: every block is pure. Only the agents of rows 30,
    // 31, 55 and 1 (the grid wraps) have 3 neighbours of the other group each.
    const auto world = Grid([](int32_t row, int32_t) { return row <= 30 ? 1 : 2; });
    const SegregationMeasures m = MeasureSegregation(*world);
    EXPECT_NEAR(m.Similar, (24200.0 - 4 * 55 * 3) / 24200.0, 1e-12);
    ExpectBlocksPure(m);
}

TEST(MeasureSegregation, BlocksMixedLikeTheWholeShowNoSegregation) {
    // In every run of 5 columns, 3 of group 1 and 2 of group 2: each block holds 15 and 10,
    // the grid's own shares of 0.6 and 0.4. Of each agent's 8 neighbours, the 2 in its column
    // are of its group and 3, 6 or 0 of the 6 beside it, per 5 columns 28 of 40.
    const auto world = Grid([](int32_t, int32_t col) { return (col - 1) % 5 < 3 ? 1 : 2; });
    const SegregationMeasures m = MeasureSegregation(*world);
    EXPECT_NEAR(m.Similar, 0.7, 1e-12);
    EXPECT_NEAR(m.Dissimilarity, 0.0, 1e-15);
    EXPECT_NEAR(m.Information, 0.0, 1e-15);
    EXPECT_NEAR(m.Isolation[1], 0.6, 1e-12);
    EXPECT_NEAR(m.Isolation[2], 0.4, 1e-12);
    EXPECT_EQ(m.Isolation[3], 0.0);
}

TEST(MeasureSegregation, EmptyBlocksAreLeftOut) {
    // Two pure blocks, one of each group, on an otherwise empty grid: the empty blocks must
    // not dilute anything.
    const auto world = Grid([](int32_t row, int32_t col) {
        if (row > 5) return 0;
        return col <= 5 ? 1 : col <= 10 ? 2 : 0;
    });
    const SegregationMeasures m = MeasureSegregation(*world);
    ExpectBlocksPure(m);
}

TEST(MeasureSegregation, TheLastBlockAlongASideHoldsTheRowsOrColumnsLeft) {
    // 7 x 12 cells: blocks of rows 1-5 and 6-7, of columns 1-5, 6-10 and 11-12. Group 2 fills
    // the short blocks, group 1 the rest, so that every block is pure; a block that reached past
    // the side or took cells of the next row of blocks would mix them.
    const auto world = Grid([](int32_t row, int32_t col) { return row >= 6 || col >= 11 ? 2 : 1; }, 7, 12);
    const SegregationMeasures m = MeasureSegregation(*world);
    ExpectBlocksPure(m);
}

TEST(MeasureSegregation, AnEmptyGridMeasuresZero) {
    const auto world = Grid([](int32_t, int32_t) { return 0; });
    const SegregationMeasures m = MeasureSegregation(*world);
    EXPECT_EQ(m.Similar, 0.0);
    EXPECT_EQ(m.Dissimilarity, 0.0);
    EXPECT_EQ(m.Information, 0.0);
    EXPECT_EQ(m.Isolation[1], 0.0);
}

}  // namespace
}  // namespace vantiro
