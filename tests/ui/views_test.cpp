/*
 * Checks how the world map and the group chart are drawn by painting into an in-memory QImage and
 * reading pixels back. ViewTest owns the image and a canvas over it, and the fixtures that draw
 * build on it; the MapScale cases check only the arithmetic between cells and pixels. The image
 * starts as 0x010203, a colour none of the expected drawings uses, so an untouched pixel can be
 * told from a painted one. Cells are numbered from 1, with rows along x and columns along y. Chart
 * tests put counts in the world first and then draw numbered rounds, since the round picks the
 * column.
 */
#include <gtest/gtest.h>

#include <QImage>

#include <array>
#include <memory>
#include <set>
#include <utility>

#include "tests/support/default_world.h"
#include "ui/evolution_chart.h"
#include "ui/group_colour.h"
#include "ui/map_view.h"
#include "model/random_source.h"
#include "model/run_setup.h"

namespace vantiro {
namespace {

// Written without alpha, to compare directly with what At returns.
constexpr QRgb Black = 0x000000, White = 0xFFFFFF, Aqua = 0x00FFFF, Fuchsia = 0xFF00FF, Yellow = 0xFFFF00;

class ViewTest : public ::testing::Test {
protected:
    ViewTest() { image.fill(QColor(1, 2, 3)); }
    // Format_RGB32 reads back with an opaque alpha byte, so the mask is needed for a match with
    // the 24-bit constants.
    QRgb At(int x, int y) const { return image.pixel(x, y) & 0xFFFFFF; }

    // Must stay declared before canvas, whose initialiser uses it: members are built in order of
    // declaration.
    QImage image{MapWidth, MapHeight, QImage::Format_RGB32};
    Canvas canvas{image};
};

using MapViewTest = ViewTest;

// A cell's corner is 8 x (row - 1) across and 8 x (col - 1) down, so row 55, column 1 starts at x
// = 432, y = 0. Swapping the axes would fail the last two cases.
TEST_F(MapViewTest, CellsAreEightPixelSquaresWithRowAcrossAndColumnDown) {
    const WorldState world(GridSize, GridSize, AgentCount);
    struct Case {
        int32_t row, col, x, y;
    };
    for (const Case c : {Case{1, 1, 0, 0}, Case{55, 1, 432, 0}, Case{1, 55, 0, 432}}) {
        RepaintCell(canvas, world, c.row, c.col, 2);
        for (int dy = 0; dy < 8; ++dy) {
            for (int dx = 0; dx < 8; ++dx) {
                // The outline lies inside the cell's own 8 pixels and leaves a 6 x 6 interior for
                // the group's colour.
                const bool frame = dx == 0 || dy == 0 || dx == 7 || dy == 7;
                ASSERT_EQ(At(c.x + dx, c.y + dy), frame ? Black : Fuchsia) << c.row << "," << c.col;
            }
        }
    }
    EXPECT_EQ(At(8, 8), 0x010203u);  // nothing outside the three cells
}

// Cell (3, 4) starts at x = 16, y = 24. It is painted for group 1 first, so that an interior left
// unpainted by group 0 would show up as aqua.
TEST_F(MapViewTest, GroupZeroPaintsACellBlackWhateverItHeld) {
    const WorldState world(GridSize, GridSize, AgentCount);
    RepaintCell(canvas, world, 3, 4, 1);
    RepaintCell(canvas, world, 3, 4, 0);
    for (int dy = 0; dy < 8; ++dy) {
        for (int dx = 0; dx < 8; ++dx) EXPECT_EQ(At(16 + dx, 24 + dy), Black);
    }
}

// Cell size is the box's 440 pixels divided by the side, rounded down: 440 / 73 gives 6 and 440 /
// 88 gives 5, the two sizes on either side of the limit.
TEST_F(MapViewTest, CellsOfSixPixelsOrMoreKeepTheirOutline) {
    struct Case {
        int32_t side;
        int pixels;
        bool outlined;
    };
    for (const Case c : {Case{55, 8, true}, Case{73, 6, true}, Case{88, 5, false}, Case{110, 4, false}}) {
        // Wiped for each case, or the larger cells of an earlier one could still colour the pixel
        // probed just past the cell.
        image.fill(QColor(1, 2, 3));
        const WorldState world(c.side, c.side, 1);
        ASSERT_EQ(MapScale(c.side, c.side).CellPixels(), c.pixels);
        RepaintCell(canvas, world, 2, 1, 2);
        // Cell (2, 1) starts one cell across at y = 0. The probes are its first corner, its
        // opposite corner, its middle, and the first pixel beyond it, which must stay untouched.
        EXPECT_EQ(At(c.pixels, 0), c.outlined ? Black : Fuchsia) << c.side;
        EXPECT_EQ(At(2 * c.pixels - 1, c.pixels - 1), c.outlined ? Black : Fuchsia) << c.side;
        EXPECT_EQ(At(c.pixels + c.pixels / 2, c.pixels / 2), Fuchsia) << c.side;
        EXPECT_EQ(At(2 * c.pixels, 0), 0x010203u) << c.side;
    }
}

TEST_F(MapViewTest, StrategyMapThenDrawMapShowsOnlyTheGroupsColours) {
    auto world = std::make_unique<WorldState>();
    MersenneSource random(2);
    DefaultValues(RunSettings{}, *world, random);
    StrategyMap(canvas, 800, 760);
    DrawMap(canvas, *world);
    std::set<QRgb> colours;
    for (int y = 0; y < MapHeight; ++y) {
        for (int x = 0; x < MapWidth; ++x) colours.insert(At(x, y));
    }
    // Equality of the sets also proves full coverage: one pixel left at the starting 0x010203
    // would add a fourth colour.
    EXPECT_EQ(colours, (std::set<QRgb>{Black, Aqua, Fuchsia}));
    const Cell& cell = world->CellGrid[10][20];
    // Row 10, column 20 starts at (72, 152); the offset of 3 lands inside the outline, where the
    // group's colour shows.
    EXPECT_EQ(At(8 * 9 + 3, 8 * 19 + 3), GroupColour(cell.Group).rgb() & 0xFFFFFF);
}

// A world and the layout expected for it. A cellPixels of 0 means there are more cells than pixels
// along the longer side, so that a pixel pools several cells.
struct ScaleCase {
    int32_t rows, cols;
    int cellPixels, width, height;
};

class MapScaleTest : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(MapScaleTest, AWorldFitsTheBoxInItsOwnProportions) {
    const ScaleCase c = GetParam();
    const MapScale scale(c.rows, c.cols);
    EXPECT_EQ(scale.CellPixels(), c.cellPixels);
    EXPECT_EQ(scale.Width(), c.width);
    EXPECT_EQ(scale.Height(), c.height);
    // Width and height are themselves the first positions past the edge, where there is no cell to
    // return.
    EXPECT_FALSE(scale.CellAt({c.width, 0}));
    EXPECT_FALSE(scale.CellAt({0, c.height}));
    if (c.cellPixels > 0) {
        // The four corner cells go to pixels and back. QRect's bottomRight is the last pixel
        // inside the square, so both ends of each cell must map to that same cell.
        for (const CellPos cell : {CellPos{1, 1}, CellPos{c.rows, 1}, CellPos{1, c.cols}, CellPos{c.rows, c.cols}}) {
            const QRect square = scale.SquareOf(cell);
            EXPECT_EQ(square, QRect(c.cellPixels * (cell.Row - 1), c.cellPixels * (cell.Col - 1), c.cellPixels, c.cellPixels));
            EXPECT_EQ(scale.CellAt(square.topLeft()), cell);
            EXPECT_EQ(scale.CellAt(square.bottomRight()), cell);
        }
        return;
    }
    // A pooled pixel stands for the cells whose centres, at (c - 1/2) x pixels / cells, fall in
    // it: every cell in exactly one pixel, rows along x and columns along y.
    const auto check = [](int32_t cells, int pixels, const auto& cellsAt, const char* axis) {
        // The first cell no pixel has claimed yet. Requiring each range to start exactly there
        // rules out gaps and overlaps, and ending at cells + 1 shows that the last cell was
        // reached. A failed ASSERT leaves only this lambda, not the test.
        int32_t next = 1;
        for (int p = 0; p < pixels; ++p) {
            const auto [first, last] = cellsAt(p);
            ASSERT_EQ(first, next) << axis << " pixel " << p;
            ASSERT_LE(first, last) << axis << " pixel " << p;
            for (const int32_t cell : {first, last}) {
                // With 880 cells on 440 pixels, cells 1 and 2 have centres 0.25 and 0.75 and
                // belong to pixel 0, while cell 3 at 1.25 starts pixel 1. Centres rise with the
                // cell number, so testing both ends of a range covers those between.
                const double centre = (cell - 0.5) * pixels / cells;
                ASSERT_TRUE(centre >= p && centre < p + 1) << axis << " cell " << cell << " in pixel " << p;
            }
            next = last + 1;
        }
        EXPECT_EQ(next, cells + 1) << axis;
    };
    check(c.rows, c.width, [&scale](int p) { return scale.RowsAt(p); }, "x");
    check(c.cols, c.height, [&scale](int p) { return scale.ColsAt(p); }, "y");
    const CellPos last{c.rows, c.cols};
    // The way back from a pooled pixel has several cells to choose from; at the origin the first
    // of them is expected.
    EXPECT_EQ(scale.PixelOf(last), QPoint(c.width - 1, c.height - 1));
    EXPECT_EQ(scale.CellAt({0, 0}), (CellPos{1, 1}));
}

// The longer side takes the box and the other is scaled and rounded down, but never below one
// pixel: 600 x 500 gives 500 x 440 / 600 = 366, and 3 x 2048 gives a width of 1. Sides 440 and 441
// lie on either side of the change to pooling.
INSTANTIATE_TEST_SUITE_P(Worlds, MapScaleTest,
                         ::testing::Values(ScaleCase{55, 55, 8, 440, 440}, ScaleCase{110, 80, 4, 440, 320},
                                           ScaleCase{80, 110, 4, 320, 440}, ScaleCase{31, 23, 14, 434, 322},
                                           ScaleCase{300, 300, 1, 300, 300}, ScaleCase{440, 3, 1, 440, 3},
                                           ScaleCase{441, 441, 0, 440, 440}, ScaleCase{600, 500, 0, 440, 366},
                                           ScaleCase{880, 880, 0, 440, 440}, ScaleCase{2048, 2048, 0, 440, 440},
                                           ScaleCase{3, 2048, 0, 1, 440}));

// The order of groups must match the cells array in the test, which assigns them by index.
struct PoolCase {
    std::array<int32_t, 6> groups;  // of cells (1, 1), (2, 1), (3, 1), (1, 2), (2, 2), (3, 2)
    QRgb shown;
};

class PooledPixelTest : public ViewTest, public ::testing::WithParamInterface<PoolCase> {};

TEST_P(PooledPixelTest, APixelShowsTheMeanColourOfItsCellsRoundedHalfUp) {
    // 3 x 4 cells in a box of 2 pixels: each pixel stands for three rows by two columns.
    WorldState world(3, 4, 1);
    // The four columns take the 2 pixels and the three rows get 3 x 2 / 4, rounded down to 1, so
    // the map is one pixel wide and two high.
    const MapScale scale(world.Rows(), world.Cols(), 2);
    ASSERT_EQ(scale.RowsAt(0), (std::pair<int32_t, int32_t>{1, 3}));
    ASSERT_EQ(scale.ColsAt(0), (std::pair<int32_t, int32_t>{1, 2}));
    StrategyMap(canvas, 800, 760);
    DrawMap(canvas, scale, world);
    EXPECT_EQ(At(0, 0), Black);
    // Moves repaint their pixel from the grid, whatever group they name.
    const CellPos cells[] = {{1, 1}, {2, 1}, {3, 1}, {1, 2}, {2, 2}, {3, 2}};
    for (std::size_t i = 0; i < 6; ++i) {
        world.At(cells[i]).Group = GetParam().groups[i];
        RepaintCell(canvas, scale, world, cells[i].Row, cells[i].Col, 1);
    }
    // One aqua cell among five black ones gives 255 / 6 = 42.5 in green and blue, rounded up to
    // 43: 0x002B2B.
    EXPECT_EQ(At(0, 0), GetParam().shown);
    // Wiped so that the full draw has to reach by itself the colour that the single repaints
    // arrived at.
    image.fill(QColor(1, 2, 3));
    DrawMap(canvas, scale, world);
    EXPECT_EQ(At(0, 0), GetParam().shown);
    EXPECT_EQ(At(0, 1), Black);  // the other pixel's cells, all empty
}

// Components of 255 x k / 6: 42.5 and 212.5 rounded up, where the nearest even would round down.
INSTANTIATE_TEST_SUITE_P(Cells, PooledPixelTest,
                         ::testing::Values(PoolCase{{1, 1, 1, 1, 1, 1}, Aqua}, PoolCase{{0, 0, 0, 0, 0, 0}, Black},
                                           PoolCase{{1, 0, 0, 0, 0, 0}, 0x002B2B}, PoolCase{{1, 1, 1, 1, 1, 2}, 0x2BD5FF},
                                           PoolCase{{2, 2, 2, 0, 0, 0}, 0x800080}, PoolCase{{1, 2, 3, 4, 0, 0}, 0x805555},
                                           PoolCase{{3, 3, 3, 3, 1, 0}, 0xAAD52B}));

TEST_F(MapViewTest, EveryGroupOfALargeWorldShowsInItsShare) {
    // 1,000 x 1,000 cells, one in ten of group 2 scattered among group 1: no pixel has a
    // majority of them, yet each shows them.
    auto world = std::make_unique<WorldState>(1000, 1000, 1);
    for (int32_t row = 1; row <= 1000; ++row) {
        // Since 3 and 10 share no factor, each run of ten columns holds exactly one cell of group
        // 2: in row 1 they are columns 3, 13, 23 and so on. That makes the share exactly 0.1.
        for (int32_t col = 1; col <= 1000; ++col) world->CellGrid[row][col].Group = (row + 3 * col) % 10 == 0 ? 2 : 1;
    }
    DrawMap(canvas, *world);
    const MapScale scale(1000, 1000);
    int64_t red = 0;
    for (int y = 0; y < MapHeight; ++y) {
        for (int x = 0; x < MapWidth; ++x) {
            // At 1000 / 440 cells a pixel, a pixel spans 2 or 3 cells each way. Its mean must be
            // weighted by its number of cells, or pixels with fewer cells would count too much.
            const int32_t cells = (scale.RowsAt(x).second - scale.RowsAt(x).first + 1) * (scale.ColsAt(y).second - scale.ColsAt(y).first + 1);
            red += qRed(At(x, y)) * cells;
        }
    }
    // Group 2's magenta is the only red: its share of the cells, within the rounding.
    EXPECT_NEAR(static_cast<double>(red) / (255.0 * 1000 * 1000), 0.1, 0.002);
}

TEST_F(MapViewTest, AWorldOfAPixelACellOrMoreShowsEveryCellInItsColour) {
    // 440 fills the longer side exactly; 300 still gets one pixel a cell, as 440 / 300 rounds down
    // to 1.
    for (const int32_t side : {440, 300}) {
        WorldState world(side, 220, 1);
        for (int32_t row = 1; row <= side; ++row) {
            // A step of one row or of one column always changes the group, so a picture shifted by
            // one along either axis cannot pass.
            for (int32_t col = 1; col <= 220; ++col) world.CellGrid[row][col].Group = (row * 7 + col * 3) % 5;
        }
        const MapScale scale(world.Rows(), world.Cols());
        ASSERT_EQ(scale.CellPixels(), 1);
        DrawMap(canvas, scale, world);
        for (int32_t row = 1; row <= side; ++row) {
            for (int32_t col = 1; col <= 220; ++col) {
                ASSERT_EQ(At(row - 1, col - 1), GroupColour(world.CellGrid[row][col].Group).rgb() & 0xFFFFFF) << row << "," << col;
            }
        }
    }
}

class OutsideTheWorldTest : public ViewTest, public ::testing::WithParamInterface<ScaleCase> {};

TEST_P(OutsideTheWorldTest, TheBoxOutsideANonSquareWorldIsGreyNotTheEmptyCellsBlack) {
    const ScaleCase c = GetParam();
    const WorldState world(c.rows, c.cols, 1);  // every cell empty: black
    StrategyMap(canvas, 800, 760);
    DrawMap(canvas, world);
    for (int y = 0; y < MapHeight; ++y) {
        for (int x = 0; x < MapWidth; ++x) {
            const bool inside = x < c.width && y < c.height;
            // The mask binds tighter than the conditional, so it applies to the grey alone,
            // bringing it to the 24-bit form of At.
            ASSERT_EQ(At(x, y), inside ? Black : OutsideTheWorld & 0xFFFFFF) << x << "," << y;
        }
    }
}

// The square world comes last as the opposite case: it fills the box, so no grey may appear.
INSTANTIATE_TEST_SUITE_P(Worlds, OutsideTheWorldTest,
                         ::testing::Values(ScaleCase{110, 80, 4, 440, 320}, ScaleCase{80, 110, 4, 320, 440},
                                           ScaleCase{31, 23, 14, 434, 322}, ScaleCase{600, 500, 0, 440, 366},
                                           ScaleCase{55, 55, 8, 440, 440}));

TEST(OutsideTheWorld, IsNoGroupsColourNorAnyMeanOfAPooledPixel) {
    for (const RgbColour colour : GroupPalette) EXPECT_NE(qRgb(colour.Red, colour.Green, colour.Blue), OutsideTheWorld);
    // A grey mean needs its three components equal: 255 x k / n rounded half up, n cells.
    for (int n = 1; n <= 64; ++n) {
        // The integer form of 255 x k / n + 1/2, rounded down: for k = 1, n = 2 it is (510 + 2) /
        // 4 = 128.
        for (int k = 0; k <= n; ++k) EXPECT_NE((2 * 255 * k + n) / (2 * n), qRed(OutsideTheWorld)) << k << "/" << n;
    }
}

// Starts each test with an empty, framed chart. The image is replaced by assignment, so the canvas
// built by ViewTest still draws into the object that At reads, and this must come before
// ProcessFrame.
class ChartTest : public ViewTest {
protected:
    ChartTest() {
        image = QImage(251, 352, QImage::Format_RGB32);
        image.fill(QColor(1, 2, 3));
        // Fixes the resolution at about 96 dots an inch (3780 x 0.0254), because the pixel size of
        // text set in points depends on it.
        image.setDotsPerMeterX(3780);
        image.setDotsPerMeterY(3780);
        ProcessFrame(canvas, 800, 760);
        world->GroupCount = 3;
    }
    // Both arrays get the same numbers, so the expected bands hold whichever of them the chart
    // reads. Slot 0 is for empty cells, and the three counts should add up to the world's agents.
    void Counts(int32_t g1, int32_t g2, int32_t g3) {
        world->GroupCounts = {0, g1, g2, g3};
        world->PrevGroupCounts = {0, g1, g2, g3};
    }
    std::unique_ptr<WorldState> world = std::make_unique<WorldState>(GridSize, GridSize, AgentCount);
};

TEST_F(ChartTest, TheFrameIsWhiteWithATopAndLeftEdgeAndTwoAxes) {
    for (int x = 0; x < 251; ++x) EXPECT_EQ(At(x, 0), Black) << x;
    for (int y = 0; y < 352; ++y) EXPECT_EQ(At(0, y), Black) << y;
    // The "frequency" label comes after the axes, and its background covers the axis's top.
    for (int y = 40; y < 330; ++y) EXPECT_EQ(At(10, y), Black) << y;
    for (int x = 10; x < 210; ++x) EXPECT_EQ(At(x, 330), Black) << x;
    // The axis covers x = 10 to 209, the 25 columns' steps of 8 pixels, and stops before 210.
    EXPECT_EQ(At(210, 330), White);
    EXPECT_EQ(At(9, 100), White);
    EXPECT_EQ(At(11, 100), White);
    for (int y = 1; y < 352; ++y) {
        for (int x = 221; x < 251; ++x) ASSERT_EQ(At(x, y), White) << x << "," << y;
    }
}

// All agents together span 250 pixels up from y = 330, and a band's top is 330 - 250 x cumulative
// count / agents, rounded down. Group 1 gives 330 - 83.4, so 246; groups 1 and 2 give 330 - 166.7,
// so 163; all three give 80.
TEST_F(ChartTest, BandsStackTheHighestGroupOnTopFromCumulativeCounts) {
    Counts(834, 833, 833);
    DrawProcess(canvas, *world, 1);
    struct Case {
        int y;
        QRgb colour;
    };
    for (const Case c : {Case{79, White}, Case{80, Yellow}, Case{162, Yellow}, Case{163, Fuchsia},
                         Case{245, Fuchsia}, Case{246, Aqua}, Case{330, Aqua}, Case{331, White}}) {
        EXPECT_EQ(At(14, c.y), c.colour) << c.y;
    }
    // Column 1 spans x 10 to 18 and paints over the vertical axis.
    EXPECT_EQ(At(10, 200), Fuchsia);
    EXPECT_EQ(At(18, 200), Fuchsia);
    EXPECT_EQ(At(19, 200), White);
}

TEST_F(ChartTest, TheBandsFillTheSameHeightWhateverTheWorldsAgents) {
    struct Case {
        int32_t agents;
        std::array<int32_t, 3> counts;
        std::array<int, 4> edges;  // the first y of group 3, 2 and 1, and the first white below
    };
    for (const Case c : {Case{1000, {500, 300, 200}, {80, 130, 205, 331}}, Case{7, {4, 2, 1}, {80, 115, 187, 331}},
                         Case{4194303, {2097152, 1048576, 1048575}, {80, 142, 204, 331}}}) {
        // Sets the total that the counts are measured against. Each case then draws round 1 again,
        // over the column of the case before.
        world->Reshape(world->Rows(), world->Cols(), c.agents);
        Counts(c.counts[0], c.counts[1], c.counts[2]);
        DrawProcess(canvas, *world, 1);
        const QRgb colours[] = {Yellow, Fuchsia, Aqua, White};
        EXPECT_EQ(At(14, c.edges[0] - 1), White) << c.agents;
        for (std::size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(At(14, c.edges[i]), colours[i]) << c.agents << " edge " << i;
            // The last edge is where white begins, so there is no further edge to look back from.
            if (i < 3) {
                EXPECT_EQ(At(14, c.edges[i + 1] - 1), colours[i]) << c.agents << " edge " << i;
            }
        }
    }
}

// Group 3 must sit directly on group 1: 330 - 250 x 2000 / 2500 = 130 is the first aqua row, with
// no fuchsia between.
TEST_F(ChartTest, AnEmptyGroupDrawsNothingAndShiftsNothing) {
    Counts(2000, 0, 500);
    DrawProcess(canvas, *world, 1);
    EXPECT_EQ(At(14, 80), Yellow);
    EXPECT_EQ(At(14, 129), Yellow);
    EXPECT_EQ(At(14, 130), Aqua);
    EXPECT_EQ(At(14, 330), Aqua);
}

TEST_F(ChartTest, TwentyFiveRoundsFillAPageAndTheNextWipesIt) {
    Counts(2250, 250, 0);
    for (int32_t round = 1; round <= 25; ++round) DrawProcess(canvas, *world, round);
    // Column n starts at x = 10 + 8 x (n - 1) and is 9 pixels wide, sharing an edge with the next
    // one. Column 25 therefore covers 202 to 210, and x = 100 falls in column 12.
    EXPECT_EQ(At(202, 200), Aqua);
    EXPECT_EQ(At(210, 200), Aqua);
    EXPECT_EQ(At(211, 200), White);
    EXPECT_EQ(At(100, 200), Aqua);
    DrawProcess(canvas, *world, 26);
    EXPECT_EQ(At(14, 200), Aqua);
    EXPECT_EQ(At(100, 200), White);
    EXPECT_EQ(At(202, 200), White);
    EXPECT_EQ(At(100, 330), Black);  // the axes are drawn again
}

TEST_F(ChartTest, ANewPageKeepsNothingOfTheLastAtItsRightEdge) {
    Counts(2250, 250, 0);
    for (int32_t round = 1; round <= 25; ++round) DrawProcess(canvas, *world, round);
    // Shows that the old page did paint this pixel; without that, finding it white later would
    // prove nothing. The redrawn axis stops at 209 and cannot cover it, so the wipe itself has to
    // reach x = 210.
    ASSERT_EQ(At(210, 330), Aqua);
    DrawProcess(canvas, *world, 26);
    // The last column's right edge, from the top of the chart's area to the axis's row: blank as
    // on a new chart (the axis's line ends a pixel before it).
    for (int y = 30; y <= 330; ++y) EXPECT_EQ(At(210, y), White) << y;
    EXPECT_EQ(At(209, 330), Black);
    EXPECT_EQ(At(211, 200), White);
}

}  // namespace
}  // namespace vantiro
