// View > Zoom: the form, its map and its chart shown larger, crisp, in a window that fits.
#include <gtest/gtest.h>

#include <QImage>
#include <QTest>

#include <cmath>

#include "canvas.h"
#include "paint_box.h"
#include "window_placement.h"

namespace vantiro {
namespace {

int Scaled(int size, double factor) { return static_cast<int>(std::lround(size * factor)); }

// A picture of 5 x 4 cells of 8 pixels, each of a colour of its own.
constexpr int Cell = 8;
constexpr int Columns = 5;
constexpr int Rows = 4;
QColor CellColour(int column, int row) { return QColor(40 * column, 60 * row, 200); }

class PaintBoxScaleTest : public ::testing::TestWithParam<double> {
protected:
    PaintBoxScaleTest() {
        box.SetSize(Columns * Cell, Rows * Cell);
        for (int column = 0; column < Columns; ++column) {
            for (int row = 0; row < Rows; ++row) {
                box.canvas().PenColor = box.canvas().BrushColor = CellColour(column, row);
                box.canvas().Rectangle(column * Cell, row * Cell, (column + 1) * Cell, (row + 1) * Cell);
            }
        }
        box.SetDisplayScale(GetParam());
    }
    /// Where `shown` (the box as painted) is not the colour of the cell under each pixel in
    /// `region`: "" when nowhere.
    std::string Blurred(const QImage& shown, const QRect& region) const {
        const int side = Scaled(Cell, GetParam());
        for (int y = region.top(); y <= region.bottom(); ++y) {
            for (int x = region.left(); x <= region.right(); ++x) {
                if (const QColor cell = CellColour(x / side, y / side); shown.pixelColor(x, y) != cell) {
                    std::string where = std::to_string(x);
                    where.append(",").append(std::to_string(y)).append(" is ").append(shown.pixelColor(x, y).name().toStdString());
                    return where.append(", not ").append(cell.name().toStdString());
                }
            }
        }
        return "";
    }

    PaintBox box{nullptr, Qt::black};
};

TEST_P(PaintBoxScaleTest, EachCellIsABlockOfWholePixelsOfItsColour) {
    const double scale = GetParam();
    ASSERT_EQ(box.size(), QSize(Scaled(Columns * Cell, scale), Scaled(Rows * Cell, scale)));
    const QImage shown = box.grab().toImage();
    EXPECT_EQ(Blurred(shown, shown.rect()), "");
    // What is drawn and saved stays at its own size.
    EXPECT_EQ(box.image().size(), QSize(Columns * Cell, Rows * Cell));
}

TEST_P(PaintBoxScaleTest, APartRepaintedMatchesTheWhole) {
    // Odd edges, which fall inside a picture pixel at 150 %.
    const QRect part(7, 13, 17, 9);
    QImage shown(box.size(), QImage::Format_RGB32);
    shown.fill(Qt::magenta);
    box.render(&shown, part.topLeft(), QRegion(part));
    EXPECT_EQ(Blurred(shown, part), "");
}

TEST_P(PaintBoxScaleTest, PointsAreReportedOnThePicture) {
    const double scale = GetParam();
    QPoint clicked(-1, -1);
    box.Clicked = [&clicked](QPoint at) { clicked = at; };
    QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(25, 37));
    EXPECT_EQ(clicked, QPoint(static_cast<int>(25 / scale), static_cast<int>(37 / scale)));
    // The box's last pixel is the picture's last.
    QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(box.width() - 1, box.height() - 1));
    EXPECT_EQ(clicked, QPoint(Columns * Cell - 1, Rows * Cell - 1));
}

INSTANTIATE_TEST_SUITE_P(Zoom, PaintBoxScaleTest, ::testing::Values(1.5, 2.0));

TEST(ZoomTest, FitIsTheLargestZoomTheScreenHoldsInWholePixelsPerCell) {
    const QSize form(764, 698);
    const QSize bars(0, 44);
    struct Case {
        const char* what;
        QRect screen;
        int cellPixels;
        double expected;
    };
    for (const Case& c : {Case{"1920 x 1200: 12-pixel cells", QRect(0, 0, 1920, 1200), 8, 1.5},
                          Case{"2560 x 1600: 17-pixel cells", QRect(0, 0, 2560, 1600), 8, 17.0 / 8},
                          Case{"an exact fit is not rounded down", QRect(0, 0, 1920, 1123), 8, 1.5},
                          Case{"a wide screen: its height decides", QRect(100, 0, 5000, 1123), 8, 1.5},
                          Case{"1024 x 768: below 100 %", QRect(0, 0, 1024, 768), 8, 7.0 / 8},
                          Case{"a huge screen: at most 4", QRect(0, 0, 8000, 6000), 8, 4.0},
                          Case{"a tiny screen: at least 0.5", QRect(0, 0, 320, 240), 8, 0.5},
                          Case{"one-pixel cells", QRect(0, 0, 1920, 1200), 1, 1.0},
                          Case{"cells smaller than a pixel: unrounded", QRect(0, 0, 1024, 768), 1, 692.0 / 698},
                          Case{"a pooled map: unrounded", QRect(0, 0, 1920, 1200), 0, 1124.0 / 698},
                          Case{"no screen known yet", QRect(), 8, 1.0}}) {
        EXPECT_DOUBLE_EQ(FitZoom(form, bars, c.screen, c.cellPixels), c.expected) << c.what;
    }
}

}  // namespace
}  // namespace vantiro
