#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

#include "model/run_settings.h"

namespace vantiro {

/// The world as a front end was given it, each value read (setting_text.h) but not yet checked
/// against the others.
struct WorldRequest {
    std::optional<std::pair<int32_t, int32_t>> Size;
    std::optional<int32_t> Rows;
    std::optional<int32_t> Cols;
    std::optional<int32_t> Agents;
    std::optional<DecimalFraction> Density;
    std::optional<GroupShares> Shares;
    int ShareCount = 0;
    std::optional<int32_t> Radius;
    std::shared_ptr<const StartMap> Start;
};

/// Puts the world of `request` into `settings` and checks it with every other setting, as every
/// front end does. Shares and a start map fix the number of groups; `groupsGiven` tells whether
/// the groups were given too, and they must then agree. What does not fit is named by the
/// setting to change ("size", "rows", "agents", "density", "shares", "radius", "start", "groups",
/// "search"), and the reason.
std::optional<SettingProblem> ApplyWorld(const WorldRequest& request, bool groupsGiven, RunSettings& settings);

}  // namespace vantiro
