#include "sweep/sweep_plan.h"

#include <tuple>

#include "model/setting_choices.h"
#include "model/setting_table.h"
#include "io/setting_text.h"

namespace vantiro {
namespace {

/// The value that `rest` picks from `values`, the list varying fastest of those left; `rest`
/// then names the point among the lists before it. A copy: a std::vector<bool> has no element
/// to refer to.
template <typename T>
T Take(const std::vector<T>& values, int64_t& rest) {
    const auto size = static_cast<int64_t>(values.size());
    T value = values[static_cast<std::size_t>(rest % size)];
    rest /= size;
    return value;
}

/// "--name a,b": the plan's list of `key` as a command line gives it, or `defaults` where the
/// plan's list is the defaults of its world.
std::string ListText(const SweepPlan& plan, SettingKey key, const char* defaults) {
    const auto values = plan.ListOf(key);
    if (!values) return defaults;
    const SettingDescription& setting = Describe(key);
    std::string text = "--" + std::string(setting.Name) + " ";
    for (std::size_t i = 0; i < values->size(); ++i) text.append(i > 0 ? "," : "").append(setting.Write((*values)[i]));
    return text;
}

std::string AgentsText(const SweepPlan& plan) {
    return ListText(plan, plan.Agents.front().Density ? SettingKey::Density : SettingKey::Agents, "the default agents");
}

std::string StartText(const std::optional<StartMapFile>& start) {
    return start ? "--start '" + start->Name + "'" : "no start map";
}

/// The agents that `amount` gives a world of `size`, as its runs take them.
int32_t AgentsAt(const AgentAmount& amount, const std::pair<int32_t, int32_t>& size) {
    RunSettings settings;
    std::tie(settings.World.Rows, settings.World.Cols) = size;
    settings.World.Agents = amount.Count;
    if (amount.Density) {
        settings.World.Agents = static_cast<int32_t>(AgentsOfDensity(*amount.Density, int64_t{size.first} * size.second).value_or(0));
    }
    return AgentsOf(settings);
}

/// The shares that `shares` gives a run of `groups` groups.
GroupShares SharesAt(const GroupShares& shares, uint8_t groups) {
    RunSettings settings;
    settings.GroupCount = groups;
    settings.World.Shares = shares;
    return SharesOf(settings);
}

}  // namespace

std::optional<int64_t> SweepPlan::RunCount() const {
    int64_t runs = Replicates;
    for (const std::size_t size : {Groups.size(), Discrimination.size(), Rounds.size(), Search.size(), Decays.size(),
                                   Shapes.size(), Sizes.size(), Agents.size(), Shares.size(), Radii.size()}) {
        // Lists long enough to overflow would be refused anyway: stop at the limit.
        if (size == 0 || static_cast<uint64_t>(size) > static_cast<uint64_t>(MaxSweepRuns) ||
            __builtin_mul_overflow(runs, static_cast<int64_t>(size), &runs) || runs > MaxSweepRuns) {
            return std::nullopt;
        }
    }
    if (runs < 1 || runs > MaxSweepRuns) return std::nullopt;
    return runs;
}

SweepPlan::Run SweepPlan::RunAt(int64_t id) const {
    Run run;
    run.Id = id;
    run.Point = id / Replicates;
    run.Replicate = static_cast<int32_t>(id % Replicates);
    run.Seed = Seed + static_cast<uint32_t>(run.Replicate);  // wraps modulo 2^32
    // The last list varies fastest.
    int64_t rest = run.Point;
    RunSettings& settings = run.Settings;
    WorldSettings& world = settings.World;
    world.Radius = Take(Radii, rest);
    world.Shares = Take(Shares, rest);
    const AgentAmount agents = Take(Agents, rest);
    std::tie(world.Rows, world.Cols) = Take(Sizes, rest);
    settings.Shape = Take(Shapes, rest);
    settings.DecayOption = Take(Decays, rest);
    settings.Search = Take(Search, rest);
    settings.RoundLimit = Take(Rounds, rest);
    settings.MinorityDiscrimination = Take(Discrimination, rest);
    settings.GroupCount = Take(Groups, rest);
    world.Agents = agents.Count;
    if (agents.Density) world.Agents = static_cast<int32_t>(AgentsOfDensity(*agents.Density, int64_t{world.Rows} * world.Cols).value_or(0));
    if (Start) {
        world.Start = Start->Map;
        if (world.Start) std::tie(world.Rows, world.Cols) = std::pair{world.Start->Rows, world.Start->Cols};
    }
    return run;
}

namespace {

/// The columns of the world's settings or of the rules, each as `column` writes it.
template <typename Column>
std::string Columns(bool world, Column column) {
    std::string columns;
    for (const SettingDescription& setting : SettingTable()) {
        if (!setting.Column || setting.World != world) continue;
        columns.append(columns.empty() ? "" : ",").append(column(setting));
    }
    return columns;
}

}  // namespace

bool SweepPlan::Keeps(SettingKey key) {
    return Describe(key).Swept && key != SettingKey::Rows && key != SettingKey::Cols;
}

std::optional<std::vector<SettingValue>> SweepPlan::ListOf(SettingKey key) const {
    const auto values = [](const auto& list, auto value) {
        std::vector<SettingValue> made;
        for (const auto& item : list) made.emplace_back(value(item));
        return made;
    };
    const auto same = [](const auto& item) { return item; };
    switch (key) {
        case SettingKey::Groups: return values(Groups, [](uint8_t groups) { return int32_t{groups}; });
        case SettingKey::Discrimination: return values(Discrimination, [](bool exists) { return exists; });
        case SettingKey::Rounds: return values(Rounds, same);
        case SettingKey::Search: return values(Search, same);
        case SettingKey::Decay: return values(Decays, same);
        case SettingKey::Shape: return values(Shapes, same);
        case SettingKey::Size: return values(Sizes, same);
        case SettingKey::Agents:
            if (Agents.front().Density || Agents.front().Count == 0) return std::nullopt;
            return values(Agents, [](const AgentAmount& amount) { return amount.Count; });
        case SettingKey::Density:
            if (!Agents.front().Density) return std::nullopt;
            return values(Agents, [](const AgentAmount& amount) { return *amount.Density; });
        case SettingKey::Shares:
            if (Shares.front() == GroupShares{}) return std::nullopt;
            return values(Shares, same);
        case SettingKey::Radius: return values(Radii, same);
        default: return std::nullopt;
    }
}

void GiveList(SweepPlan& plan, SettingKey key, const std::vector<SettingValue>& values) {
    const auto assign = [&values]<typename Stored, typename T>(std::vector<T>& list) {
        list.clear();
        for (const SettingValue& value : values) list.push_back(static_cast<T>(std::get<Stored>(value)));
    };
    switch (key) {
        case SettingKey::Groups: assign.operator()<int32_t>(plan.Groups); break;
        case SettingKey::Discrimination: assign.operator()<bool>(plan.Discrimination); break;
        case SettingKey::Rounds: assign.operator()<int32_t>(plan.Rounds); break;
        case SettingKey::Search: assign.operator()<SearchArea>(plan.Search); break;
        case SettingKey::Decay: assign.operator()<Decay>(plan.Decays); break;
        case SettingKey::Shape: assign.operator()<ImpactShape>(plan.Shapes); break;
        default: break;
    }
}

std::string SettingColumnsHeader(bool world) {
    return Columns(world, [](const SettingDescription& setting) { return std::string(setting.Name); });
}

std::string SweepPlan::Run::SettingsColumns() const {
    return Columns(false, [this](const SettingDescription& setting) { return SettingText(setting.Key, Settings); });
}

std::string SweepPlan::Run::WorldColumns() const {
    return Columns(true, [this](const SettingDescription& setting) { return SettingText(setting.Key, Settings); });
}

std::optional<PlanDifference> SweepPlan::DifferenceFrom(const SweepPlan& other) const {
    const auto differ = [](std::string setting, std::string here, std::string there) {
        return std::optional<PlanDifference>(PlanDifference{std::move(setting), std::move(here), std::move(there)});
    };
    const auto texts = [&](SettingKey key, const char* defaults) {
        return differ(std::string(SettingName(key)), ListText(*this, key, defaults), ListText(other, key, defaults));
    };
    // In the order of the fields: the lists that a run takes as they are, and the agents and the
    // shares as the runs of every size and number of groups take them.
    for (const SettingDescription& setting : SettingTable()) {
        if (!Keeps(setting.Key)) continue;
        if (setting.Key == SettingKey::Agents) {
            bool same = Agents.size() == other.Agents.size();
            for (std::size_t i = 0; same && i < Agents.size(); ++i) {
                for (const auto& size : Sizes) same = same && AgentsAt(Agents[i], size) == AgentsAt(other.Agents[i], size);
            }
            if (!same) return differ("agents", AgentsText(*this), AgentsText(other));
        } else if (setting.Key == SettingKey::Shares) {
            bool same = Shares.size() == other.Shares.size();
            for (std::size_t i = 0; same && i < Shares.size(); ++i) {
                for (const uint8_t groups : Groups) same = same && SharesAt(Shares[i], groups) == SharesAt(other.Shares[i], groups);
            }
            if (!same) return texts(SettingKey::Shares, "the default shares");
        } else if (setting.Key != SettingKey::Density && ListOf(setting.Key) != other.ListOf(setting.Key)) {
            return texts(setting.Key, "");
        }
    }
    if (Start != other.Start) return differ("start", StartText(Start), StartText(other.Start));
    if (Replicates != other.Replicates) {
        return differ("replicates", "--replicates " + std::to_string(Replicates), "--replicates " + std::to_string(other.Replicates));
    }
    if (Seed != other.Seed) return differ("seed", "--seed " + std::to_string(Seed), "--seed " + std::to_string(other.Seed));
    return std::nullopt;
}

std::optional<SettingProblem> SweepPlan::Problem() const {
    // Every combination of the lists that a world's checks read, tried once each in the order
    // of the points (the last list varying fastest); no more of them than the plan's runs.
    const int64_t combinations = static_cast<int64_t>(Groups.size() * Search.size() * Sizes.size() * Agents.size() *
                                                      Shares.size() * Radii.size());
    for (int64_t combination = 0; combination < combinations; ++combination) {
        int64_t rest = combination;
        const int32_t radius = Take(Radii, rest);
        const GroupShares shares = Take(Shares, rest);
        const AgentAmount agents = Take(Agents, rest);
        const std::pair<int32_t, int32_t> size = Take(Sizes, rest);
        const SearchArea search = Take(Search, rest);
        const uint8_t groups = Take(Groups, rest);
        RunSettings settings;
        settings.GroupCount = groups;
        settings.Search = search;
        std::tie(settings.World.Rows, settings.World.Cols) = size;
        settings.World.Shares = shares;
        settings.World.Radius = radius;
        settings.World.Agents = agents.Count;
        if (Start) settings.World.Start = Start->Map;
        auto problem = WorldProblem(settings, agents, Start ? SettingKey::Start : SettingKey::Size);
        if (!problem) continue;
        // The values of the other lists it met, so that the message says which combination fails.
        std::string with = "groups " + std::to_string(groups) + ", search " + SearchLabel(search);
        if (!Start) with += ", size " + SizeText(size);
        problem->Reason += " (with " + with + ", radius " + std::to_string(radius) + ")";
        return problem;
    }
    return std::nullopt;
}

}  // namespace vantiro
