#include "ui/paint_box.h"

#include <QPainter>
#include <QMouseEvent>
#include <QPaintEvent>

#include <algorithm>
#include <cassert>
#include <cmath>

namespace vantiro {
namespace {
constexpr int DotsPerMeterAt96Dpi = 3780;
}

PaintBox::PaintBox(QWidget* parent, const QColor& colour) : QWidget(parent), colour_(colour) {
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PaintBox::SetSize(int width, int height) {
    resize(static_cast<int>(std::lround(width * scale_)), static_cast<int>(std::lround(height * scale_)));
    if (image_.width() == width && image_.height() == height) return;
    QImage resized(width, height, QImage::Format_RGB32);
    resized.setDotsPerMeterX(DotsPerMeterAt96Dpi);
    resized.setDotsPerMeterY(DotsPerMeterAt96Dpi);
    resized.fill(colour_);
    if (!image_.isNull()) {
        QPainter painter(&resized);
        painter.drawImage(0, 0, image_);
    }
    image_.swap(resized);
}

void PaintBox::SetDisplayScale(double scale) {
    assert(scale > 0);
    scale_ = scale;
    resize(static_cast<int>(std::lround(image_.width() * scale_)), static_cast<int>(std::lround(image_.height() * scale_)));
    update();
}

QPoint PaintBox::PicturePoint(QPointF at) const {
    // The picture pixel shown at the box's pixel under the point. The box is rounded to whole
    // pixels, so its last one may reach just past the picture.
    const auto along = [this](double x, int size) {
        return std::clamp(static_cast<int>(std::floor(std::floor(x) / scale_ + 1e-9)), 0, std::max(0, size - 1));
    };
    return {along(at.x(), image_.width()), along(at.y(), image_.height())};
}

QRect PaintBox::Shown(const QRect& picture) const {
    return {QPoint(ShownFrom(picture.left()), ShownFrom(picture.top())),
            QPoint(ShownFrom(picture.right() + 1) - 1, ShownFrom(picture.bottom() + 1) - 1)};
}

void PaintBox::OnPointer(std::function<void(std::optional<QPoint>)> moved) {
    pointerMoved_ = std::move(moved);
    setMouseTracking(true);
}

void PaintBox::mouseMoveEvent(QMouseEvent* event) {
    if (pointerMoved_) pointerMoved_(PicturePoint(event->position()));
    QWidget::mouseMoveEvent(event);
}

void PaintBox::leaveEvent(QEvent* event) {
    if (pointerMoved_) pointerMoved_(std::nullopt);
    QWidget::leaveEvent(event);
}

void PaintBox::mousePressEvent(QMouseEvent* event) {
    if (Clicked && event->button() == Qt::LeftButton) Clicked(PicturePoint(event->position()));
    QWidget::mousePressEvent(event);
}

void PaintBox::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    if (scale_ == 1.0) {
        for (const QRect& rect : event->region()) painter.drawImage(rect, image_, rect);
    } else {
        // The whole picture every time, clipped to what is repainted: a part drawn on its own
        // could round its edges otherwise than the whole does and leave a seam. Without smooth
        // scaling each picture pixel is a block of screen pixels, and a cell stays one colour.
        painter.setClipRegion(event->region());
        // A box rounded up to whole pixels has a sliver the picture does not reach.
        // (Filled first: the picture goes over as much of it as it covers.)
        const auto shownWidth = static_cast<int>(std::floor(image_.width() * scale_));
        const auto shownHeight = static_cast<int>(std::floor(image_.height() * scale_));
        painter.fillRect(QRect(shownWidth, 0, width() - shownWidth, height()), colour_);
        painter.fillRect(QRect(0, shownHeight, width(), height() - shownHeight), colour_);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        painter.scale(scale_, scale_);
        painter.drawImage(QPointF(0, 0), image_);
    }
    if (Overlay) Overlay(painter);
}

}  // namespace vantiro
