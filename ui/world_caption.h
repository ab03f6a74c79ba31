#pragma once

#include <QString>

#include <cstdint>
#include <optional>

#include "run_settings.h"

namespace vantiro {

// What the window says about the world of its runs, and what that world decides for its options.

/// The number of groups the world fixes: its start map's, or its shares' count; nothing when the
/// option "N Groups" decides.
std::optional<uint8_t> GroupsFixedBy(const WorldSettings& world);

/// The world of `settings` in a few words for the status bar, naming only what differs from the
/// default world ("World: 110 x 80, shares 60/40, radius 7"); empty for the default world.
QString WorldCaption(const RunSettings& settings);

}  // namespace vantiro
