/*
 * Checks wrapped bit rows against plain cell-by-cell arithmetic: diamonds are set, then read back
 * singly with Test and in runs of up to 64 columns with Columns.
 */
#include "model/torus_bits.h"

#include <cstdlib>

#include <gtest/gtest.h>

namespace vantiro {
namespace {

// The shorter way round a ring, for coordinates less than side apart: on a side of 7, from 1 to 6
// is min(5, 2) = 2.
int32_t TorusDistance(int32_t a, int32_t b, int32_t side) {
    const int32_t d = std::abs(a - b);
    return std::min(d, side - d);
}

// Rows in one word, in exactly one, and across words: where the wrapping reads and writes
// change how they split a row.
TEST(TorusBits, ColumnsAndDiamondsWrapRoundEveryRowWidth) {
    for (const int32_t cols : {7, 55, 64, 65, 130}) {
        SCOPED_TRACE(cols);
        const int32_t rows = 9;
        TorusBits bits;
        bits.Resize(rows, cols);
        const CellPos centre{1, cols};
        const int32_t distance = 3;
        bits.SetDiamond(centre, distance);
        for (int32_t row = 1; row <= rows; ++row) {
            for (int32_t col = 1; col <= cols; ++col) {
                const bool inside = TorusDistance(row, centre.Row, rows) + TorusDistance(col, centre.Col, cols) <= distance;
                ASSERT_EQ(bits.Test({row, col}), inside) << row << "," << col;
            }
        }
        for (const int32_t first : {0, 1, cols / 2, cols - 5, cols - 1}) {
            const int32_t width = std::min(cols, 64);
            const uint64_t columns = bits.Columns(3, first, width);
            for (int32_t k = 0; k < width; ++k) {
                // first counts from 0 but Test from 1: with 7 columns, first 6 and k 1 give column
                // 1.
                ASSERT_EQ((columns >> k & 1u) != 0, bits.Test({3, (first + k) % cols + 1})) << first << "+" << k;
            }
            // Shifting a 64-bit value by 64 is undefined in C++, so a full word is left out.
            if (width < 64) {
                EXPECT_EQ(columns >> width, 0u);
            }
        }
    }
}

TEST(TorusBits, ADiamondThatMeetsItselfSetsEveryCellAndFillLeavesNoBitPastARow) {
    TorusBits bits;
    bits.Resize(5, 70);
    // The diamond's 2 * 3 + 1 = 7 rows exceed the grid's 5, and then even columns farther off than
    // 3 must be set.
    bits.SetDiamond({3, 3}, 3);
    for (int32_t col = 1; col <= 70; ++col) EXPECT_TRUE(bits.Test({5, col}));
    // 70 columns take 64 bits of the first word and 6 of the second.
    EXPECT_EQ(bits.Row(5)[1] >> 6, 0u);
    bits.Fill(false);
    EXPECT_FALSE(bits.Test({5, 70}));
}

}  // namespace
}  // namespace vantiro
