/*
 * Paints a world's cells as square blocks of pixels into a frame buffer that can be reused,
 * writing its bytes in memory order.
 */
#include "io/map_frame.h"

#include <algorithm>
#include <cassert>
#include <cstring>

#include "io/group_palette.h"

namespace vantiro {

// The longer side decides: 100 x 50 cells in a box of 440 give 4. Nothing caps the result at
// MaxCellPixels: 5 x 5 cells give 88, more than DrawMapFrame takes.
int FittingCellPixels(int32_t rows, int32_t cols, int box) { return std::max(1, box / std::max(rows, cols)); }

void DrawMapFrame(const WorldState& world, int cellPixels, RgbFrame& frame) {
    assert(cellPixels >= 1 && cellPixels <= MaxCellPixels);
    const int k = cellPixels;
    frame.Width = k * world.Rows();
    frame.Height = k * world.Cols();
    // Old bytes may remain after this; the loops below overwrite every pixel, so nothing needs
    // clearing.
    frame.Pixels.resize(static_cast<std::size_t>(frame.Width) * static_cast<std::size_t>(frame.Height) * 3);
    const bool outlined = k >= OutlinedCellPixels;
    const auto stride = static_cast<std::size_t>(frame.Width) * 3;
    // Along the image's lines, as the encoder reads it: a line crosses every row of the grid.
    for (int32_t col = 1; col <= world.Cols(); ++col) {
        const std::size_t top = static_cast<std::size_t>(k) * static_cast<std::size_t>(col - 1);
        for (int y = 0; y < k; ++y) {
            const bool edgeRow = outlined && (y == 0 || y == k - 1);
            uint8_t* line = frame.Pixels.data() + (top + static_cast<std::size_t>(y)) * stride;
            for (int32_t row = 1; row <= world.Rows(); ++row) {
                const RgbColour colour = GroupRgb(world.CellGrid[row][col].Group);
                // Grid indices start at 1, pixels at 0: with 6 pixels a cell, row 3 starts at byte
                // 6 * 2 * 3 = 36.
                uint8_t* pixel = line + static_cast<std::size_t>(k) * static_cast<std::size_t>(row - 1) * 3;
                for (int x = 0; x < k; ++x, pixel += 3) {
                    const bool edge = edgeRow || (outlined && (x == 0 || x == k - 1));
                    const RgbColour shown = edge ? RgbColour{} : colour;
                    pixel[0] = shown.Red;
                    pixel[1] = shown.Green;
                    pixel[2] = shown.Blue;
                }
            }
        }
    }
}

}  // namespace vantiro
