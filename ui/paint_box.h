#pragma once

#include <QImage>
#include <QWidget>

#include <cmath>
#include <functional>
#include <optional>

class QPainter;

#include "ui/canvas.h"

namespace vantiro {

/// A box that shows what is drawn on its canvas. The picture lives in an image of the box's
/// own; what the canvas draws reaches the screen with the next repaint of the box.
class PaintBox : public QWidget {
public:
    PaintBox(QWidget* parent, const QColor& colour);

    /// Sizes the picture, and the box to show it at the display scale, shown or not; what was
    /// drawn stays in the corner.
    void SetSize(int width, int height);
    /// Shows the picture `scale` times its size (1 as drawn), each pixel a block of whole screen
    /// pixels where the scale allows: nothing blurs. The picture itself, and the points that
    /// OnPointer, Clicked and Overlay deal in, stay as drawn.
    void SetDisplayScale(double scale);
    double DisplayScale() const { return scale_; }
    /// The box's pixels that show the picture's pixels `picture`. An unsmoothed scaling shows
    /// at each pixel of the box the picture pixel under its top-left corner.
    QRect Shown(const QRect& picture) const;

    Canvas& canvas() { return canvas_; }
    const QImage& image() const { return image_; }
    /// Asks for the box to be shown anew; the window system decides when.
    void Changed() { update(); }

    /// Told where the pointer is over the picture, nothing when it leaves; setting it makes the
    /// box follow the pointer.
    void OnPointer(std::function<void(std::optional<QPoint>)> moved);
    /// Told where the picture is clicked.
    std::function<void(QPoint)> Clicked;
    /// Draws over the picture on the screen only: what it draws stays out of image(), which
    /// saves and tests compare with the grid.
    std::function<void(QPainter&)> Overlay;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    /// The picture's pixel shown at `at`, a point of the box.
    QPoint PicturePoint(QPointF at) const;
    /// The first pixel of the box along a side that shows the picture's pixel `x` on it.
    int ShownFrom(int x) const { return static_cast<int>(std::ceil(x * scale_ - 1e-9)); }

    QColor colour_;
    double scale_ = 1.0;
    QImage image_;
    std::function<void(std::optional<QPoint>)> pointerMoved_;
    Canvas canvas_{image_};
};

}  // namespace vantiro
