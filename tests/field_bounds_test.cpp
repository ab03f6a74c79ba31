/*
 * Checks that FieldBounds never lies below a group's field on an empty cell while agents move.
 * World, fields and bounds start from one seeded setup, and each random move then updates the
 * three in step before Hold compares them again. Between calls of Tighten a bound may be too high
 * but not too low; right after one, the grid's bound has to equal a maximum found by scanning
 * every cell.
 */
#include "model/field_bounds.h"

#include <algorithm>
#include <string>

#include <gtest/gtest.h>

#include "model/fixed_point_fields.h"
#include "model/random_source.h"
#include "tests/support/seeded_world.h"

namespace vantiro {
namespace {

/// The highest field of `group` over the empty cells.
int64_t HighestOverEmptyCells(const FixedPointFields& fields, uint8_t group) {
    // Starting from the sentinel makes a grid without empty cells return NoEmptyCell itself.
    int64_t highest = FieldBounds::NoEmptyCell;
    for (int32_t row = 1; row <= fields.Rows(); ++row) {
        for (int32_t col = 1; col <= fields.Cols(); ++col) {
            if (fields.EmptyCells().Test({row, col})) highest = std::max(highest, fields.FieldAt(fields.Index({row, col}), group));
        }
    }
    return highest;
}

struct Case {
    const char* name;
    int32_t rows, cols;
    SearchArea search;
    /// Whether moves mark their rows' spans as below: the global search on a narrow grid.
    bool rowsByMost;
};

class FieldBoundsUnderMoves : public ::testing::TestWithParam<Case> {};

// Random moves of agents to empty cells, the fields and bounds following them as a run's moves
// do: the bounds hold over every empty cell throughout, and Tighten makes the grid's exact.
TEST_P(FieldBoundsUnderMoves, HoldAfterEveryMoveAndAreExactAfterTighten) {
    const Case& c = GetParam();
    RunSettings settings;
    settings.World.Rows = c.rows;
    settings.World.Cols = c.cols;
    settings.World.Radius = 4;
    // Three quarters of the cells are taken: 40 x 64 gives 1920 agents and leaves 640 cells to
    // move to.
    settings.World.Agents = c.rows * c.cols * 3 / 4;
    settings.Search = c.search;
    settings.GroupCount = 3;
    auto world = testing::SeededStartWorld(settings, 17);
    FixedPointFields fields(settings);
    fields.Prepare(*world, settings);
    FieldBounds bounds(settings);
    bounds.Prepare(fields);
    ASSERT_TRUE(bounds.Hold(fields));
    for (uint8_t g = 1; g <= 3; ++g) EXPECT_EQ(bounds.Grid(g), HighestOverEmptyCells(fields, g));

    MersenneSource random(3);
    random.Reseed();
    bool anyBelow = false;
    for (int move = 0; move < 200; ++move) {
        const int32_t agent = random.UniformInt(world->Agents()) + 1;
        Agent& mover = world->AgentTable[agent];
        const CellPos from{mover.Row, mover.Col};
        CellPos to{};
        // The mover still stands on `from` in the world, so the draw cannot return its own cell.
        // With a quarter of the cells empty it takes about four tries.
        do {
            to = {random.UniformInt(c.rows) + 1, random.UniformInt(c.cols) + 1};
        } while (world->At(to).Group != 0);
        const auto group = static_cast<uint8_t>(mover.Group);
        world->At(from) = {};
        world->At(to) = {agent, mover.Group};
        mover.Row = to.Row;
        mover.Col = to.Col;
        fields.ChangeDiamond(from, group, true);
        bounds.FollowDiamond(fields, from, group, true);
        fields.ChangeDiamond(to, group, false);
        bounds.FollowDiamond(fields, to, group, false);
        // `from` held an agent until now, so no bound had to cover it; as an empty cell it counts
        // for every group, not only the mover's.
        bounds.TakeIn(fields, from);
        fields.NoteMove(from, to);
        ASSERT_TRUE(bounds.Hold(fields)) << "move " << move;
        for (uint8_t g = 1; g <= 3; ++g) {
            for (int32_t row = 1; row <= c.rows; ++row) anyBelow = anyBelow || bounds.SpansBelow(g)[row] != 0;
        }
        if (move % 50 == 49) {
            bounds.Tighten(fields);
            for (uint8_t g = 1; g <= 3; ++g) ASSERT_EQ(bounds.Grid(g), HighestOverEmptyCells(fields, g)) << "move " << move;
        }
    }
    // An equality, so the test also fails when a grid that should leave its rows unmarked marks
    // one. The cases of 64 and 65 columns stand on either side of that choice for the global
    // search.
    EXPECT_EQ(anyBelow, c.rowsByMost);
}

INSTANTIATE_TEST_SUITE_P(Grids, FieldBoundsUnderMoves,
                         ::testing::Values(Case{"NarrowGlobal", 40, 64, GlobalSearch, true},
                                           Case{"WideGlobal", 20, 65, GlobalSearch, false},
                                           Case{"NarrowLocal", 40, 64, SearchArea{3}, false},
                                           // Wide enough that the tiles are kept.
                                           Case{"WideLocal", 30, 90, SearchArea{3}, false}),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace vantiro
