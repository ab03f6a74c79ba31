#include "eliding_label.h"

#include <QEvent>
#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QToolTip>

#include <algorithm>

namespace vantiro {

ElidingLabel::ElidingLabel(QWidget* parent) : QLabel(parent) { setTextFormat(Qt::PlainText); }

void ElidingLabel::SetRoomFor(const QStringList& texts) {
    room_ = texts;
    MeasureRoom();
}

void ElidingLabel::MeasureRoom() {
    roomWidth_ = 0;
    for (const QString& text : room_) roomWidth_ = std::max(roomWidth_, fontMetrics().horizontalAdvance(text));
    updateGeometry();
}

QRect ElidingLabel::TextRoom() const { return contentsRect().adjusted(margin(), margin(), -margin(), -margin()); }

bool ElidingLabel::Elided() const { return fontMetrics().horizontalAdvance(text()) > TextRoom().width(); }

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
    if (event->type() == QEvent::ToolTip && Elided() && !toolTip().contains(text())) {
        const QString tip = toolTip().isEmpty() ? text() : text() + QLatin1Char('\n') + toolTip();
        QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), tip, this);
        return true;
    }
    return QLabel::event(event);
}

void ElidingLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect room = TextRoom();
    style()->drawItemText(&painter, room, static_cast<int>(alignment()), palette(), isEnabled(),
                          fontMetrics().elidedText(text(), Qt::ElideRight, room.width()), foregroundRole());
}

void ElidingLabel::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange) MeasureRoom();
}

}  // namespace vantiro
