#pragma once

#include <optional>
#include <string>

#include "model/world_request.h"
#include "sweep/sweep_plan.h"

namespace vantiro {

/// The world's lists of a sweep, as the command line or the Python module gives them, and the
/// start map's file, which process 0 reads.
struct WorldListOptions : WorldListRequest {
    std::optional<std::string> StartFile;
};

/// Puts the world's lists into `plan` (all but the start map, which the caller reads), as
/// ApplyWorldLists makes them: the shares' groups become the plan's one number of groups. The
/// message when they do not fit one another, naming the settings as `word` does.
/// `groupsGiven` tells whether the groups were given.
std::optional<std::string> ApplyWorldListOptions(const WorldListOptions& options, bool groupsGiven, SweepPlan& plan,
                                                 const SettingWording& word);

}  // namespace vantiro
