#pragma once

#include <QString>

#include <cstdint>
#include <optional>

#include "model/run_settings.h"

namespace vantiro {

// What the window says about the world of its runs, and what that world decides for its options.

/// The number of groups the world fixes: its start map's, or its shares' count; nothing when the
/// option "N Groups" decides.
std::optional<uint8_t> GroupsFixedBy(const WorldSettings& world);

/// The world of `settings` in a few words for the status bar, naming only what differs from the
/// default world ("World: 110 x 80, shares 60/40, radius 7"); empty for the default world.
QString WorldCaption(const RunSettings& settings);

/// The same world in the fewest words, for a status bar with little room: "110 x 80, 60/40, r 7"
/// (the size, the agents, the shares and the radius where they are not the default's), a start
/// map by its file name ("start.txt, r 7"); empty for the default world.
QString CompactWorldCaption(const RunSettings& settings);

/// The run of `settings` and `seed` in one line for a picture's title: its seed and options as
/// vantiro-run names them, then its world where that is not the default ("Seed 7: 3 groups,
/// search global, decay 4, shape d, discrimination none; World: 110 x 80").
QString RunCaption(const RunSettings& settings, uint32_t seed);

}  // namespace vantiro
