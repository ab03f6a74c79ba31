/*
 * Tests the impact of a cell's surroundings on a group, from the single term up to the whole sum.
 * A neighbour's social distance is shaped, taken from 2, divided by a divisor that depends on its
 * ring, and added up over the diamond that ForEachRingCell walks. Uniform worlds give sums that
 * can be worked out by hand, seeded ones bring out rounding, and the walk is checked by itself for
 * order, wrapping and coverage. Doubles are compared exactly throughout, since their last bits
 * decide ties.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <tuple>
#include <vector>

#include "model/impact_field.h"
#include "tests/support/seeded_world.h"
#include "tests/support/test_worlds.h"

namespace vantiro {
namespace {

using testing::FilledWorld;

// By the shorter way round the 55 x 55 world it is 27 rows and 27 columns from (1, 1), 54 steps
// against a radius of 15. As the vacated cell it therefore changes nothing, nor does it for (7,
// 9), 40 steps away.
constexpr CellPos FarAway{28, 28};  // outside the diamond of (1, 1)

/// Shapes and decays by their item numbers, so that tests can loop over them.
ImpactShape Shape(int item) { return static_cast<ImpactShape>(item); }
Decay DecayItem(int item) { return static_cast<Decay>(item); }

// Group count and discrimination keep their defaults even where the world was built with others.
// That works because the social distances come from the world, not from these settings.
RunSettings WithShapeAndDecay(int shape, int decay) {
    RunSettings settings;
    settings.Shape = Shape(shape);
    settings.DecayOption = DecayItem(decay);
    return settings;
}

struct ShapeRow {
    double d;
    double shaped[5];  // "d^2", "d", "d^1/2", "d^1/4", "R U"
    double term[5];    // 2 - shaped, before division
};

TEST(ApplyShape, MatchesTheTableBitForBitWithItsTerms) {
    const ShapeRow rows[] = {
        {0, {0, 0, 0, 0, 0}, {2, 2, 2, 2, 2}},
        {1,
         {0.5, 1, 1.4142135623730951, 1.681792830507429, 1.3333333333333333},
         {1.5, 1, 0.5857864376269049, 0.318207169492571, 0.6666666666666667}},
        {2, {2, 2, 2, 2, 2}, {0, 0, 0, 0, 0}},
        {4,
         {8, 4, 2.8284271247461903, 2.378414230005442, 1.3333333333333333},
         {-6, -2, -0.8284271247461903, -0.37841423000544205, 0.6666666666666667}},
    };
    for (const ShapeRow& row : rows) {
        for (int shape = 0; shape < 5; ++shape) {
            const double shaped = ApplyShape(row.d, Shape(shape));
            EXPECT_EQ(shaped, row.shaped[shape]) << "d=" << row.d << " shape=" << shape;
            // The subtraction runs in long double and is rounded once, for the comparison. For d =
            // 4 under "d^2" the shaped value is 8 and the term 2 - 8 = -6.
            EXPECT_EQ(static_cast<double>(2.0L - shaped), row.term[shape]) << "d=" << row.d << " shape=" << shape;
        }
    }
}

// Radius 15 covers 2 * 15 * 16 = 480 cells, and every expected value is 480 times one term.
TEST(ImpactAt, UniformSurroundingsGiveTheirClosedForms) {
    const auto own = FilledWorld(1);
    const auto empty = FilledWorld(0);
    const auto other = FilledWorld(2);
    for (int shape = 0; shape < 5; ++shape) {
        for (int decay = 0; decay < 6; ++decay) {
            const RunSettings s = WithShapeAndDecay(shape, decay);
            // Items 0 and 1 leave the terms undivided, so 480 neighbours of the own group, at
            // distance 0, give 480 * 2 = 960. The other decays have no such round sum.
            if (decay <= 1) {
                EXPECT_EQ(ImpactAt(*own, s, 1, 1, 1, FarAway), 960.0);
            }
            // Another group is at distance 2, which every shape maps to 2; the term is 0 and no
            // decay can change that.
            EXPECT_EQ(ImpactAt(*other, s, 1, 1, 1, FarAway), 0.0) << shape << " " << decay;
        }
    }
    // An empty cell is at distance 1: "d" gives the term 1 and a sum of 480, "d^2" gives 2 - 0.5 =
    // 1.5 and a sum of 720.
    EXPECT_EQ(ImpactAt(*empty, WithShapeAndDecay(1, 1), 1, 1, 1, FarAway), 480.0);
    EXPECT_EQ(ImpactAt(*empty, WithShapeAndDecay(0, 1), 1, 1, 1, FarAway), 720.0);
}

TEST(ImpactAt, SumsInExtendedPrecisionNotInDoubles) {
    // The same walk with every operation in doubles gives other last bits on some cells, and
    // those bits decide ties: the extended intermediates are part of the result.
    RunSettings settings;
    settings.GroupCount = 3;
    settings.MinorityDiscrimination = true;
    const auto world = testing::SeededStartWorld(settings, 17);
    int differing = 0;
    for (int shape = 0; shape < 5; ++shape) {
        for (int decay = 2; decay < 6; ++decay) {
            const RunSettings s = WithShapeAndDecay(shape, decay);
            for (int32_t row = 1; row <= world->Rows(); row += 3) {
                for (int32_t col = 1; col <= world->Cols(); col += 3) {
                    double inDoubles = 0.0;
                    ForEachRingCell(*world, {row, col}, s.World.Radius, [&](CellPos c, int32_t r) {
                        const double shaped = ApplyShape(world->SocialDistance[2][world->At(c).Group], Shape(shape));
                        inDoubles += (2.0 - shaped) / DecayDivisor(r, DecayItem(decay));
                    });
                    // Passing the rated cell as the vacated one leaves every neighbour as it is,
                    // because a cell is not on its own rings. Both sums thus see the same cells
                    // and differ by rounding alone.
                    differing += ImpactAt(*world, s, row, col, 2, {row, col}) != inDoubles;
                }
            }
        }
    }
    EXPECT_GT(differing, 0);
}

TEST(ImpactAt, NbAndZeroDecayAgreeEverywhere) {
    RunSettings settings;
    settings.GroupCount = 3;
    settings.MinorityDiscrimination = true;
    const auto world = testing::SeededStartWorld(settings, 5);
    for (int shape = 0; shape < 5; ++shape) {
        for (int32_t row = 1; row <= world->Rows(); row += 6) {
            for (int32_t col = 1; col <= world->Cols(); col += 4) {
                for (uint8_t group = 1; group <= 3; ++group) {
                    EXPECT_EQ(ImpactAt(*world, WithShapeAndDecay(shape, 0), row, col, group, {row, col}),
                              ImpactAt(*world, WithShapeAndDecay(shape, 1), row, col, group, {row, col}));
                }
            }
        }
    }
}

TEST(ImpactAt, TheVacatedCellCountsAsEmpty) {
    auto world = FilledWorld(1);
    const RunSettings s = WithShapeAndDecay(1, 0);
    // The neighbour at r = 1 is the mover's own cell: the empty term 1, not the own-group 2.
    EXPECT_EQ(ImpactAt(*world, s, 28, 29, 1, {28, 28}), 959.0);
    // Rating the vacated cell itself: it is not on its own rings, whatever it holds.
    world->At({28, 28}).Group = 2;
    EXPECT_EQ(ImpactAt(*world, s, 28, 28, 1, {28, 28}), 960.0);
}

// "R U" maps the distances 1 and 4 to the same 4/3, so both leave the term 2/3. Under "d" the
// distance 4 gives 2 - 4 = -2 instead, and 480 of those make -960.
TEST(ImpactAt, RUWeighsADiscriminatedNeighbourLikeAnEmptyCell) {
    const auto majority = FilledWorld(1, 2, true);  // group 2 sees group 1 at 4.0
    const auto empty = FilledWorld(0, 2, true);
    for (int decay = 0; decay < 6; ++decay) {
        const RunSettings s = WithShapeAndDecay(4, decay);
        EXPECT_EQ(ImpactAt(*majority, s, 7, 9, 2, FarAway), ImpactAt(*empty, s, 7, 9, 2, FarAway));
    }
    EXPECT_EQ(ImpactAt(*majority, WithShapeAndDecay(1, 0), 7, 9, 2, FarAway), -960.0);
}

TEST(ForEachRingCell, WrapsRoundTheCornerInSideOrder) {
    const WorldState world(55, 55, 1);
    std::vector<CellPos> ring;
    ForEachRingCell(world, {1, 1}, 1, [&ring](CellPos c, int32_t) { ring.push_back(c); });
    // Up, right, down, left: row 0 becomes row 55 and column 0 becomes column 55.
    EXPECT_EQ(ring, (std::vector<CellPos>{{55, 1}, {1, 2}, {2, 1}, {1, 55}}));
    std::vector<CellPos> far;
    ForEachRingCell(world, {55, 55}, 15, [&far](CellPos c, int32_t r) {
        if (r == 15) far.push_back(c);
    });
    // Ring 15 has 60 cells, 15 to a side, so index 30 opens the third side, straight below the
    // centre: row 55 + 15 = 70 wraps to 15.
    EXPECT_EQ(far[30], (CellPos{15, 55}));  // the first cell of side 3
}

// (rows, cols, radius): the default, the smallest world a radius allows, sides that are not
// equal, the widest radius.
class RingWalk : public ::testing::TestWithParam<std::tuple<int32_t, int32_t, int32_t>> {};

TEST_P(RingWalk, CoversTheDiamondOnceRingByRing) {
    const auto [rows, cols, radius] = GetParam();
    const WorldState world(rows, cols, 1);
    std::vector<std::vector<int>> seen(static_cast<std::size_t>(rows) + 1, std::vector<int>(static_cast<std::size_t>(cols) + 1));
    // Close to the top and right edges where the world has room, (3, 50) on the default one, so
    // that the diamond wraps over both.
    const CellPos centre{std::min(3, rows), std::max(1, cols - 5)};
    // The shorter way round: rows 1 and 54 of 55 are 2 apart, not 53.
    const auto step = [](int32_t a, int32_t b, int32_t side) { return std::min(std::abs(a - b), side - std::abs(a - b)); };
    ForEachRingCell(world, centre, radius, [&](CellPos c, int32_t r) {
        ++seen[static_cast<std::size_t>(c.Row)][static_cast<std::size_t>(c.Col)];
        // Each ring holds exactly the cells at its distance.
        EXPECT_EQ(step(c.Row, centre.Row, rows) + step(c.Col, centre.Col, cols), r);
    });
    int cells = 0;
    for (int32_t row = 1; row <= rows; ++row) {
        for (int32_t col = 1; col <= cols; ++col) {
            const int32_t d = step(row, centre.Row, rows) + step(col, centre.Col, cols);
            EXPECT_EQ(seen[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)], d >= 1 && d <= radius ? 1 : 0)
                << row << "," << col;
            cells += seen[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)];
        }
    }
    // Ring r has 4r cells, which add up to 2 * radius * (radius + 1): 480 for 15, 4 for 1.
    EXPECT_EQ(cells, 2 * radius * (radius + 1));
}

INSTANTIATE_TEST_SUITE_P(Worlds, RingWalk,
                         ::testing::Values(std::tuple{55, 55, 15}, std::tuple{31, 31, 15}, std::tuple{3, 3, 1},
                                           std::tuple{40, 90, 19}, std::tuple{61, 61, 30}));

}  // namespace
}  // namespace vantiro
