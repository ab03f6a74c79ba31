#include "model/world_request.h"

#include <algorithm>
#include <tuple>

#include "model/setting_table.h"
#include "model/setting_text.h"

namespace vantiro {
namespace {

/// The groups that shares give: every share is at least 1, so those that are not 0.
int GroupsOf(const GroupShares& shares) {
    return static_cast<int>(std::count_if(shares.begin(), shares.end(), [](int32_t s) { return s != 0; }));
}

std::string Plain(SettingKey key) { return std::string(SettingName(key)); }

/// The first of the lists given that exclude one another, as the front end words it.
std::optional<SettingProblem> Exclusion(const WorldListRequest& request, WorldUse use, const SettingWording& word) {
    const bool sweep = use == WorldUse::Sweep;
    // A run names the settings in its reason as they are named; a sweep as its front end does,
    // in a reason that stands alone.
    const SettingWording& name = sweep ? word : SettingWording(Plain);
    if (!request.Sizes.empty() && (!request.Rows.empty() || !request.Cols.empty())) {
        const std::string size = name(SettingKey::Size), rows = name(SettingKey::Rows), cols = name(SettingKey::Cols);
        return SettingProblem{SettingKey::Size,
                              size + " and " + rows + " or " + cols + " both give the " + (sweep ? "sizes" : "grid's size") +
                                  "; give " + size + ", or " + rows + " and " + cols,
                              sweep};
    }
    if (!request.Agents.empty() && !request.Densities.empty()) {
        return SettingProblem{SettingKey::Density,
                              name(SettingKey::Agents) + " and " + name(SettingKey::Density) +
                                  " both give the agents; give one of them",
                              sweep};
    }
    if (request.StartGiven) {
        for (const auto& [given, key] :
             {std::pair{!request.Sizes.empty(), SettingKey::Size}, {!request.Rows.empty(), SettingKey::Rows},
              {!request.Cols.empty(), SettingKey::Cols}, {!request.Agents.empty(), SettingKey::Agents},
              {!request.Densities.empty(), SettingKey::Density}, {!request.Shares.empty(), SettingKey::Shares}}) {
            if (given) return SettingProblem{key, "the start map fixes the size, the agents and the shares; leave it out"};
        }
    }
    return std::nullopt;
}

/// Why `shares` do not all give one number of groups, or not the number given.
std::optional<SettingProblem> SharesProblem(const std::vector<GroupShares>& shares, const std::vector<uint8_t>* groups,
                                            WorldUse use, const SettingWording& word) {
    const int count = GroupsOf(shares.front());
    for (const GroupShares& item : shares) {
        if (GroupsOf(item) != count) {
            return SettingProblem{SettingKey::Shares,
                                  SharesText(item, GroupsOf(item)) + " gives " + std::to_string(GroupsOf(item)) +
                                      " groups and " + SharesText(shares.front(), count) + " " + std::to_string(count) +
                                      "; all of a sweep's shares give the same number of groups (sweep each number apart)"};
        }
    }
    if (groups == nullptr) return std::nullopt;
    const std::string given = SharesText(shares.front(), count) + " gives " + std::to_string(count) + " groups";
    if (use == WorldUse::Run && groups->front() != count) {
        return SettingProblem{SettingKey::Shares, given + " and groups " + std::to_string(groups->front()) +
                                                      "; give as many shares as groups, or leave out groups"};
    }
    if (use == WorldUse::Sweep && (groups->size() != 1 || groups->front() != count)) {
        return SettingProblem{SettingKey::Shares, given + "; " + word(SettingKey::Groups) + " must then be " +
                                                      std::to_string(count) + " alone, or be left out"};
    }
    return std::nullopt;
}

}  // namespace

std::variant<WorldLists, SettingProblem> ApplyWorldLists(const WorldListRequest& request, const std::vector<uint8_t>* groups,
                                                         WorldUse use, const SettingWording& word) {
    if (auto problem = Exclusion(request, use, word)) return *problem;
    const WorldSettings defaults;
    WorldLists lists{{{defaults.Rows, defaults.Cols}}, {AgentAmount{}}, {GroupShares{}}, {defaults.Radius}, std::nullopt};
    if (!request.Sizes.empty()) lists.Sizes = request.Sizes;
    if (!request.Rows.empty() || !request.Cols.empty()) {
        const std::vector<int32_t> rows = request.Rows.empty() ? std::vector<int32_t>{defaults.Rows} : request.Rows;
        const std::vector<int32_t> cols = request.Cols.empty() ? std::vector<int32_t>{defaults.Cols} : request.Cols;
        lists.Sizes.clear();
        for (const int32_t r : rows) {
            for (const int32_t c : cols) lists.Sizes.emplace_back(r, c);
        }
    }
    if (!request.Agents.empty()) {
        // In the lists 0 agents are the default of each size: a sweep refuses them given with
        // the range of the first size, where it would begin (a run once its world is known).
        if (use == WorldUse::Sweep && std::find(request.Agents.begin(), request.Agents.end(), 0) != request.Agents.end()) {
            const auto [rows, cols] = lists.Sizes.front();
            SettingProblem problem = *AgentCountProblem(0, int64_t{rows} * cols);
            problem.Reason += " (with size " + SizeText(lists.Sizes.front()) + ")";
            return problem;
        }
        lists.Agents.clear();
        for (const int32_t count : request.Agents) lists.Agents.push_back({count, std::nullopt});
    }
    if (!request.Densities.empty()) {
        lists.Agents.clear();
        for (const DecimalFraction& density : request.Densities) lists.Agents.push_back({0, density});
    }
    if (!request.Shares.empty()) {
        if (auto problem = SharesProblem(request.Shares, groups, use, word)) return *problem;
        lists.Groups = static_cast<uint8_t>(GroupsOf(request.Shares.front()));
        lists.Shares = request.Shares;
    }
    if (!request.Radii.empty()) lists.Radii = request.Radii;
    return lists;
}

std::optional<SettingProblem> WorldProblem(RunSettings& settings, const AgentAmount& agents, std::optional<SettingKey> side) {
    if (agents.Density) {
        const int64_t cells = int64_t{RowsOf(settings)} * ColsOf(settings);
        const auto count = AgentsOfDensity(*agents.Density, cells);
        if (!count || *count < 1 || *count >= cells) {
            return SettingProblem{SettingKey::Density, DensityText(*agents.Density) + " gives " +
                                                           (count ? std::to_string(*count) : "too many") + " agents on " +
                                                           std::to_string(cells) + " cells; a run needs 1 to " +
                                                           std::to_string(cells - 1)};
        }
        settings.World.Agents = static_cast<int32_t>(*count);
    }
    auto problem = SettingsProblem(settings);
    if (!problem) return std::nullopt;
    // The setting as it was given: a size or a density rather than the rows or agents it set.
    if (side && (problem->Key == SettingKey::Rows || problem->Key == SettingKey::Cols)) problem->Key = *side;
    if (problem->Key == SettingKey::Agents && agents.Density) problem->Key = SettingKey::Density;
    return problem;
}

void Give(WorldRequest& request, SettingKey key, const SettingValue& value) {
    using Size = std::pair<int32_t, int32_t>;
    switch (key) {
        case SettingKey::Size: request.Size = std::get<Size>(value); break;
        case SettingKey::Rows: request.Rows = std::get<int32_t>(value); break;
        case SettingKey::Cols: request.Cols = std::get<int32_t>(value); break;
        case SettingKey::Agents: request.Agents = std::get<int32_t>(value); break;
        case SettingKey::Density: request.Density = std::get<DecimalFraction>(value); break;
        case SettingKey::Shares:
            request.Shares = std::get<GroupShares>(value);
            request.ShareCount = GroupsOf(*request.Shares);
            break;
        case SettingKey::Radius: request.Radius = std::get<int32_t>(value); break;
        case SettingKey::Start: request.Start = std::get<std::shared_ptr<const StartMap>>(value); break;
        default: break;
    }
}

void Give(WorldListRequest& request, SettingKey key, const std::vector<SettingValue>& values) {
    const auto assign = [&values]<typename T>(std::vector<T>& list) {
        list.clear();
        for (const SettingValue& value : values) list.push_back(std::get<T>(value));
    };
    switch (key) {
        case SettingKey::Size: assign(request.Sizes); break;
        case SettingKey::Rows: assign(request.Rows); break;
        case SettingKey::Cols: assign(request.Cols); break;
        case SettingKey::Agents: assign(request.Agents); break;
        case SettingKey::Density: assign(request.Densities); break;
        case SettingKey::Shares: assign(request.Shares); break;
        case SettingKey::Radius: assign(request.Radii); break;
        default: break;
    }
}

WorldListRequest ListsOf(const WorldRequest& request) {
    const auto one = [](const auto& value) {
        using T = typename std::decay_t<decltype(value)>::value_type;
        return value ? std::vector<T>{*value} : std::vector<T>{};
    };
    WorldListRequest lists;
    lists.Sizes = one(request.Size);
    lists.Rows = one(request.Rows);
    lists.Cols = one(request.Cols);
    lists.Agents = one(request.Agents);
    lists.Densities = one(request.Density);
    lists.Shares = one(request.Shares);
    lists.Radii = one(request.Radius);
    lists.StartGiven = request.Start != nullptr;
    return lists;
}

std::optional<SettingProblem> ApplyWorld(const WorldRequest& request, bool groupsGiven, RunSettings& settings) {
    const std::vector<uint8_t> groups{settings.GroupCount};
    const auto applied = ApplyWorldLists(ListsOf(request), groupsGiven ? &groups : nullptr, WorldUse::Run, Plain);
    if (const auto* problem = std::get_if<SettingProblem>(&applied)) return *problem;
    const WorldLists& lists = std::get<WorldLists>(applied);
    WorldSettings& world = settings.World;
    if (request.Start) {
        const StartMap& map = *request.Start;
        if (groupsGiven && map.HighestGroup() != settings.GroupCount) {
            const auto cell = FirstCellAbove(map, settings.GroupCount, map.Source.empty() ? "row" : "line");
            return SettingProblem{SettingKey::Start,
                                  (cell ? *cell + " holds group " + std::to_string(map.HighestGroup()) + ", above"
                                        : "the map's highest group is " + std::to_string(map.HighestGroup()) + ", not") +
                                      " groups " + std::to_string(settings.GroupCount)};
        }
        Describe(SettingKey::Start).Put(request.Start, settings);
    }
    if (request.Size || request.Rows || request.Cols) std::tie(world.Rows, world.Cols) = lists.Sizes.front();
    if (request.Radius) world.Radius = lists.Radii.front();
    if (lists.Groups) {
        settings.GroupCount = *lists.Groups;
        world.Shares = lists.Shares.front();
    }
    if (request.Agents) world.Agents = lists.Agents.front().Count;
    const std::optional<SettingKey> side =
        request.Size ? std::optional(SettingKey::Size) : request.Start ? std::optional(SettingKey::Start) : std::nullopt;
    if (auto problem = WorldProblem(settings, lists.Agents.front(), side)) return problem;
    // In the settings 0 agents are the default: given, they are refused with this world's range.
    if (request.Agents == 0) return AgentCountProblem(0, int64_t{world.Rows} * world.Cols);
    return std::nullopt;
}

}  // namespace vantiro
