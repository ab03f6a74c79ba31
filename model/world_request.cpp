#include "model/world_request.h"

#include <algorithm>
#include <array>
#include <memory>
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
    const auto given = [&request](SettingKey key) { return !request.Of(key).empty(); };
    // A run names the settings in its reason as they are named; a sweep as its front end does,
    // in a reason that stands alone.
    const SettingWording& name = sweep ? word : SettingWording(Plain);
    if (given(SettingKey::Size) && (given(SettingKey::Rows) || given(SettingKey::Cols))) {
        const std::string size = name(SettingKey::Size), rows = name(SettingKey::Rows), cols = name(SettingKey::Cols);
        return SettingProblem{SettingKey::Size,
                              size + " and " + rows + " or " + cols + " both give the " + (sweep ? "sizes" : "grid's size") +
                                  "; give " + size + ", or " + rows + " and " + cols,
                              sweep};
    }
    if (given(SettingKey::Agents) && given(SettingKey::Density)) {
        return SettingProblem{SettingKey::Density,
                              name(SettingKey::Agents) + " and " + name(SettingKey::Density) +
                                  " both give the agents; give one of them",
                              sweep};
    }
    if (request.StartGiven) {
        // Every setting that does not apply beside a start map.
        RunSettings mapped;
        mapped.World.Start = std::make_shared<const StartMap>();
        for (const SettingDescription& setting : SettingTable()) {
            if (setting.World && setting.Applies && !setting.Applies(mapped) && given(setting.Key)) {
                return SettingProblem{setting.Key, "the start map fixes the size, the agents and the shares; leave it out"};
            }
        }
    }
    return std::nullopt;
}

/// The items of `list` as `T`.
template <typename T>
std::vector<T> Items(const std::vector<SettingValue>& list) {
    std::vector<T> items;
    for (const SettingValue& value : list) items.push_back(std::get<T>(value));
    return items;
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

/// The lists of one that `request` gives: how a run's world is applied as a sweep's.
WorldListRequest ListsOf(const WorldRequest& request) {
    WorldListRequest lists;
    for (const SettingDescription& setting : SettingTable()) {
        const auto& value = request.Values[static_cast<std::size_t>(setting.Key)];
        if (value && setting.Swept) lists.Lists[static_cast<std::size_t>(setting.Key)] = {*value};
    }
    lists.StartGiven = request.Given<std::shared_ptr<const StartMap>>(SettingKey::Start).value_or(nullptr) != nullptr;
    return lists;
}

}  // namespace

std::variant<WorldLists, SettingProblem> ApplyWorldLists(const WorldListRequest& request, const std::vector<uint8_t>* groups,
                                                         WorldUse use, const SettingWording& word) {
    if (auto problem = Exclusion(request, use, word)) return *problem;
    using Size = std::pair<int32_t, int32_t>;
    WorldLists lists;
    const RunSettings defaults;
    for (const SettingDescription& setting : SettingTable()) {
        if (!setting.World || !setting.Swept || setting.Alternative || setting.FollowsOthers) continue;
        lists.Lists[static_cast<std::size_t>(setting.Key)] = {*setting.Default(defaults)};
    }
    for (const SettingDescription& setting : SettingTable()) {
        // The rows and the columns are given as the sizes they make.
        const bool listed = setting.World && setting.Swept && !request.Of(setting.Key).empty();
        if (listed && StandsFor(setting.Key) != SettingKey::Size) {
            lists.Lists[static_cast<std::size_t>(setting.Key)] = request.Of(setting.Key);
        }
    }
    const auto& rowsGiven = request.Of(SettingKey::Rows);
    const auto& colsGiven = request.Of(SettingKey::Cols);
    std::vector<SettingValue>& sizes = lists.Lists[static_cast<std::size_t>(SettingKey::Size)];
    if (!request.Of(SettingKey::Size).empty()) sizes = request.Of(SettingKey::Size);
    if (!rowsGiven.empty() || !colsGiven.empty()) {
        const auto rows = rowsGiven.empty() ? std::vector<int32_t>{defaults.World.Rows} : Items<int32_t>(rowsGiven);
        const auto cols = colsGiven.empty() ? std::vector<int32_t>{defaults.World.Cols} : Items<int32_t>(colsGiven);
        sizes.clear();
        for (const int32_t r : rows) {
            for (const int32_t c : cols) sizes.emplace_back(Size{r, c});
        }
    }
    const auto counts = Items<int32_t>(request.Of(SettingKey::Agents));
    // In the lists 0 agents are the default of each size: a sweep refuses them given with the
    // range of the first size, where it would begin (a run once its world is known).
    if (use == WorldUse::Sweep && std::find(counts.begin(), counts.end(), 0) != counts.end()) {
        const auto [rows, cols] = std::get<Size>(sizes.front());
        SettingProblem problem = *AgentCountProblem(0, int64_t{rows} * cols);
        problem.Reason += " (with size " + SizeText(std::get<Size>(sizes.front())) + ")";
        return problem;
    }
    if (!request.Of(SettingKey::Shares).empty()) {
        const auto shares = Items<GroupShares>(request.Of(SettingKey::Shares));
        if (auto problem = SharesProblem(shares, groups, use, word)) return *problem;
        lists.Groups = static_cast<uint8_t>(GroupsOf(shares.front()));
    }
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
    request.Values[static_cast<std::size_t>(key)] = value;
}

void Give(WorldListRequest& request, SettingKey key, const std::vector<SettingValue>& values) {
    request.Lists[static_cast<std::size_t>(key)] = values;
}


std::optional<SettingProblem> ApplyWorld(const WorldRequest& request, bool groupsGiven, RunSettings& settings) {
    const std::vector<uint8_t> groups{settings.GroupCount};
    const auto applied = ApplyWorldLists(ListsOf(request), groupsGiven ? &groups : nullptr, WorldUse::Run, Plain);
    if (const auto* problem = std::get_if<SettingProblem>(&applied)) return *problem;
    const WorldLists& lists = std::get<WorldLists>(applied);
    const auto start = request.Given<std::shared_ptr<const StartMap>>(SettingKey::Start).value_or(nullptr);
    if (start) {
        const StartMap& map = *start;
        if (groupsGiven && map.HighestGroup() != settings.GroupCount) {
            const auto cell = FirstCellAbove(map, settings.GroupCount, map.Source.empty() ? "row" : "line");
            return SettingProblem{SettingKey::Start,
                                  (cell ? *cell + " holds group " + std::to_string(map.HighestGroup()) + ", above"
                                        : "the map's highest group is " + std::to_string(map.HighestGroup()) + ", not") +
                                      " groups " + std::to_string(settings.GroupCount)};
        }
        Describe(SettingKey::Start).Put(start, settings);
    }
    // Each setting given, in any of its forms (rows for the size), takes its one value, in the
    // table's order (a density after the size it is a share of, the shares' groups).
    std::array<bool, SettingCount> given{};
    for (const SettingDescription& setting : SettingTable()) {
        if (request.Values[static_cast<std::size_t>(setting.Key)]) {
            given[static_cast<std::size_t>(StandsFor(setting.Key))] = true;
        }
    }
    for (const SettingDescription& setting : SettingTable()) {
        const auto& list = lists.Of(setting.Key);
        const bool inSomeForm = given[static_cast<std::size_t>(StandsFor(setting.Key))];
        if (setting.Key != SettingKey::Start && inSomeForm && !list.empty()) setting.Put(list.front(), settings);
    }
    AgentAmount agents;
    if (const auto density = request.Given<DecimalFraction>(SettingKey::Density)) agents.Density = density;
    const std::optional<SettingKey> side = request.Values[static_cast<std::size_t>(SettingKey::Size)]
                                               ? std::optional(SettingKey::Size)
                                           : start ? std::optional(SettingKey::Start)
                                                   : std::nullopt;
    if (auto problem = WorldProblem(settings, agents, side)) return problem;
    // In the settings 0 agents are the default: given, they are refused with this world's range.
    if (request.Given<int32_t>(SettingKey::Agents) == 0) {
        return AgentCountProblem(0, int64_t{settings.World.Rows} * settings.World.Cols);
    }
    return std::nullopt;
}

}  // namespace vantiro
