/*
 * Pins down which pixels the drawing calls of Canvas touch, by drawing on a small white image and
 * reading it back. The edge rules differ between calls: a rectangle and a line leave out their far
 * end, while a polygon includes its corners.
 */
#include <gtest/gtest.h>

#include <QImage>

#include "ui/canvas.h"

namespace vantiro {
namespace {

class CanvasTest : public ::testing::Test {
protected:
    // A QImage made from a size holds undefined pixels until it is filled.
    CanvasTest() { image.fill(Qt::white); }
    // Masks off the alpha byte, which is 0xFF for this format, so that the colours below can be
    // written as plain RGB.
    QRgb At(int x, int y) const { return image.pixel(x, y) & 0xFFFFFF; }

    // Has to come before canvas, which is constructed from it.
    QImage image{20, 20, QImage::Format_RGB32};
    Canvas canvas{image};
    static constexpr QRgb White = 0xFFFFFF, Red = 0xFF0000, Blue = 0x0000FF;
};

TEST_F(CanvasTest, RectangleOutlinesWithThePenFillsWithTheBrushAndSparesItsFarEdges) {
    canvas.PenColor = QColor(Red);
    canvas.BrushColor = QColor(Blue);
    canvas.Rectangle(2, 3, 6, 8);
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 20; ++x) {
            QRgb expected = White;
            // The far corner (6, 8) is excluded: columns 2 to 5 and rows 3 to 7 are drawn, with
            // the outline on 5 and 7.
            if (x >= 2 && x <= 5 && y >= 3 && y <= 7) {
                expected = (x == 2 || x == 5 || y == 3 || y == 7) ? Red : Blue;
            }
            ASSERT_EQ(At(x, y), expected) << x << "," << y;
        }
    }
}

TEST_F(CanvasTest, RectangleReachingPastTheImageIsClipped) {
    canvas.PenColor = QColor(Red);
    canvas.BrushColor = QColor(Blue);
    canvas.Rectangle(0, 0, 800, 600);
    EXPECT_EQ(At(0, 0), Red);
    EXPECT_EQ(At(0, 19), Red);
    EXPECT_EQ(At(19, 0), Red);
    EXPECT_EQ(At(19, 19), Blue);  // the outline lies outside
}

TEST_F(CanvasTest, LineToStopsShortOfItsEndPoint) {
    canvas.PenColor = QColor(Red);
    canvas.MoveTo(1, 1);
    canvas.LineTo(1, 5);
    // Continues from (1, 5), the end that the first line left undrawn, so the corner is filled and
    // only the last end (6, 5) stays white.
    canvas.LineTo(6, 5);
    for (int y = 1; y <= 5; ++y) EXPECT_EQ(At(1, y), Red) << y;
    for (int x = 1; x <= 5; ++x) EXPECT_EQ(At(x, 5), Red) << x;
    EXPECT_EQ(At(6, 5), White);
    EXPECT_EQ(At(1, 0), White);
}

TEST_F(CanvasTest, PolygonCoversItsCornersInclusively) {
    canvas.PenColor = QColor(Red);
    // Pen and brush share a colour, so this checks the area covered, 2 to 6 by 4 to 9, and not
    // where outline meets filling.
    canvas.BrushColor = QColor(Red);
    canvas.Polygon({{2, 4}, {6, 4}, {6, 9}, {2, 9}});
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 20; ++x) {
            const bool inside = x >= 2 && x <= 6 && y >= 4 && y <= 9;
            ASSERT_EQ(At(x, y), inside ? Red : White) << x << "," << y;
        }
    }
}

TEST_F(CanvasTest, TextOutPutsItsTopLeftCornerAtThePointOnTheBrush) {
    QImage wide(200, 40, QImage::Format_RGB32);
    wide.fill(Qt::white);
    Canvas text(wide);
    text.BrushColor = QColor(Blue);
    text.Font.Name = QStringLiteral("Times New Roman");
    text.Font.Color = QColor(Red);
    text.Font.Size = 11;
    text.TextOut(10, 5, QStringLiteral("Round"));
    // The brush fills the text's background from exactly this point; the pixels to its left and
    // above it stay white.
    EXPECT_EQ(wide.pixel(10, 5) & 0xFFFFFF, Blue);
    EXPECT_EQ(wide.pixel(9, 5) & 0xFFFFFF, White);
    EXPECT_EQ(wide.pixel(10, 4) & 0xFFFFFF, White);
    // Smoothed letters: their cores in the font's colour, their edges blended into the brush.
    int red = 0;
    // Counts strongly red pixels instead of comparing shapes, which vary with the fonts installed.
    // Each match adds 1, and blended edges that miss the limits are not counted.
    for (int y = 5; y < 40; ++y) {
        for (int x = 10; x < 200; ++x) red += qRed(wide.pixel(x, y)) > 200 && qBlue(wide.pixel(x, y)) < 100;
    }
    EXPECT_GT(red, 20);
}

}  // namespace
}  // namespace vantiro
