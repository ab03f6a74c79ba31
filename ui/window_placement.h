#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

#include <vector>

namespace vantiro {

/// Where a window of `size` first opens on a screen whose free area is `screen`, beside the
/// windows already there (`taken`, the main window's frame first): to the right of one of them,
/// else below, to the left or above, wherever it fits whole and covers none of them. Where no
/// place does, at the screen's right edge level with the main window, which keeps it off the map
/// at the form's left.
QPoint PlaceBeside(const std::vector<QRect>& taken, QSize size, const QRect& screen);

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
