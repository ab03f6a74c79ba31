#include "ui/eliding_label.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace vantiro {

ElidingLabel::ElidingLabel(QWidget* parent) : QLabel(parent) { setTextFormat(Qt::PlainText); }

void ElidingLabel::SetRoomFor(const QStringList& texts) {
    room_ = texts;
    MeasureRoom();
}

void ElidingLabel::MeasureRoom() {
    roomWidth_ = 0;
    // The font's own measure, to the pixel above: a text that is whole where it was measured is
    // never elided for a fraction of a pixel when drawn.
    const QFontMetricsF metrics(font());
    for (const QString& text : room_) roomWidth_ = std::max(roomWidth_, static_cast<int>(std::ceil(metrics.horizontalAdvance(text))));
    updateGeometry();
}

QRect ElidingLabel::TextRoom() const { return contentsRect().adjusted(margin(), margin(), -margin(), -margin()); }

bool ElidingLabel::Elided() const { return QFontMetricsF(font()).horizontalAdvance(text()) > TextRoom().width(); }

QSize ElidingLabel::sizeHint() const {
    const QMargins margins = contentsMargins();
    return {roomWidth_ + margins.left() + margins.right() + 2 * margin(), QLabel::sizeHint().height()};
}

QSize ElidingLabel::minimumSizeHint() const {
    // Room for the ellipsis, which says there is more (with a pixel to spare: the font's
    // measure is rounded).
    const QMargins margins = contentsMargins();
    return {fontMetrics().horizontalAdvance(QStringLiteral("…")) + 1 + margins.left() + margins.right() + 2 * margin(),
            QLabel::minimumSizeHint().height()};
}

bool ElidingLabel::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip && Elided() && toolTip().isEmpty()) {
        QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), text(), this);
        return true;
    }
    return QLabel::event(event);
}

void ElidingLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect room = TextRoom();
    // Cut short only where Elided() says so, which the room was measured for.
    style()->drawItemText(&painter, room, static_cast<int>(alignment()), palette(), isEnabled(),
                          Elided() ? fontMetrics().elidedText(text(), Qt::ElideRight, room.width()) : text(), foregroundRole());
}

void ElidingLabel::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange) MeasureRoom();
}

}  // namespace vantiro
