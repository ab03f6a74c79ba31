#pragma once

#include <array>
#include <cstdint>

namespace vantiro {

struct RgbColour {
    uint8_t Red = 0;
    uint8_t Green = 0;
    uint8_t Blue = 0;
    friend bool operator==(RgbColour, RgbColour) = default;
};

/// The map's colours, indexed by a group number taken as a byte: 0 empty (black), 1 to 4 the
/// groups, 5 a group the settings never produce. The window's views and the movies both draw
/// from this one table, so a movie frame shows what the map showed.
inline constexpr std::array<RgbColour, 6> GroupPalette{{
    {0, 0, 0},
    {0, 255, 255},
    {255, 0, 255},
    {255, 255, 0},
    {255, 0, 0},
    {0, 0, 255},
}};

constexpr RgbColour GroupRgb(int32_t group) {
    const auto index = static_cast<uint8_t>(group);
    return GroupPalette[index < GroupPalette.size() ? index : GroupPalette.size() - 1];
}

/// Cells of this many pixels or more show their black outline on the map. Smaller ones would
/// show more outline than colour: at 4 pixels three quarters of the map turn black and the
/// groups fade.
inline constexpr int OutlinedCellPixels = 6;

}  // namespace vantiro
