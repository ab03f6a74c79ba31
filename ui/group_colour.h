#pragma once

#include <QColor>

#include <cstdint>

namespace vantiro {

/// The colour of a group number taken as a byte: 0 empty (black), 1 to 4 the groups, 5 a group
/// the settings never produce.
inline QColor GroupColour(int32_t group) {
    switch (static_cast<uint8_t>(group)) {
        case 0: return {0, 0, 0};
        case 1: return {0, 255, 255};
        case 2: return {255, 0, 255};
        case 3: return {255, 255, 0};
        case 4: return {255, 0, 0};
        default: return {0, 0, 255};
    }
}

}  // namespace vantiro
