/*
 * Scales a value to a position between the low and high ends, rounds that to one of the table's
 * steps and blends the two neighbouring stops channel by channel.
 */
#include "ui/heat_scale.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace vantiro {
namespace {

/// Colours at evenly spaced positions; the table runs linearly between them in 256 steps.
constexpr std::array<std::array<int, 3>, 5> Stops{{{0, 0, 4}, {87, 16, 110}, {188, 55, 84}, {249, 142, 9}, {252, 255, 164}}};
constexpr int Steps = 256;

}  // namespace

QColor HeatScale::At(double position) {
    const int step = static_cast<int>(std::lround(std::clamp(position, 0.0, 1.0) * (Steps - 1)));
    const double along = static_cast<double>(step) / (Steps - 1) * (Stops.size() - 1);
    // At position 1 `along` is 4; the cap at 3 keeps `stop + 1` inside the table, and `part`
    // becomes 1.
    const auto stop = std::min(static_cast<std::size_t>(along), Stops.size() - 2);
    const double part = along - static_cast<double>(stop);
    int channel[3];
    for (std::size_t c = 0; c < 3; ++c) {
        channel[c] = static_cast<int>(std::lround(Stops[stop][c] + part * (Stops[stop + 1][c] - Stops[stop][c])));
    }
    return {channel[0], channel[1], channel[2]};
}

QColor HeatScale::ColourOf(double value) const {
    // Equal ends would divide by zero, so they skip the scaling.
    return At(high_ > low_ ? (value - low_) / (high_ - low_) : 1.0);
}

}  // namespace vantiro
