#pragma once

#include <QColor>
#include <QPoint>
#include <QRect>

#include <optional>
#include <utility>
#include <vector>

#include "ui/canvas.h"
#include "model/world_state.h"

namespace vantiro {

// The map of the grid in its 440 x 440 box: rows along x, columns along y, cell (1, 1) at the
// top left. These draw and remember nothing; the far corner they are given for whole-box fills
// is the window's outer size, which always reaches past the box.

inline constexpr int MapWidth = 440;
inline constexpr int MapHeight = 440;

/// The box outside the world, where the world is not square: a neutral grey that is none of the
/// groups' colours, nor the empty cells' black, nor any mean that a pooled pixel of up to 64
/// cells shows.
inline constexpr QRgb OutsideTheWorld = qRgb(127, 127, 127);

/// How a grid of rows x cols cells fits the box: whole pixels per cell while they fit (8 for the
/// 55 x 55 grid, each cell outlined in black while it is large enough to show it), otherwise
/// each pixel stands for the cells whose centres fall in it.
class MapScale {
public:
    MapScale(int32_t rows, int32_t cols, int boxSize = MapWidth);

    /// The grid it was made for.
    int32_t Rows() const { return rows_; }
    int32_t Cols() const { return cols_; }
    /// Pixels a cell takes along each axis; 0 when a pixel stands for several cells.
    int CellPixels() const { return cellPixels_; }
    /// The cell whose square holds `pixel`, or for a pixel of several cells its first one.
    std::optional<CellPos> CellAt(QPoint pixel) const;
    /// The square of `cell`: its left, top, right and bottom edges (right and bottom outside).
    QRect SquareOf(CellPos cell) const;
    /// The pixel a cell falls in, when a pixel stands for several cells.
    QPoint PixelOf(CellPos cell) const;
    /// The rows (along x) or columns (along y) whose centres fall in pixel `p`, first and last.
    std::pair<int32_t, int32_t> RowsAt(int p) const { return {firstRow_[p], firstRow_[p + 1] - 1}; }
    std::pair<int32_t, int32_t> ColsAt(int p) const { return {firstCol_[p], firstCol_[p + 1] - 1}; }
    /// The pixels the map covers along x and y.
    int Width() const { return width_; }
    int Height() const { return height_; }

private:
    int32_t rows_;
    int32_t cols_;
    int cellPixels_;
    int width_ = 0;
    int height_ = 0;
    /// For a pooled map, [p] the first row (column) whose centre falls in pixel p, and one past
    /// the last pixel the row count (column count) plus one.
    std::vector<int32_t> firstRow_;
    std::vector<int32_t> firstCol_;
};

/// The whole box black.
void StrategyMap(Canvas& canvas, int formWidth, int formHeight);
/// Every cell in its group's colour, column strips from left to right, as `scale` (made for the
/// world's size) fits them, and the box outside the world in OutsideTheWorld; without a scale,
/// it is worked out. A pixel of several cells shows their mean colour.
void DrawMap(Canvas& canvas, const MapScale& scale, const WorldState& world);
void DrawMap(Canvas& canvas, const WorldState& world);
/// One cell in the colour of `group`, whatever the grid holds; on a pooled map, the pixel it falls
/// in, from the grid.
void RepaintCell(Canvas& canvas, const MapScale& scale, const WorldState& world, int32_t row, int32_t col, int32_t group);
void RepaintCell(Canvas& canvas, const WorldState& world, int32_t row, int32_t col, int32_t group);
/// The whole box in `windowColour`, with the current pen.
void PaintB(Canvas& canvas, int formWidth, int formHeight, const QColor& windowColour);

}  // namespace vantiro
