#include "sweep/sweep_world_lists.h"

#include "model/setting_table.h"

namespace vantiro {

std::optional<std::string> ApplyWorldListOptions(const WorldListOptions& options, bool groupsGiven, SweepPlan& plan,
                                                 const SettingWording& word) {
    WorldListRequest request = options;
    request.StartGiven = options.StartFile.has_value();
    std::vector<uint8_t> groups;
    for (const SettingValue& value : plan.Lists[static_cast<std::size_t>(SettingKey::Groups)]) {
        groups.push_back(static_cast<uint8_t>(std::get<int32_t>(value)));
    }
    const auto applied = ApplyWorldLists(request, groupsGiven ? &groups : nullptr, WorldUse::Sweep, word);
    if (const auto* problem = std::get_if<SettingProblem>(&applied)) return ProblemText(*problem, word);
    const WorldLists& lists = std::get<WorldLists>(applied);
    // The lists not given are the defaults, as the plan's are; those whose defaults follow the
    // world stay empty, and the plan keeps its own.
    for (const SettingDescription& setting : SettingTable()) {
        if (setting.World && SweepPlan::Keeps(setting.Key) && !lists.Of(setting.Key).empty()) {
            plan.Give(setting.Key, lists.Of(setting.Key));
        }
    }
    if (lists.Groups) plan.Give(SettingKey::Groups, {SettingValue{int32_t{*lists.Groups}}});
    return std::nullopt;
}

}  // namespace vantiro
