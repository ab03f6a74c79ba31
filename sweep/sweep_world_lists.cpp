#include "sweep/sweep_world_lists.h"

#include "model/setting_table.h"

namespace vantiro {

std::optional<std::string> ApplyWorldListOptions(const WorldListOptions& options, bool groupsGiven, SweepPlan& plan,
                                                 const SettingWording& word) {
    WorldListRequest request = options;
    request.StartGiven = options.StartFile.has_value();
    const auto applied = ApplyWorldLists(request, groupsGiven ? &plan.Groups : nullptr, WorldUse::Sweep, word);
    if (const auto* problem = std::get_if<SettingProblem>(&applied)) return ProblemText(*problem, word);
    const WorldLists& lists = std::get<WorldLists>(applied);
    // Lists not given keep the plan's, which hold the defaults.
    if (!options.Sizes.empty() || !options.Rows.empty() || !options.Cols.empty()) plan.Sizes = lists.Sizes;
    if (!options.Agents.empty() || !options.Densities.empty()) plan.Agents = lists.Agents;
    if (lists.Groups) {
        plan.Groups = {*lists.Groups};
        plan.Shares = lists.Shares;
    }
    if (!options.Radii.empty()) plan.Radii = lists.Radii;
    return std::nullopt;
}

}  // namespace vantiro
