#pragma once

#include <cstdint>
#include <vector>

#include "model/world_state.h"

namespace vantiro {

/// A picture as rows of 8-bit red, green and blue from the top, the layout a movie encoder
/// takes as raw rgb24.
struct RgbFrame {
    int Width = 0;
    int Height = 0;
    std::vector<uint8_t> Pixels;

    friend bool operator==(const RgbFrame&, const RgbFrame&) = default;
};

/// The side of the window's map box, whose scale a movie takes unless told otherwise.
inline constexpr int WindowMapPixels = 440;

/// The largest pixels per cell a movie frame is drawn at, and the largest side of a frame in
/// pixels (what encoders take, and memory for a frame of the largest worlds).
inline constexpr int MaxCellPixels = 64;
inline constexpr int MaxFrameSide = 8192;

/// Whole pixels per cell that fit a world of rows x cols into a square of `box` pixels, as the
/// window's map fits it; at least 1, so a world larger than the box is drawn a pixel per cell.
int FittingCellPixels(int32_t rows, int32_t cols, int box);

/// The map of `world` as the window draws it, `cellPixels` (1 to MaxCellPixels) pixels a cell:
/// rows along x, columns along y, cell (1, 1) at the top left, each cell in its group's
/// colour and outlined in black from OutlinedCellPixels on. `frame` is sized to
/// cellPixels x rows by cellPixels x cols and allocates only when that size changes.
void DrawMapFrame(const WorldState& world, int cellPixels, RgbFrame& frame);

}  // namespace vantiro
