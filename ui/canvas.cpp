/*
 * Draws shapes and text on an image the caller owns. Rectangle and LineTo write pixels straight
 * into its scan lines and clip for themselves, while Polygon and TextOut go through a QPainter.
 * Colours and font are read at each call, so they must be set first; the pen position carries over
 * from one line to the next.
 */
#include "ui/canvas.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPolygon>

#include <algorithm>
#include <cstdlib>

#include "ui/fonts.h"

namespace vantiro {

void Canvas::SetPixel(int x, int y, QRgb colour) {
    if (x >= 0 && y >= 0 && x < image_.width() && y < image_.height()) {
        // The cast needs an image of 32 bits a pixel.
        reinterpret_cast<QRgb*>(image_.scanLine(y))[x] = colour;
    }
}

void Canvas::Rectangle(int x1, int y1, int x2, int y2) {
    if (x2 <= x1 || y2 <= y1) return;
    const QRgb pen = PenColor.rgb();
    const QRgb brush = BrushColor.rgb();
    const int left = std::max(x1, 0), right = std::min(x2, image_.width());
    const int top = std::max(y1, 0), bottom = std::min(y2, image_.height());
    for (int y = top; y < bottom; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image_.scanLine(y));
        // Edges are tested against the unclipped corners, so a box cut off by the image gets no
        // false border: from x1 = -5 to x2 = 10, column 0 is brush and column 9 pen.
        const bool edgeRow = y == y1 || y == y2 - 1;
        for (int x = left; x < right; ++x) {
            line[x] = edgeRow || x == x1 || x == x2 - 1 ? pen : brush;
        }
    }
}

void Canvas::Polygon(std::initializer_list<QPoint> points) {
    QPainter painter(&image_);
    painter.setRenderHint(QPainter::Antialiasing, false);
    QPen pen(PenColor);
    pen.setWidth(0);
    painter.setPen(pen);
    painter.setBrush(BrushColor);
    painter.drawPolygon(QPolygon(QList<QPoint>(points)));
}

void Canvas::LineTo(int x, int y) {
    // Bresenham from the pen position; the last pixel is left out so that joined lines do not
    // paint their corners twice.
    const QRgb pen = PenColor.rgb();
    int x0 = penPosition_.x(), y0 = penPosition_.y();
    const int dx = std::abs(x - x0), dy = -std::abs(y - y0);
    const int sx = x0 < x ? 1 : -1, sy = y0 < y ? 1 : -1;
    int error = dx + dy;
    while (x0 != x || y0 != y) {
        SetPixel(x0, y0, pen);
        // Taken once, so both tests judge the same error and a step can be diagonal. From (0, 0)
        // to (3, 1) this paints (0, 0), (1, 0) and (2, 1).
        const int doubled = 2 * error;
        if (doubled >= dy) {
            error += dy;
            x0 += sx;
        }
        if (doubled <= dx) {
            error += dx;
            y0 += sy;
        }
    }
    penPosition_ = {x, y};
}

QFont Canvas::CurrentFont() const {
    QFont font = NamedFace(Font.Name, Font.Bold);
    font.setPointSize(Font.Size);
    return font;
}

void Canvas::TextOut(int x, int y, const QString& text) {
    QPainter painter(&image_);
    TextOut(painter, x, y, text);
}

void Canvas::TextOut(QPainter& painter, int x, int y, const QString& text) const {
    // Text is smoothed: unsmoothed bold serifs at ten points crowd their letters together.
    // Shapes stay one-pixel exact.
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setFont(CurrentFont());
    const QFontMetrics metrics = painter.fontMetrics();
    painter.fillRect(x, y, metrics.horizontalAdvance(text), metrics.height(), BrushColor);
    painter.setPen(Font.Color);
    // drawText places the baseline, so the ascent is added to make y the top.
    painter.drawText(x, y + metrics.ascent(), text);
}

}  // namespace vantiro
