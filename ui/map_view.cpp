#include "map_view.h"

#include "group_colour.h"

namespace vantiro {

std::optional<CellPos> CellAtPixel(QPoint pixel) {
    if (pixel.x() < 0 || pixel.y() < 0 || pixel.x() >= MapWidth || pixel.y() >= MapHeight) return std::nullopt;
    return CellPos{pixel.x() / 8 + 1, pixel.y() / 8 + 1};
}

void StrategyMap(Canvas& canvas, int formWidth, int formHeight) {
    canvas.PenColor = Qt::black;
    canvas.BrushColor = Qt::black;
    canvas.Rectangle(0, 0, formWidth, formHeight);
}

void RepaintCell(Canvas& canvas, int32_t row, int32_t col, int32_t group) {
    canvas.PenColor = Qt::black;
    canvas.BrushColor = GroupColour(group);
    canvas.Rectangle(8 * (row - 1), 8 * (col - 1), 8 * row, 8 * col);
}

void DrawMap(Canvas& canvas, const WorldState& world) {
    for (int32_t row = 1; row <= GridSize; ++row) {
        for (int32_t col = 1; col <= GridSize; ++col) {
            RepaintCell(canvas, row, col, world.CellGrid[row][col].Group);
        }
    }
}

void PaintB(Canvas& canvas, int formWidth, int formHeight, const QColor& windowColour) {
    canvas.BrushColor = windowColour;
    canvas.Rectangle(0, 0, formWidth, formHeight);
    canvas.PenColor = windowColour;
}

}  // namespace vantiro
