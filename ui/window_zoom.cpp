/*
 * Turns a chosen zoom into a factor, scales the form by it, then sizes the window from the scaled
 * form, its bars and the screen's free area. Set keeps the factor in factor_, from which Beyond
 * steps to the next fixed choice.
 */
#include "ui/window_zoom.h"

#include <QMainWindow>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>

#include <cmath>

#include "ui/form.h"
#include "ui/form_layout.h"
#include "ui/map_view.h"
#include "ui/paint_box.h"
#include "ui/window_placement.h"

namespace vantiro {

void WindowZoom::Set(Zoom zoom, const WorldSettings& world) {
    zoom_ = zoom;
    const QRect screen = window_.screen() ? window_.screen()->availableGeometry() : QRect();
    const QSize around(0, window_.menuBar()->sizeHint().height() + window_.statusBar()->sizeHint().height());
    factor_ = zoom == Zoom::Fit ? FitZoom(FormNaturalSize, around, screen, MapScale(world.Rows, world.Cols).CellPixels())
                                : ChoiceOf(zoom).Factor;
    // Scaled before its size is read below, so that the window is measured for the new factor.
    form_.SetZoom(factor_);
    QSize wanted = form_.size() + around;
    // A form that scrolls one way needs room for its scroll bar across, or it scrolls both ways.
    const QSize fitted = FitToScreen(QRect(window_.pos(), wanted), screen).size();
    const int bar = window_.style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // A form cut in height scrolls down, and that bar takes width: 800 wide with a bar of 16 asks
    // for 816. The result is fitted again, since the bar may pass the screen's edge.
    if (fitted.height() < wanted.height()) wanted.rwidth() += bar;
    if (fitted.width() < wanted.width()) wanted.rheight() += bar;
    const QRect place = FitToScreen(QRect(window_.pos(), wanted), screen);
    window_.resize(place.size());
    window_.move(place.topLeft());
}

std::optional<Zoom> WindowZoom::Beyond(int direction) const {
    // From Fit too, which may lie between the fixed ones.
    const ZoomChoice* next = nullptr;
    for (const ZoomChoice& choice : ZoomChoices) {
        if (choice.Factor == 0.0) continue;
        // The margin keeps the choice already shown from counting as its own neighbour through
        // rounding.
        const bool beyond = direction > 0 ? choice.Factor > factor_ + 1e-9 : choice.Factor < factor_ - 1e-9;
        if (beyond && (next == nullptr || std::abs(choice.Factor - factor_) < std::abs(next->Factor - factor_))) next = &choice;
    }
    if (next == nullptr) return std::nullopt;
    return next->Value;
}

}  // namespace vantiro
