// View > Zoom: the form, its map and its chart shown larger, crisp, in a window that fits.
#include <gtest/gtest.h>

#include <QAction>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <cmath>

#include "ui/canvas.h"
#include "ui/form.h"
#include "ui/paint_box.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/ui/window_fixture.h"
#include "ui/window_placement.h"
#include "ui/zoom_choice.h"

namespace vantiro {
namespace {

using testing::WindowTest;

// Rounds to the nearest pixel, with halves away from zero: the chart's width of 251 at 1.5 is
// 376.5 and becomes 377. The size checks below compare exactly, so a widget that truncated instead
// would be one pixel off.
int Scaled(int size, double factor) { return static_cast<int>(std::lround(size * factor)); }

// A picture of 5 x 4 cells of 8 pixels, each of a colour of its own.
constexpr int Cell = 8;
// The counts keep CellColour in range: the last column and row give 160 and 180, within the 255 a
// colour part may hold. With eight columns the last would ask for 280, which is no valid colour.
constexpr int Columns = 5;
constexpr int Rows = 4;
QColor CellColour(int column, int row) { return QColor(40 * column, 60 * row, 200); }

class PaintBoxScaleTest : public ::testing::TestWithParam<double> {
protected:
    PaintBoxScaleTest() {
        box.SetSize(Columns * Cell, Rows * Cell);
        for (int column = 0; column < Columns; ++column) {
            for (int row = 0; row < Rows; ++row) {
                // Pen and brush share the colour so that the outline Rectangle draws is part of
                // the cell; another pen would leave a border round it.
                box.canvas().PenColor = box.canvas().BrushColor = CellColour(column, row);
                box.canvas().Rectangle(column * Cell, row * Cell, (column + 1) * Cell, (row + 1) * Cell);
            }
        }
        // Set after the drawing, which is done in the picture's own 40 x 32 pixels whatever the
        // scale.
        box.SetDisplayScale(GetParam());
    }
    /// Where `shown` (the box as painted) is not the colour of the cell under each pixel in
    /// `region`: "" when nowhere.
    std::string Blurred(const QImage& shown, const QRect& region) const {
        // With a side of 12, pixel 23 falls in column 1 and pixel 24 in column 2. This counts from
        // the box's corner, so an image passed in must have its origin there, even when only a
        // part of it is checked.
        const int side = Scaled(Cell, GetParam());
        // QRect's bottom and right are the last row and column inside it, hence <= in both loops.
        for (int y = region.top(); y <= region.bottom(); ++y) {
            for (int x = region.left(); x <= region.right(); ++x) {
                // The first pixel that differs ends the search. At 1.5, a border drawn one pixel
                // late would give "12,0 is #0000c8, not #2800c8".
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
    // 60 x 48 at 1.5 and 80 x 64 at 2.0.
    ASSERT_EQ(box.size(), QSize(Scaled(Columns * Cell, scale), Scaled(Rows * Cell, scale)));
    const QImage shown = box.grab().toImage();
    EXPECT_EQ(Blurred(shown, shown.rect()), "");
    // What is drawn and saved stays at its own size.
    EXPECT_EQ(box.image().size(), QSize(Columns * Cell, Rows * Cell));
}

TEST_P(PaintBoxScaleTest, APartRepaintedMatchesTheWhole) {
    // Odd edges, which fall inside a picture pixel at 150 %.
    const QRect part(7, 13, 17, 9);
    // As large as the box although only a part is painted, so that Blurred can use box
    // coordinates.
    QImage shown(box.size(), QImage::Format_RGB32);
    // Magenta is no cell's colour, so a pixel the repaint leaves out is reported too.
    shown.fill(Qt::magenta);
    // The offset is the region's own corner, which puts each pixel at the place it has in the box.
    box.render(&shown, part.topLeft(), QRegion(part));
    EXPECT_EQ(Blurred(shown, part), "");
}

TEST_P(PaintBoxScaleTest, AClickReportsThePicturePixelShownThereAndShownSaysWhere) {
    // A picture with a colour for every pixel, so that each pixel of the box tells which
    // picture pixel it shows.
    for (int x = 0; x < box.image().width(); ++x) {
        for (int y = 0; y < box.image().height(); ++y) {
            // The largest values are 6 * 39 = 234 and 7 * 31 = 217, so no two pixels share a
            // colour and none goes beyond 255.
            box.canvas().PenColor = box.canvas().BrushColor = QColor(6 * x, 7 * y, 90);
            box.canvas().Rectangle(x, y, x + 1, y + 1);
        }
    }
    // Brought to the picture's format so that the raw pixel values compared below can be equal.
    const QImage shown = box.grab().toImage().convertToFormat(box.image().format());
    // Starts outside the picture, so that a click that is never reported is not mistaken for one
    // at a real pixel.
    QPoint clicked(-1, -1);
    box.Clicked = [&clicked](QPoint at) { clicked = at; };
    // (Not 0, 0: a click there is taken for one at the middle.)
    for (const QPoint at : {QPoint(1, 0), QPoint(13, 13), QPoint(14, 14), QPoint(25, 37), QPoint(23, 22), QPoint(box.width() - 2, 17)}) {
        QTest::mouseClick(&box, Qt::LeftButton, {}, at);
        EXPECT_EQ(box.image().pixel(clicked), shown.pixel(at)) << at.x() << "," << at.y();
        // The way back: the picture pixel reported, mapped to the box again, must cover the point
        // clicked.
        EXPECT_TRUE(box.Shown(QRect(clicked, QSize(1, 1))).contains(at)) << at.x() << "," << at.y();
    }
    // The box's last pixel is the picture's last.
    QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(box.width() - 1, box.height() - 1));
    // At 1.5 the box ends at 59, 47, and 59 / 1.5 = 39.3 and 47 / 1.5 = 31.3 give 39, 31, still
    // inside the picture.
    EXPECT_EQ(clicked, QPoint(Columns * Cell - 1, Rows * Cell - 1));
}

INSTANTIATE_TEST_SUITE_P(Zoom, PaintBoxScaleTest, ::testing::Values(1.5, 2.0));

// The expected values leave 32 pixels of the screen free besides the bars. For 1920 x 1200 the
// height gives (1200 - 44 - 32) / 698 = 1.61, so an 8-pixel cell could take 12.9 pixels; it gets
// 12, and the zoom is 12 / 8 = 1.5. A height of 1123 leaves 1047, exactly 1.5 times 698.
TEST(ZoomTest, FitIsTheLargestZoomTheScreenHoldsInWholePixelsPerCell) {
    const QSize form(764, 698);
    const QSize bars(0, 44);
    struct Case {
        const char* what;
        QRect screen;
        // Pixels a cell takes at 100 %; 0 means that there is no whole cell to keep, so the zoom
        // is not rounded.
        int cellPixels;
        double expected;
    };
    for (const Case& c : {Case{"1920 x 1200: 12-pixel cells", QRect(0, 0, 1920, 1200), 8, 1.5},
                          Case{"2560 x 1600: 17-pixel cells", QRect(0, 0, 2560, 1600), 8, 17.0 / 8},
                          Case{"an exact fit is not rounded down", QRect(0, 0, 1920, 1123), 8, 1.5},
                          Case{"a wide screen: its height decides", QRect(100, 0, 5000, 1123), 8, 1.5},
                          Case{"1024 x 768: never below 100 %", QRect(0, 0, 1024, 768), 8, 1.0},
                          Case{"a huge screen: at most 4", QRect(0, 0, 8000, 6000), 8, 4.0},
                          Case{"a tiny screen: 100 %, scrolled", QRect(0, 0, 320, 240), 8, 1.0},
                          Case{"one-pixel cells", QRect(0, 0, 1920, 1200), 1, 1.0},
                          Case{"one-pixel cells on a larger screen", QRect(0, 0, 2560, 1600), 1, 2.0},
                          Case{"a pooled map: unrounded", QRect(0, 0, 1920, 1200), 0, 1124.0 / 698},
                          Case{"no screen known yet", QRect(), 8, 1.0}}) {
        EXPECT_DOUBLE_EQ(FitZoom(form, bars, c.screen, c.cellPixels), c.expected) << c.what;
    }
}

// Finds each menu item by its place in ZoomChoices, so the items and the table must stay in the
// same order.
TEST_F(WindowTest, EachZoomItemScalesTheFormAndSizesTheWindowToIt) {
    window.show();
    Settle();
    const QRect screen = window.screen()->availableGeometry();
    for (std::size_t i = 0; i < ZoomChoices.size(); ++i) {
        const ZoomChoice& choice = ZoomChoices[i];
        window.Actions().Find(ActionName::Zoom, i)->trigger();
        Settle();
        const std::string what(choice.Caption);
        EXPECT_TRUE(window.Actions().Find(ActionName::Zoom, i)->isChecked()) << what;
        EXPECT_EQ(window.Zooming().Chosen(), choice.Value) << what;
        const double factor = window.Zooming().Factor();
        // A factor of 0.0 marks a choice without a fixed one; its factor depends on the screen and
        // is judged at the end of the loop.
        if (choice.Factor != 0.0) {
            EXPECT_EQ(factor, choice.Factor) << what;
        }
        EXPECT_EQ(form().size(), QSize(Scaled(FormNaturalSize.width(), factor), Scaled(FormNaturalSize.height(), factor))) << what;
        EXPECT_EQ(form().mapBox->size(), QSize(Scaled(440, factor), Scaled(440, factor))) << what;
        EXPECT_EQ(form().evolutionChart->size(), QSize(Scaled(251, factor), Scaled(352, factor))) << what;
        // The window holds the form whole where the screen has room, and stays on it.
        EXPECT_TRUE(screen.contains(window.geometry())) << what;
        // What the window needs besides its central widget. It is measured rather than assumed, as
        // it depends on the platform's style.
        const QSize around = window.size() - window.centralWidget()->size();
        // The same 32 pixels of margin that the expected values of FitZoom leave free.
        const bool room = (form().size() + around).width() <= screen.width() - 32 &&
                          (form().size() + around).height() <= screen.height() - 32;
        if (room) {
            EXPECT_EQ(window.centralWidget()->size(), form().size()) << what;
        }
        // Fit is the largest that has room, unless even 100 % has none.
        EXPECT_TRUE(choice.Value != Zoom::Fit || room || factor == 1.0) << "Fit: " << factor;
    }
}

/// Run on its own on a screen of 1920 x 1200 (see tests/CMakeLists.txt); passed over elsewhere.
TEST_F(WindowTest, LargeScreenFitIs150PercentAndTheWindowHoldsTheFormWhereItCan) {
    // The expectations hold for this size alone, so another screen skips the test instead of
    // failing it.
    if (window.screen()->availableGeometry().size() != QSize(1920, 1200)) GTEST_SKIP() << "another screen";
    window.show();
    Settle();
    struct Case {
        Zoom zoom;
        double factor;
        // Whether the scroll area is exactly as large as the form, so that nothing needs
        // scrolling.
        bool whole;
    };
    for (const Case& c : {Case{Zoom::Natural, 1.0, true}, Case{Zoom::OneAndAHalf, 1.5, true}, Case{Zoom::Double, 2.0, false},
                          Case{Zoom::Fit, 1.5, true}}) {
        const std::string what(ChoiceOf(c.zoom).Caption);
        window.SetZoom(c.zoom);
        Settle();
        EXPECT_EQ(window.Zooming().Factor(), c.factor) << what;
        EXPECT_EQ(window.centralWidget()->size() == form().size(), c.whole) << what;
        // Too tall for the screen, it scrolls up and down only: the window is wide enough.
        EXPECT_FALSE(static_cast<QScrollArea*>(window.centralWidget())->horizontalScrollBar()->isVisible()) << what;
        EXPECT_TRUE(window.screen()->availableGeometry().contains(window.geometry())) << what;
    }
}

TEST_F(WindowTest, ZoomingInAndOutStepsThroughTheFixedZooms) {
    // Reads the choice right after the trigger, so a step must take effect at once, without
    // waiting for events.
    const auto step = [this](QAction* action) {
        action->trigger();
        return window.Zooming().Chosen();
    };
    EXPECT_EQ(step(window.Actions().Find(ActionName::ZoomIn)), Zoom::OneAndAHalf);
    EXPECT_EQ(step(window.Actions().Find(ActionName::ZoomIn)), Zoom::Double);
    // At the largest fixed zoom a further step in changes nothing; it neither wraps round nor goes
    // on to Fit. The last step out below does the same at 100 %.
    EXPECT_EQ(step(window.Actions().Find(ActionName::ZoomIn)), Zoom::Double);
    EXPECT_EQ(step(window.Actions().Find(ActionName::ZoomOut)), Zoom::OneAndAHalf);
    EXPECT_EQ(step(window.Actions().Find(ActionName::ZoomOut)), Zoom::Natural);
    EXPECT_EQ(step(window.Actions().Find(ActionName::ZoomOut)), Zoom::Natural);
    EXPECT_TRUE(testing::ListsKey(window, "View > Zoom > 100 %", "Ctrl+0"));
    EXPECT_TRUE(testing::ListsKey(window, "View > Zoom > Zoom in", "Ctrl++, Ctrl+="));
    EXPECT_TRUE(testing::ListsKey(window, "View > Zoom > Zoom out", "Ctrl+-"));
}

TEST_F(WindowTest, FitFollowsTheWorldsCellSize) {
    window.SetZoom(Zoom::Fit);
    // 146 cells a side take 3 pixels each at 100 %.
    WorldSettings world;
    // 440 / 146 is just over 3, so the map's cells are 3 pixels, not the 8 of the picture above.
    world.Rows = world.Cols = 146;
    ASSERT_EQ(window.WorldProblem(world), std::nullopt);
    window.SetWorld(world);
    const double cellPixels = window.Zooming().Factor() * 3;
    // A factor of 4/3 passes, with cells of 4 pixels and a map of 586.67 rounded to 587; 1.5 would
    // fail, with cells of 4.5.
    EXPECT_EQ(cellPixels, std::floor(cellPixels)) << window.Zooming().Factor();
    EXPECT_EQ(form().mapBox->width(), Scaled(440, window.Zooming().Factor()));
}

TEST_F(WindowTest, APictureSavedWhileZoomedIsThePictureAt100Percent) {
    // Taken before the zoom changes, as the reference for the saved file.
    const QImage natural = form().grab(QRect(QPoint(0, 0), FormNaturalSize)).toImage();
    window.SetZoom(Zoom::Double);
    window.show();
    Settle();
    auto* area = static_cast<QScrollArea*>(window.centralWidget());
    // Scrolled to the end, so that saving must cope with a form whose top is out of view and must
    // put the position back afterwards.
    area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
    const int scrolled = area->verticalScrollBar()->value();
    testing::ScratchFolder scratch;
    ASSERT_TRUE(window.Save(RunSave::Picture, QString::fromStdString((scratch / "zoomed.png").string())));
    // Comparing QImages takes their formats into account, and a loaded PNG may have another one
    // than a grab.
    EXPECT_EQ(QImage(QString::fromStdString((scratch / "zoomed.png").string())).convertToFormat(natural.format()), natural);
    EXPECT_EQ(form().mapBox->width(), 880);
    EXPECT_EQ(area->verticalScrollBar()->value(), scrolled);
    // Without a scrolled position the check above would prove nothing: 0 would equal 0.
    EXPECT_GT(scrolled, 0);
}

}  // namespace
}  // namespace vantiro
