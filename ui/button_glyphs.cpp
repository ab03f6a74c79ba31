/*
 * Paints two button icons in code, each on a transparent pixmap from Blank, with later shapes
 * covering earlier ones.
 */
#include "ui/button_glyphs.h"

#include <QPainter>
#include <QPixmap>
#include <QPolygon>

namespace vantiro {
namespace {

QPixmap Blank() {
    QPixmap pixmap(18, 18);
    // A new pixmap's contents are undefined until filled.
    pixmap.fill(Qt::transparent);
    return pixmap;
}

}  // namespace

QIcon CheckMarkGlyph() {
    QPixmap pixmap = Blank();
    QPainter painter(&pixmap);
    painter.setPen(QPen(QColor(0, 100, 0), 1));
    painter.setBrush(QColor(0, 160, 0));
    painter.drawPolygon(QPolygon({{2, 9}, {5, 6}, {8, 9}, {14, 2}, {16, 5}, {8, 15}}));
    return QIcon(pixmap);
}

QIcon DoorGlyph() {
    QPixmap pixmap = Blank();
    QPainter painter(&pixmap);
    // Frame, dark doorway, and the door swung open toward the viewer.
    painter.setPen(QColor(64, 64, 64));
    painter.setBrush(QColor(96, 96, 96));
    // An outlined rectangle reaches one pixel past its size, here x 4 to 14 and y 5 to 17, the
    // last row.
    painter.drawRect(4, 5, 10, 12);
    painter.setBrush(QColor(0, 0, 0));
    painter.drawRect(6, 7, 6, 10);
    painter.setBrush(QColor(160, 112, 48));
    // The door ends at x 10, leaving the doorway dark from there to its right edge.
    painter.drawPolygon(QPolygon({{6, 7}, {10, 9}, {10, 17}, {6, 17}}));
    painter.setPen(QColor(0, 96, 0));
    painter.setBrush(QColor(0, 220, 0));
    painter.drawEllipse(7, 0, 3, 3);
    return QIcon(pixmap);
}

}  // namespace vantiro
