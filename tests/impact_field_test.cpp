#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "impact_field.h"
#include "seeded_world.h"
#include "test_worlds.h"

namespace vantiro {
namespace {

using testing::FilledWorld;

constexpr CellPos FarAway{28, 28};  // outside the diamond of (1, 1)

/// Shapes and decays by their item numbers, so that tests can loop over them.
ImpactShape Shape(int item) { return static_cast<ImpactShape>(item); }
Decay DecayItem(int item) { return static_cast<Decay>(item); }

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
            EXPECT_EQ(static_cast<double>(2.0L - shaped), row.term[shape]) << "d=" << row.d << " shape=" << shape;
        }
    }
}

TEST(ImpactAt, UniformSurroundingsGiveTheirClosedForms) {
    const auto own = FilledWorld(1);
    const auto empty = FilledWorld(0);
    const auto other = FilledWorld(2);
    for (int shape = 0; shape < 5; ++shape) {
        for (int decay = 0; decay < 6; ++decay) {
            const RunSettings s = WithShapeAndDecay(shape, decay);
            if (decay <= 1) {
                EXPECT_EQ(ImpactAt(*own, s, 1, 1, 1, FarAway), 960.0);
            }
            EXPECT_EQ(ImpactAt(*other, s, 1, 1, 1, FarAway), 0.0) << shape << " " << decay;
        }
    }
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
            for (int32_t row = 1; row <= GridSize; row += 3) {
                for (int32_t col = 1; col <= GridSize; col += 3) {
                    double inDoubles = 0.0;
                    ForEachRingCell({row, col}, ImpactRadius, [&](CellPos c, int32_t r) {
                        const double shaped = ApplyShape(world->SocialDistance[2][world->At(c).Group], Shape(shape));
                        inDoubles += (2.0 - shaped) / DecayDivisor(r, DecayItem(decay));
                    });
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
        for (int32_t row = 1; row <= GridSize; row += 6) {
            for (int32_t col = 1; col <= GridSize; col += 4) {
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

TEST(ImpactAt, RUWeighsADiscriminatedNeighbourLikeAnEmptyCell) {
    const auto majority = FilledWorld(1, 2, true);  // group 2 sees group 1 at 4.0
    const auto empty = FilledWorld(0, 2, true);
    for (int decay = 0; decay < 6; ++decay) {
        const RunSettings s = WithShapeAndDecay(4, decay);
        EXPECT_EQ(ImpactAt(*majority, s, 7, 9, 2, FarAway), ImpactAt(*empty, s, 7, 9, 2, FarAway));
    }
    EXPECT_EQ(ImpactAt(*majority, WithShapeAndDecay(1, 0), 7, 9, 2, FarAway), -960.0);
}

TEST(RingCell, WrapsRoundTheCornerInSideOrder) {
    const CellPos corner{1, 1};
    EXPECT_EQ(RingCell(corner, 1, 1, 0), (CellPos{55, 1}));
    EXPECT_EQ(RingCell(corner, 1, 2, 0), (CellPos{1, 2}));
    EXPECT_EQ(RingCell(corner, 1, 3, 0), (CellPos{2, 1}));
    EXPECT_EQ(RingCell(corner, 1, 4, 0), (CellPos{1, 55}));
    EXPECT_EQ(RingCell({55, 55}, 15, 3, 0), (CellPos{15, 55}));
}

TEST(ForEachRingCell, FifteenRingsCoverTheDiamondOnceRingByRing) {
    int seen[GridSize + 1][GridSize + 1] = {};
    const CellPos centre{3, 50};
    ForEachRingCell(centre, ImpactRadius, [&](CellPos c, int32_t r) {
        ++seen[c.Row][c.Col];
        // Each ring holds exactly the cells at its distance.
        const int dr = std::min(std::abs(c.Row - centre.Row), GridSize - std::abs(c.Row - centre.Row));
        const int dc = std::min(std::abs(c.Col - centre.Col), GridSize - std::abs(c.Col - centre.Col));
        EXPECT_EQ(dr + dc, r);
    });
    int cells = 0;
    for (int row = 1; row <= GridSize; ++row) {
        for (int col = 1; col <= GridSize; ++col) {
            const int dr = std::min(std::abs(row - centre.Row), GridSize - std::abs(row - centre.Row));
            const int dc = std::min(std::abs(col - centre.Col), GridSize - std::abs(col - centre.Col));
            const bool inside = dr + dc >= 1 && dr + dc <= ImpactRadius;
            EXPECT_EQ(seen[row][col], inside ? 1 : 0) << row << "," << col;
            cells += seen[row][col];
        }
    }
    EXPECT_EQ(cells, 480);
}

}  // namespace
}  // namespace vantiro
