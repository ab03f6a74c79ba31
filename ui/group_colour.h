#pragma once

#include <QColor>

#include <cstdint>

#include "io/group_palette.h"

namespace vantiro {

/// The colour of a group number taken as a byte, from the map's palette.
inline QColor GroupColour(int32_t group) {
    const RgbColour colour = GroupRgb(group);
    return {colour.Red, colour.Green, colour.Blue};
}

}  // namespace vantiro
