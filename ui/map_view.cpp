/*
 * Draws a grid of cells in one of two ways, settled when a MapScale is built: whole pixels per
 * cell, or, where the longer side has more cells than the box has pixels, pooled pixels that each
 * stand for one or more cells. A cellPixels_ of 0 marks the pooled way, and only then are the
 * first-cell tables filled, so the code that reads them depends on that test. DrawMap paints the
 * margins and then the whole grid; RepaintCell redoes one spot by the same rules.
 */
#include "ui/map_view.h"

#include <QRect>

#include <algorithm>
#include <array>
#include <cassert>

#include "ui/group_colour.h"

namespace vantiro {
namespace {

/// For each pixel along an axis of `side` cells shrunk into `box` pixels, the first cell (from
/// 1) whose centre falls in it; the centre of cell c lies at (c - 1/2) x box / side.
std::vector<int32_t> FirstCells(int32_t side, int box) {
    std::vector<int32_t> first;
    for (int32_t c = 1; c <= side; ++c) {
        const auto pixel = static_cast<std::size_t>((int64_t{2} * c - 1) * box / (int64_t{2} * side));
        // The box has fewer pixels than the side has cells, so centres lie less than a pixel apart
        // and no pixel is skipped. With side 5 and box 2, cells 1 to 5 fall in pixels 0, 0, 1, 1,
        // 1, and the table ends as {1, 3, 6}.
        if (pixel >= first.size()) first.resize(pixel + 1, c);
    }
    // The extra entry lets the last pixel's range be read like the others, as the next entry less
    // one.
    first.push_back(side + 1);
    return first;
}

/// The colour a pooled pixel shows: the mean of its cells' colours, each 8-bit component
/// rounded half up, so that every group shows in its share (the most frequent value would hide a
/// minority wherever it is scattered).
QColor PixelColour(const MapScale& scale, const WorldState& world, QPoint pixel) {
    const auto [firstRow, lastRow] = scale.RowsAt(pixel.x());
    const auto [firstCol, lastCol] = scale.ColsAt(pixel.y());
    std::array<int32_t, MaxGroups + 1> counts{};
    for (int32_t row = firstRow; row <= lastRow; ++row) {
        for (int32_t col = firstCol; col <= lastCol; ++col) ++counts[static_cast<std::size_t>(world.CellGrid[row][col].Group)];
    }
    int32_t red = 0, green = 0, blue = 0;
    for (std::size_t group = 0; group < counts.size(); ++group) {
        const RgbColour colour = GroupRgb(static_cast<int32_t>(group));
        red += counts[group] * colour.Red;
        green += counts[group] * colour.Green;
        blue += counts[group] * colour.Blue;
    }
    const int32_t cells = (lastRow - firstRow + 1) * (lastCol - firstCol + 1);
    // Adding half the divisor before dividing rounds half up: a sum of 255 over 2 cells gives (510
    // + 2) / 4 = 128.
    const auto mean = [cells](int32_t sum) { return (2 * sum + cells) / (2 * cells); };
    return {mean(red), mean(green), mean(blue)};
}

void PaintPixel(Canvas& canvas, QPoint pixel, const QColor& colour) {
    canvas.PenColor = canvas.BrushColor = colour;
    canvas.Rectangle(pixel.x(), pixel.y(), pixel.x() + 1, pixel.y() + 1);
}

}  // namespace

// The longer side must be above 0, as it divides. A 60 x 30 grid in 440 pixels gets 440 / 60 = 7
// pixels a cell and covers 420 x 210.
MapScale::MapScale(int32_t rows, int32_t cols, int boxSize)
    : rows_(rows), cols_(cols), cellPixels_(boxSize / std::max(rows, cols)) {
    if (cellPixels_ > 0) {
        width_ = cellPixels_ * rows;
        height_ = cellPixels_ * cols;
        return;
    }
    const int32_t longest = std::max(rows, cols);
    // Both axes shrink by the longer side's ratio, which keeps the grid's proportions. A side
    // whose share rounds down to 0 still gets one pixel, since all its centres then land in pixel
    // 0.
    firstRow_ = FirstCells(rows, static_cast<int>(int64_t{boxSize} * rows / longest));
    firstCol_ = FirstCells(cols, static_cast<int>(int64_t{boxSize} * cols / longest));
    width_ = static_cast<int>(firstRow_.size()) - 1;
    height_ = static_cast<int>(firstCol_.size()) - 1;
}

std::optional<CellPos> MapScale::CellAt(QPoint pixel) const {
    // Negative pixels must be turned away before the division, which truncates towards zero and
    // would put -3 in cell 1.
    if (pixel.x() < 0 || pixel.y() < 0 || pixel.x() >= width_ || pixel.y() >= height_) return std::nullopt;
    if (cellPixels_ > 0) return CellPos{pixel.x() / cellPixels_ + 1, pixel.y() / cellPixels_ + 1};
    return CellPos{firstRow_[static_cast<std::size_t>(pixel.x())], firstCol_[static_cast<std::size_t>(pixel.y())]};
}

QRect MapScale::SquareOf(CellPos cell) const {
    if (cellPixels_ == 0) return QRect(PixelOf(cell), QSize(1, 1));
    return QRect(cellPixels_ * (cell.Row - 1), cellPixels_ * (cell.Col - 1), cellPixels_, cellPixels_);
}

QPoint MapScale::PixelOf(CellPos cell) const {
    const auto pixelOf = [](const std::vector<int32_t>& first, int32_t c) {
        // The entry before the first one greater than c is the pixel: in {1, 3, 6}, cell 4 stops
        // at index 2 and so lies in pixel 1. With whole-pixel cells the tables are empty and this
        // gives -1.
        return static_cast<int>(std::upper_bound(first.begin(), first.end(), c) - first.begin()) - 1;
    };
    return {pixelOf(firstRow_, cell.Row), pixelOf(firstCol_, cell.Col)};
}

void StrategyMap(Canvas& canvas, int formWidth, int formHeight) {
    canvas.PenColor = Qt::black;
    canvas.BrushColor = Qt::black;
    canvas.Rectangle(0, 0, formWidth, formHeight);
}

void RepaintCell(Canvas& canvas, const MapScale& scale, const WorldState& world, int32_t row, int32_t col, int32_t group) {
    assert(scale.Rows() == world.Rows() && scale.Cols() == world.Cols());
    if (scale.CellPixels() == 0) {
        // The grid must already hold the cell's new group here, because the mean is counted afresh
        // from it and `group` is not used.
        const QPoint pixel = scale.PixelOf({row, col});
        PaintPixel(canvas, pixel, PixelColour(scale, world, pixel));
        return;
    }
    const int k = scale.CellPixels();
    canvas.BrushColor = GroupColour(group);
    // The brush is set first because a small cell's pen copies it.
    canvas.PenColor = k >= OutlinedCellPixels ? QColor(Qt::black) : canvas.BrushColor;
    canvas.Rectangle(k * (row - 1), k * (col - 1), k * row, k * col);
}

void RepaintCell(Canvas& canvas, const WorldState& world, int32_t row, int32_t col, int32_t group) {
    // The scale is built anew on each call, which on a pooled map walks every row and column; for
    // many cells, pass one in.
    RepaintCell(canvas, MapScale(world.Rows(), world.Cols()), world, row, col, group);
}

void DrawMap(Canvas& canvas, const MapScale& scale, const WorldState& world) {
    assert(scale.Rows() == world.Rows() && scale.Cols() == world.Cols());
    // Beside and below a world that is not square: not black, which is an empty cell.
    canvas.PenColor = canvas.BrushColor = QColor(OutsideTheWorld);
    // A square world can leave a margin too: 60 x 60 covers only 420 of the 440 pixels.
    canvas.Rectangle(scale.Width(), 0, MapWidth, MapHeight);
    canvas.Rectangle(0, scale.Height(), MapWidth, MapHeight);
    if (scale.CellPixels() == 0) {
        for (int x = 0; x < scale.Width(); ++x) {
            for (int y = 0; y < scale.Height(); ++y) PaintPixel(canvas, {x, y}, PixelColour(scale, world, {x, y}));
        }
        return;
    }
    for (int32_t row = 1; row <= world.Rows(); ++row) {
        for (int32_t col = 1; col <= world.Cols(); ++col) {
            RepaintCell(canvas, scale, world, row, col, world.CellGrid[row][col].Group);
        }
    }
}

void DrawMap(Canvas& canvas, const WorldState& world) { DrawMap(canvas, MapScale(world.Rows(), world.Cols()), world); }

void PaintB(Canvas& canvas, int formWidth, int formHeight, const QColor& windowColour) {
    canvas.BrushColor = windowColour;
    canvas.Rectangle(0, 0, formWidth, formHeight);
    // Set after the fill, so the rectangle's outline keeps the caller's pen and only later drawing
    // gets this one.
    canvas.PenColor = windowColour;
}

}  // namespace vantiro
