#include "ui/window_placement.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <utility>

namespace vantiro {
namespace {
// Room for the window manager's frame, which is not part of the window's own size.
constexpr int FrameRoom = 32;
// Room for the window manager's frame round a new window, between it and what it keeps off.
constexpr int Gap = 8;

bool CoversNone(const QRect& place, const std::vector<QRect>& windows) {
    return std::none_of(windows.begin(), windows.end(), [&](const QRect& other) { return other.intersects(place); });
}

bool Holds(const QRect& place, QSize least) { return place.width() >= least.width() && place.height() >= least.height(); }

/// The rectangles of `screen` that keep the gap from every one of `kept`, as large as they can
/// be: each edge the screen's or next to one of theirs. Every place clear of them lies in one.
std::vector<QRect> FreeAreas(const QRect& screen, const std::vector<QRect>& kept) {
    std::vector<int> lefts{screen.left()}, rights{screen.right()}, tops{screen.top()}, bottoms{screen.bottom()};
    std::vector<QRect> grown;
    for (const QRect& other : kept) {
        if (other.isEmpty()) continue;
        grown.push_back(other.adjusted(-Gap, -Gap, Gap, Gap));
        lefts.push_back(grown.back().right() + 1);
        rights.push_back(grown.back().left() - 1);
        tops.push_back(grown.back().bottom() + 1);
        bottoms.push_back(grown.back().top() - 1);
    }
    std::vector<QRect> free;
    for (const int top : tops) {
        for (const int bottom : bottoms) {
            for (const int left : lefts) {
                for (const int right : rights) {
                    const QRect place(QPoint(left, top), QPoint(right, bottom));
                    if (left <= right && top <= bottom && screen.contains(place) && CoversNone(place, grown)) free.push_back(place);
                }
            }
        }
    }
    return free;
}

/// Of the areas that `wanted` accepts, the one that shows the most of a view of `size`, which
/// is shrunk to it and put as near the main window's top left as it allows.
template <typename Wanted>
std::optional<QRect> Roomiest(const std::vector<QRect>& areas, QSize size, const QRect& main, Wanted wanted) {
    std::optional<QRect> best;
    int64_t shown = -1;
    for (const QRect& area : areas) {
        if (!wanted(area)) continue;
        const QSize fitted = size.boundedTo(area.size());
        if (int64_t{fitted.width()} * fitted.height() <= shown) continue;
        shown = int64_t{fitted.width()} * fitted.height();
        best = QRect(QPoint(std::clamp(main.left(), area.left(), area.right() + 1 - fitted.width()),
                            std::clamp(main.top(), area.top(), area.bottom() + 1 - fitted.height())),
                     fitted);
    }
    return best;
}

/// The new view of `size` under the open view `other`, in the place clear of `kept` that holds
/// `other`: both as tall as they want where the place allows, else each giving up the same
/// share of what it has above its least. Of such places, the one that shows the most of it.
std::optional<std::pair<QRect, QRect>> StackedWith(const QRect& screen, const std::vector<QRect>& kept, const OpenView& other,
                                                   QSize size, QSize least) {
    const QRect& frame = other.Frame;
    std::optional<std::pair<QRect, QRect>> best;
    for (const QRect& area : FreeAreas(screen, kept)) {
        if (!area.contains(frame)) continue;
        const int width = std::min(size.width(), area.right() + 1 - frame.left());
        if (width < least.width()) continue;
        const int64_t slackOther = std::max(0, frame.height() - other.Least.height());
        const int64_t slackNew = std::max(0, size.height() - least.height());
        const int64_t excess = std::max(0, frame.height() + Gap + size.height() - area.height());
        if (excess > slackOther + slackNew) continue;
        const int cutOther = excess == 0 ? 0 : static_cast<int>(excess * slackOther / (slackOther + slackNew));
        const int heightOther = frame.height() - cutOther;
        const int heightNew = size.height() - static_cast<int>(excess - cutOther);
        if (best && int64_t{width} * heightNew <= int64_t{best->second.width()} * best->second.height()) continue;
        const int top = std::clamp(frame.top(), area.top(), area.bottom() + 1 - (heightOther + Gap + heightNew));
        best = {QRect(frame.left(), top, frame.width(), heightOther),
                QRect(frame.left(), top + heightOther + Gap, width, heightNew)};
    }
    return best;
}

}  // namespace

ViewPlace PlaceBeside(const ViewRoom& room, QSize size, QSize least) {
    const QRect& screen = room.Screen;
    std::vector<QRect> others;
    for (const OpenView& other : room.Others) others.push_back(other.Frame);
    const auto at = [&others](const QRect& place) { return ViewPlace{place, others}; };
    // Before any screen is known, to the main window's right as on a screen large enough.
    if (screen.isEmpty()) return at({QPoint(room.Main.right() + 1 + Gap, room.Main.top()), size});
    std::vector<QRect> windows{room.Main};
    windows.insert(windows.end(), others.begin(), others.end());
    // Whole beside a window, level with it where the screen allows.
    const int level = std::max(screen.top(), screen.bottom() + 1 - size.height());
    const int aligned = std::max(screen.left(), screen.right() + 1 - size.width());
    const auto right = [&](const QRect& w) { return QPoint(w.right() + 1 + Gap, std::clamp(w.top(), screen.top(), level)); };
    const auto left = [&](const QRect& w) { return QPoint(w.left() - Gap - size.width(), std::clamp(w.top(), screen.top(), level)); };
    const auto below = [&](const QRect& w) { return QPoint(std::clamp(w.left(), screen.left(), aligned), w.bottom() + 1 + Gap); };
    const auto above = [&](const QRect& w) { return QPoint(std::clamp(w.left(), screen.left(), aligned), w.top() - Gap - size.height()); };
    std::vector<QPoint> corners{right(room.Main), left(room.Main), below(room.Main), above(room.Main)};
    for (const QRect& other : others) corners.insert(corners.end(), {right(other), below(other), left(other), above(other)});
    for (const QPoint& corner : corners) {
        if (const QRect place(corner, size); screen.contains(place) && CoversNone(place, windows)) return at(place);
    }
    // Shrunk: off the main window, else over its lower part, else anywhere off the map, else
    // stacked with another view in its place. Another view is covered rather than a view shrunk
    // below its least, which would show nothing.
    const auto any = [](const QRect&) { return true; };
    const auto keeps = [least](const QRect& area) { return Holds(area, least); };
    const auto under = [&](const QRect& area) { return Holds(area, least) && area.top() > room.Map.bottom(); };
    std::vector<QRect> mapAndViews{room.Map};
    mapAndViews.insert(mapAndViews.end(), others.begin(), others.end());
    const std::vector<QRect> offMain = FreeAreas(screen, windows);
    const std::vector<QRect> offMap = FreeAreas(screen, mapAndViews);
    const std::vector<QRect> offMapOnly = FreeAreas(screen, {room.Map});
    if (auto place = Roomiest(offMain, size, room.Main, keeps)) return at(*place);
    if (auto place = Roomiest(offMap, size, room.Main, under)) return at(*place);
    if (auto place = Roomiest(offMap, size, room.Main, keeps)) return at(*place);
    for (std::size_t i = 0; i < others.size(); ++i) {
        std::vector<QRect> kept = mapAndViews;
        kept.erase(kept.begin() + 1 + static_cast<std::ptrdiff_t>(i));
        if (auto stacked = StackedWith(screen, kept, room.Others[i], size, least)) {
            ViewPlace place = at(stacked->second);
            place.Others[i] = stacked->first;
            return place;
        }
    }
    if (auto place = Roomiest(offMapOnly, size, room.Main, keeps)) return at(*place);
    if (auto place = Roomiest(offMap, size, room.Main, any)) return at(*place);
    if (auto place = Roomiest(offMapOnly, size, room.Main, any)) return at(*place);
    // A map that fills the screen leaves nothing: the screen's bottom right corner.
    const QSize fitted = size.boundedTo(screen.size());
    return at({QPoint(screen.right() + 1 - fitted.width(), screen.bottom() + 1 - fitted.height()), fitted});
}

QRect WhereverScrolled(const QRect& shown, QPoint offset, QPoint least, QPoint most, const QRect& frame) {
    return (shown.translated(offset - least) | shown.translated(offset - most)) & frame;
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
