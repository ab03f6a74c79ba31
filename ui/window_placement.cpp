#include "window_placement.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace vantiro {
namespace {
// Room for the window manager's frame, which is not part of the window's own size.
constexpr int FrameRoom = 32;
}  // namespace

QPoint PlaceBeside(const std::vector<QRect>& taken, QSize size, const QRect& screen) {
    // Room for the window manager's frame round the new window.
    constexpr int Gap = 8;
    const auto fits = [&](const QRect& place) {
        return screen.contains(place) &&
               std::none_of(taken.begin(), taken.end(), [&](const QRect& other) { return other.intersects(place); });
    };
    for (const QRect& beside : taken) {
        const std::array<QPoint, 4> sides{QPoint(beside.right() + 1 + Gap, beside.top()),
                                          QPoint(beside.left(), beside.bottom() + 1 + Gap),
                                          QPoint(beside.left() - Gap - size.width(), beside.top()),
                                          QPoint(beside.left(), beside.top() - Gap - size.height())};
        for (const QPoint& corner : sides) {
            if (fits(QRect(corner, size))) return corner;
        }
    }
    const int top = taken.empty() ? screen.top() : taken.front().top();
    return {std::max(screen.left(), screen.right() + 1 - size.width()),
            std::clamp(top, screen.top(), std::max(screen.top(), screen.bottom() + 1 - size.height()))};
}

QRect FitToScreen(const QRect& wanted, const QRect& screen) {
    if (screen.isEmpty()) return wanted;
    const QSize size = wanted.size().boundedTo(QSize(std::max(1, screen.width() - FrameRoom), std::max(1, screen.height() - FrameRoom)));
    const int left = std::clamp(wanted.left(), screen.left(), std::max(screen.left(), screen.right() + 1 - FrameRoom - size.width()));
    const int top = std::clamp(wanted.top(), screen.top(), std::max(screen.top(), screen.bottom() + 1 - FrameRoom - size.height()));
    return {QPoint(left, top), size};
}

double FitZoom(QSize form, QSize around, const QRect& screen, int cellPixels) {
    // Below 100 % the controls' own parts (radio circles, frames) no longer shrink with their
    // faces and crowd each other: a screen too small scrolls the form instead.
    constexpr double Least = 1.0;
    constexpr double Most = 4.0;
    if (screen.isEmpty() || form.isEmpty()) return 1.0;
    const double room = std::min(static_cast<double>(screen.width() - FrameRoom - around.width()) / form.width(),
                                 static_cast<double>(screen.height() - FrameRoom - around.height()) / form.height());
    double factor = std::min(room, Most);
    // The small allowance keeps an exact fit, such as 12 / 8, from being rounded a step down.
    if (const double cell = factor * cellPixels; cellPixels > 0 && cell >= 1.0) {
        factor = std::floor(cell + 1e-9) / cellPixels;
    }
    return std::max(factor, Least);
}

}  // namespace vantiro
