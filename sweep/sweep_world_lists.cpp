#include "sweep/sweep_world_lists.h"

#include "model/setting_table.h"

namespace vantiro {
namespace {

/// The table's values of `list`, as `value` makes each.
template <typename T, typename Value>
std::vector<SettingValue> Values(const std::vector<T>& list, Value value) {
    std::vector<SettingValue> values;
    for (const T& item : list) values.emplace_back(value(item));
    return values;
}

}  // namespace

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
    const auto same = [](const auto& item) { return SettingValue{item}; };
    // Lists not given keep the plan's, which hold the defaults.
    if (!options.Sizes.empty() || !options.Rows.empty() || !options.Cols.empty()) {
        plan.Give(SettingKey::Size, Values(lists.Sizes, same));
    }
    if (!options.Agents.empty()) plan.Give(SettingKey::Agents, Values(options.Agents, same));
    if (!options.Densities.empty()) plan.Give(SettingKey::Density, Values(options.Densities, same));
    if (lists.Groups) {
        plan.Give(SettingKey::Groups, {SettingValue{int32_t{*lists.Groups}}});
        plan.Give(SettingKey::Shares, Values(lists.Shares, same));
    }
    if (!options.Radii.empty()) plan.Give(SettingKey::Radius, Values(lists.Radii, same));
    return std::nullopt;
}

}  // namespace vantiro
