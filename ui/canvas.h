#pragma once

#include <QColor>
#include <QFont>
#include <QPoint>
#include <QString>

#include <initializer_list>

class QImage;
class QPainter;

namespace vantiro {

/// The drawing calls the views make, with the pixel rules they are written for, on an image:
/// no antialiasing, one-pixel pens, rectangles that leave their right and bottom edges
/// unpainted and lines that stop short of their end point.
class Canvas {
public:
    explicit Canvas(QImage& image) : image_(image) {}

    QColor PenColor{Qt::black};
    QColor BrushColor{Qt::white};
    /// Font of TextOut; its size is in points at 96 pixels per inch.
    struct {
        QString Name{QStringLiteral("Arial")};
        bool Bold = false;
        QColor Color{Qt::black};
        int Size = 8;
    } Font;

    /// Outlines x1..x2-1 by y1..y2-1 with the pen and fills the inside with the brush.
    void Rectangle(int x1, int y1, int x2, int y2);
    /// Fills the polygon with the brush and outlines it, end points included, with the pen.
    void Polygon(std::initializer_list<QPoint> points);
    void MoveTo(int x, int y) { penPosition_ = {x, y}; }
    /// A pen line from the pen position to (x, y), the end point itself left unpainted.
    void LineTo(int x, int y);
    /// `text` with its top-left corner at (x, y), on a background of the brush colour.
    void TextOut(int x, int y, const QString& text);
    /// The same through `painter`, which may scale it: a zoomed box's texts drawn sharp over
    /// its picture.
    void TextOut(QPainter& painter, int x, int y, const QString& text) const;

private:
    QFont CurrentFont() const;
    void SetPixel(int x, int y, QRgb colour);

    QImage& image_;
    QPoint penPosition_{0, 0};
};

}  // namespace vantiro
