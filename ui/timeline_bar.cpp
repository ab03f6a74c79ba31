#include "ui/timeline_bar.h"

#include <QMouseEvent>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionSlider>

namespace vantiro {

TimelineBar::TimelineBar(QWidget* parent) : QSlider(Qt::Horizontal, parent) {
    setRange(0, 0);
    setPageStep(10);
    // The menu's keys move through the rounds; the bar is for the pointer.
    setFocusPolicy(Qt::NoFocus);
    connect(this, &QSlider::valueChanged, this, [this](int round) {
        if (Chosen) Chosen(round);
    });
}

void TimelineBar::ShowRounds(int32_t shown, int32_t latest) {
    const QSignalBlocker quiet(this);
    setRange(0, latest);
    setValue(shown);
}

QSize TimelineBar::sizeHint() const { return {64, QSlider::sizeHint().height()}; }

void TimelineBar::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && maximum() > minimum()) {
        QStyleOptionSlider option;
        initStyleOption(&option);
        const QRect groove = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
        const QRect handle = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
        if (!handle.contains(event->position().toPoint())) {
            const int span = groove.width() - handle.width();
            const int at = event->position().toPoint().x() - groove.x() - handle.width() / 2;
            setValue(QStyle::sliderValueFromPosition(minimum(), maximum(), at, span));
        }
    }
    // The handle is under the pointer now: the press takes hold of it for a drag.
    QSlider::mousePressEvent(event);
}

}  // namespace vantiro
