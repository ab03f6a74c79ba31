#include "model/change_marks.h"

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

namespace vantiro {
namespace {

RunSettings World(int32_t side, int32_t radius, SearchArea search) {
    RunSettings settings;
    settings.World.Rows = settings.World.Cols = side;
    settings.World.Radius = radius;
    settings.Search = search;
    return settings;
}

int32_t TorusDistance(int32_t a, int32_t b, int32_t side) {
    const int32_t d = std::abs(a - b);
    return std::min(d, side - d);
}

// Where no marks are kept, no cell is ever taken as unchanged, whatever its turns did.
struct Unkept {
    const char* name;
    int32_t side, radius;
    SearchArea search;
};

class ChangeMarksUnkept : public ::testing::TestWithParam<Unkept> {};

TEST_P(ChangeMarksUnkept, NoCellIsEverUnchanged) {
    const Unkept& c = GetParam();
    ChangeMarks marks(World(c.side, c.radius, c.search));
    const CellPos cell{c.side / 2, c.side / 2};
    EXPECT_FALSE(marks.Unchanged(cell));
    marks.Settle(cell);
    EXPECT_FALSE(marks.Unchanged(cell));
}

INSTANTIATE_TEST_SUITE_P(
    Worlds, ChangeMarksUnkept,
    ::testing::Values(
        // The default world: a move's reach of 24 covers most of it.
        Unkept{"DefaultWorld", 55, 15, SearchArea{9}},
        // The global search's turns always look.
        Unkept{"Global", 200, 2, GlobalSearch}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(ChangeMarks, AMoveMarksTheCellsWithinReachOfEitherEndAndASettledTurnUnmarksItsCell) {
    const int32_t side = 60, reach = 3 + 2;
    ChangeMarks marks(World(side, 2, SearchArea{3}));
    marks.MarkAll();
    // Every turn looks at least once: settled one by one.
    for (int32_t row = 1; row <= side; ++row) {
        for (int32_t col = 1; col <= side; ++col) {
            ASSERT_FALSE(marks.Unchanged({row, col}));
            marks.Settle({row, col});
            ASSERT_TRUE(marks.Unchanged({row, col}));
        }
    }
    // Round the corner, so that both diamonds wrap.
    const CellPos from{1, 2}, to{side, side - 1};
    marks.NoteMove(from, to);
    for (int32_t row = 1; row <= side; ++row) {
        for (int32_t col = 1; col <= side; ++col) {
            const auto within = [&](CellPos end) {
                return TorusDistance(row, end.Row, side) + TorusDistance(col, end.Col, side) <= reach;
            };
            ASSERT_EQ(marks.Unchanged({row, col}), !within(from) && !within(to)) << row << "," << col;
        }
    }
}

}  // namespace
}  // namespace vantiro
