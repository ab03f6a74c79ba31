#include "sweep/sweep_world_lists.h"

#include <algorithm>

#include "io/setting_text.h"

namespace vantiro {

std::optional<std::string> ApplyWorldListOptions(const WorldListOptions& options, bool groupsGiven, SweepPlan& plan) {
    if (!options.Sizes.empty() && (!options.Rows.empty() || !options.Cols.empty())) {
        return "--size and --rows or --cols both give the sizes; give --size, or --rows and --cols";
    }
    if (!options.Agents.empty() && !options.Densities.empty()) {
        return "--agents and --density both give the agents; give one of them";
    }
    if (options.StartFile) {
        for (const auto& [given, name] : {std::pair{!options.Sizes.empty(), "--size"}, {!options.Rows.empty(), "--rows"},
                                          {!options.Cols.empty(), "--cols"}, {!options.Agents.empty(), "--agents"},
                                          {!options.Densities.empty(), "--density"}, {!options.Shares.empty(), "--shares"}}) {
            if (given) return std::string(name) + ": the start map fixes the size, the agents and the shares; leave it out";
        }
    }
    if (!options.Sizes.empty()) plan.Sizes = options.Sizes;
    if (!options.Rows.empty() || !options.Cols.empty()) {
        const WorldSettings defaults;
        const std::vector<int32_t> rows = options.Rows.empty() ? std::vector<int32_t>{defaults.Rows} : options.Rows;
        const std::vector<int32_t> cols = options.Cols.empty() ? std::vector<int32_t>{defaults.Cols} : options.Cols;
        plan.Sizes.clear();
        for (const int32_t r : rows) {
            for (const int32_t c : cols) plan.Sizes.emplace_back(r, c);
        }
    }
    if (!options.Agents.empty()) {
        // In the plan 0 agents are the default of each size: given, they are refused with the
        // range of the first size, where the sweep would begin.
        if (std::find(options.Agents.begin(), options.Agents.end(), 0) != options.Agents.end()) {
            const auto [rows, cols] = plan.Sizes.front();
            const SettingProblem problem = *AgentCountProblem(0, int64_t{rows} * cols);
            return "--agents: " + problem.Reason + " (with size " +
                   (rows == cols ? std::to_string(rows) : std::to_string(rows) + "x" + std::to_string(cols)) + ")";
        }
        plan.Agents.clear();
        for (const int32_t count : options.Agents) plan.Agents.push_back({count, std::nullopt});
    }
    if (!options.Densities.empty()) {
        plan.Agents.clear();
        for (const DecimalFraction& density : options.Densities) plan.Agents.push_back({0, density});
    }
    if (!options.Shares.empty()) {
        // Every share is at least 1, so the groups are the shares that are not 0.
        const auto groupsOf = [](const GroupShares& shares) {
            return static_cast<int>(std::count_if(shares.begin(), shares.end(), [](int32_t s) { return s != 0; }));
        };
        const int count = groupsOf(options.Shares.front());
        for (const GroupShares& shares : options.Shares) {
            if (groupsOf(shares) != count) {
                return "--shares: " + SharesText(shares, groupsOf(shares)) + " gives " + std::to_string(groupsOf(shares)) +
                       " groups and " + SharesText(options.Shares.front(), count) + " " + std::to_string(count) +
                       "; all of a sweep's shares give the same number of groups (sweep each number apart)";
            }
        }
        if (groupsGiven && (plan.Groups.size() != 1 || plan.Groups.front() != count)) {
            return "--shares: " + SharesText(options.Shares.front(), count) + " gives " + std::to_string(count) +
                   " groups; --groups must then be " + std::to_string(count) + " alone, or be left out";
        }
        plan.Groups = {static_cast<uint8_t>(count)};
        plan.Shares = options.Shares;
    }
    if (!options.Radii.empty()) plan.Radii = options.Radii;
    return std::nullopt;
}

}  // namespace vantiro
