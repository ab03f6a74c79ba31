#include <gtest/gtest.h>

#include <QImage>

#include <memory>
#include <set>

#include "default_world.h"
#include "evolution_chart.h"
#include "group_colour.h"
#include "map_view.h"
#include "random_source.h"
#include "run_setup.h"

namespace vantiro {
namespace {

constexpr QRgb Black = 0x000000, White = 0xFFFFFF, Aqua = 0x00FFFF, Fuchsia = 0xFF00FF, Yellow = 0xFFFF00;

class ViewTest : public ::testing::Test {
protected:
    ViewTest() { image.fill(QColor(1, 2, 3)); }
    QRgb At(int x, int y) const { return image.pixel(x, y) & 0xFFFFFF; }

    QImage image{MapWidth, MapHeight, QImage::Format_RGB32};
    Canvas canvas{image};
};

using MapViewTest = ViewTest;

TEST_F(MapViewTest, CellsAreEightPixelSquaresWithRowAcrossAndColumnDown) {
    const WorldState world(GridSize, GridSize, AgentCount);
    struct Case {
        int32_t row, col, x, y;
    };
    for (const Case c : {Case{1, 1, 0, 0}, Case{55, 1, 432, 0}, Case{1, 55, 0, 432}}) {
        RepaintCell(canvas, world, c.row, c.col, 2);
        for (int dy = 0; dy < 8; ++dy) {
            for (int dx = 0; dx < 8; ++dx) {
                const bool frame = dx == 0 || dy == 0 || dx == 7 || dy == 7;
                ASSERT_EQ(At(c.x + dx, c.y + dy), frame ? Black : Fuchsia) << c.row << "," << c.col;
            }
        }
    }
    EXPECT_EQ(At(8, 8), 0x010203u);  // nothing outside the three cells
}

TEST_F(MapViewTest, GroupZeroPaintsACellBlackWhateverItHeld) {
    const WorldState world(GridSize, GridSize, AgentCount);
    RepaintCell(canvas, world, 3, 4, 1);
    RepaintCell(canvas, world, 3, 4, 0);
    for (int dy = 0; dy < 8; ++dy) {
        for (int dx = 0; dx < 8; ++dx) EXPECT_EQ(At(16 + dx, 24 + dy), Black);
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
    EXPECT_EQ(colours, (std::set<QRgb>{Black, Aqua, Fuchsia}));
    const Cell& cell = world->CellGrid[10][20];
    EXPECT_EQ(At(8 * 9 + 3, 8 * 19 + 3), GroupColour(cell.Group).rgb() & 0xFFFFFF);
}

class ChartTest : public ViewTest {
protected:
    ChartTest() {
        image = QImage(251, 352, QImage::Format_RGB32);
        image.fill(QColor(1, 2, 3));
        image.setDotsPerMeterX(3780);
        image.setDotsPerMeterY(3780);
        ProcessFrame(canvas, 800, 760);
        world->GroupCount = 3;
    }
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
    EXPECT_EQ(At(210, 330), White);
    EXPECT_EQ(At(9, 100), White);
    EXPECT_EQ(At(11, 100), White);
    for (int y = 1; y < 352; ++y) {
        for (int x = 221; x < 251; ++x) ASSERT_EQ(At(x, y), White) << x << "," << y;
    }
}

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

}  // namespace
}  // namespace vantiro
