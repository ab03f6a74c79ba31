#pragma once

#include <QIcon>

namespace vantiro {

/// 18 x 18 pictures for the two buttons; Qt greys them itself while a button is disabled.
QIcon CheckMarkGlyph();  ///< a green check mark, for "Start"
QIcon DoorGlyph();       ///< an open door with a green light above it, for "End"

}  // namespace vantiro
