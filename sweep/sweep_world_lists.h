#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "model/run_settings.h"
#include "sweep/sweep_plan.h"

namespace vantiro {

/// The world's lists of a sweep, as the command line or the Python module gives them.
struct WorldListOptions {
    std::vector<std::pair<int32_t, int32_t>> Sizes;
    std::vector<int32_t> Rows;
    std::vector<int32_t> Cols;
    std::vector<int32_t> Agents;
    std::vector<DecimalFraction> Densities;
    std::vector<GroupShares> Shares;
    std::vector<int32_t> Radii;
    std::optional<std::string> StartFile;
};

/// Puts the world's lists into `plan` (all but the start map, which the caller reads): sizes
/// from --size or from --rows and --cols, agents as counts or densities, shares, whose groups
/// become the plan's one number of groups. The message when they do not fit one another,
/// naming the option. `groupsGiven` tells whether --groups was given.
std::optional<std::string> ApplyWorldListOptions(const WorldListOptions& options, bool groupsGiven, SweepPlan& plan);

}  // namespace vantiro
