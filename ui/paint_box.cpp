#include "paint_box.h"

#include <QPainter>
#include <QMouseEvent>
#include <QPaintEvent>

namespace vantiro {
namespace {
constexpr int DotsPerMeterAt96Dpi = 3780;
}

PaintBox::PaintBox(QWidget* parent, const QColor& colour) : QWidget(parent), colour_(colour) {
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PaintBox::SetSize(int width, int height) {
    resize(width, height);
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

void PaintBox::OnPointer(std::function<void(std::optional<QPoint>)> moved) {
    pointerMoved_ = std::move(moved);
    setMouseTracking(true);
}

void PaintBox::mouseMoveEvent(QMouseEvent* event) {
    if (pointerMoved_) pointerMoved_(event->position().toPoint());
    QWidget::mouseMoveEvent(event);
}

void PaintBox::leaveEvent(QEvent* event) {
    if (pointerMoved_) pointerMoved_(std::nullopt);
    QWidget::leaveEvent(event);
}

void PaintBox::mousePressEvent(QMouseEvent* event) {
    if (Clicked && event->button() == Qt::LeftButton) Clicked(event->position().toPoint());
    QWidget::mousePressEvent(event);
}

void PaintBox::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    for (const QRect& rect : event->region()) painter.drawImage(rect, image_, rect);
    if (Overlay) Overlay(painter);
}

}  // namespace vantiro
