#pragma once

#include <QColor>
#include <QPoint>

#include <optional>

#include "canvas.h"
#include "world_state.h"

namespace vantiro {

// The map of the grid: cell (Row, Col) is the 8 x 8 square at x = 8 (Row - 1), y = 8 (Col - 1).
// These draw and remember nothing; the far corner they are given for whole-box fills is the
// window's outer size, which always reaches past the box.

inline constexpr int MapWidth = 440;
inline constexpr int MapHeight = 440;

/// The cell whose square holds `pixel`, if any.
std::optional<CellPos> CellAtPixel(QPoint pixel);

/// The whole box black.
void StrategyMap(Canvas& canvas, int formWidth, int formHeight);
/// Every cell in its group's colour, column strips from left to right.
void DrawMap(Canvas& canvas, const WorldState& world);
/// One cell in the colour of `group`, whatever the grid holds.
void RepaintCell(Canvas& canvas, int32_t row, int32_t col, int32_t group);
/// The whole box in `windowColour`, with the current pen.
void PaintB(Canvas& canvas, int formWidth, int formHeight, const QColor& windowColour);

}  // namespace vantiro
