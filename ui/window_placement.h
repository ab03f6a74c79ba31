#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

#include <vector>

namespace vantiro {

/// Another view open: its frame, and the least it may be shrunk to to make room beside it.
struct OpenView {
    QRect Frame;
    QSize Least;
};

/// What a view (the Measures or Impact window) first opens among, all in screen coordinates:
/// the screen's free area, the main window's frame, where its map box lies (wherever the form
/// is scrolled), and the other views open.
struct ViewRoom {
    QRect Screen;
    QRect Main;
    QRect Map;
    std::vector<OpenView> Others;
};

/// Where a view opens, and the frames of the other views after (in the order of
/// ViewRoom::Others), which it shrinks where it shares their place.
struct ViewPlace {
    QRect Place;
    std::vector<QRect> Others;
};

/// Where a view that would have `size` (its frame included) first opens, frame included: beside
/// the main window (to its right, else left, below or above) or beside another view, whole and
/// over none of them; else shrunk, off the main window, where it keeps `least`; else over the
/// main window's lower part, under the map, where it keeps `least`; else beside the map where it
/// keeps the most of itself. Never over the map, nor over another view where it can help it:
/// rather stacked with one in its place, both shrunk as far as their least. The main window
/// stays as it is.
ViewPlace PlaceBeside(const ViewRoom& room, QSize size, QSize least);

/// Where the box `shown` of a scrolled form lies at one scroll position or another, cut to the
/// main window's frame `frame`: `shown` is where it lies now, at the offsets `offset`, which
/// go from `least` to `most`. A view that keeps off it is not covered by the map once the form
/// is scrolled back.
QRect WhereverScrolled(const QRect& shown, QPoint offset, QPoint least, QPoint most, const QRect& frame);

/// The window `wanted` moved and, only where it must, shrunk so that it lies whole on the free
/// area `screen` (an empty screen, as before any is known, leaves it as it is).
QRect FitToScreen(const QRect& wanted, const QRect& screen);

/// View > Zoom > Fit: the largest factor that the form of `form` pixels at 100 % can be shown at
/// with the window whole on the free area `screen`, where the window adds `around` to the form
/// (its bars; room for the window manager's frame is kept as FitToScreen keeps it). Rounded
/// down to whole screen pixels per map cell (k / cellPixels) while a cell of `cellPixels` at
/// 100 % (MapScale::CellPixels, 0 for a pooled map) still takes a pixel or more. From 1 (a
/// smaller screen scrolls the form), to 4; 1 while no screen is known.
double FitZoom(QSize form, QSize around, const QRect& screen, int cellPixels);

}  // namespace vantiro
