#include "sweep/sweep_plan.h"

#include <algorithm>
#include <array>
#include <tuple>

#include "model/setting_table.h"

namespace vantiro {
namespace {

/// The kept setting whose list stands in the place of `key` (one that no alternative stands for):
/// its alternative's where that is given, otherwise `key`.
SettingKey InPlaceOf(const SweepPlan& plan, SettingKey key) {
    for (const SettingDescription& setting : SettingTable()) {
        if (setting.Alternative && SweepPlan::Keeps(setting.Key) && StandsFor(setting.Key) == key &&
            !plan.Lists[static_cast<std::size_t>(setting.Key)].empty()) {
            return setting.Key;
        }
    }
    return key;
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

std::string StartText(const std::optional<StartMapFile>& start) {
    return start ? "--start '" + start->Name + "'" : "no start map";
}

/// The values of `key`, a setting whose default follows others (the agents, the shares), that
/// the runs of `plan` take: for each item of the list in its place (InPlaceOf), or its default
/// where none is given, in every world of the sizes and the groups of `worlds`, which those
/// defaults follow. Two plans whose values are equal make the same runs.
std::vector<std::optional<SettingValue>> TakenValues(const SweepPlan& plan, const SweepPlan& worlds, SettingKey key) {
    const SettingKey placed = InPlaceOf(plan, key);
    const std::vector<SettingValue>& list = plan.Lists[static_cast<std::size_t>(placed)];
    std::vector<std::optional<SettingValue>> taken;
    for (std::size_t i = 0; i < std::max<std::size_t>(list.size(), 1); ++i) {
        for (const SettingValue& size : worlds.Lists[static_cast<std::size_t>(SettingKey::Size)]) {
            for (const SettingValue& groups : worlds.Lists[static_cast<std::size_t>(SettingKey::Groups)]) {
                RunSettings settings;
                Describe(SettingKey::Groups).Put(groups, settings);
                Describe(SettingKey::Size).Put(size, settings);
                if (!list.empty()) Describe(placed).Put(list[i], settings);
                taken.push_back(Describe(key).Get(settings));
            }
        }
    }
    return taken;
}

/// The kept keys that `keep` keeps and whose lists vary in the points, in the order of the
/// points (the last varying fastest); those given no list take their defaults.
template <typename Keep>
std::vector<SettingKey> Varying(const SweepPlan& plan, Keep keep) {
    std::vector<SettingKey> keys;
    for (const SettingDescription& setting : SettingTable()) {
        if (SweepPlan::Keeps(setting.Key) && keep(setting) && !plan.Lists[static_cast<std::size_t>(setting.Key)].empty()) {
            keys.push_back(setting.Key);
        }
    }
    return keys;
}

/// Puts the values that point `point` of the lists of `keys` takes into `settings`, the last
/// list varying fastest, in the table's order (a density after the size it is a share of);
/// gives the values taken, by key.
std::array<const SettingValue*, SettingCount> PutPoint(const SweepPlan& plan, const std::vector<SettingKey>& keys,
                                                       int64_t point, RunSettings& settings) {
    std::array<const SettingValue*, SettingCount> taken{};
    int64_t rest = point;
    for (auto key = keys.rbegin(); key != keys.rend(); ++key) {
        const std::vector<SettingValue>& list = plan.Lists[static_cast<std::size_t>(*key)];
        const auto size = static_cast<int64_t>(list.size());
        taken[static_cast<std::size_t>(*key)] = &list[static_cast<std::size_t>(rest % size)];
        rest /= size;
    }
    for (const SettingKey key : keys) Describe(key).Put(*taken[static_cast<std::size_t>(key)], settings);
    return taken;
}

bool Always(const SettingDescription&) { return true; }

/// The list a plan keeps of `setting` when none is given: the run's default, or none where the
/// default follows other settings or another setting holds it.
std::vector<SettingValue> DefaultListOf(const SettingDescription& setting) {
    if (!SweepPlan::Keeps(setting.Key) || setting.FollowsOthers || setting.Alternative) return {};
    return {*setting.Default(RunSettings{})};
}

}  // namespace

SettingLists SweepPlan::DefaultLists() {
    SettingLists lists;
    for (const SettingDescription& setting : SettingTable()) {
        lists[static_cast<std::size_t>(setting.Key)] = DefaultListOf(setting);
    }
    return lists;
}

std::optional<int64_t> SweepPlan::RunCount() const {
    int64_t runs = Replicates;
    for (const SettingDescription& setting : SettingTable()) {
        if (!Keeps(setting.Key)) continue;
        const std::size_t size = Lists[static_cast<std::size_t>(setting.Key)].size();
        // Those that take their world's defaults hold no list.
        if (size == 0 && (setting.FollowsOthers || setting.Alternative)) continue;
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
    PutPoint(*this, Varying(*this, Always), run.Point, run.Settings);
    WorldSettings& world = run.Settings.World;
    if (Start) {
        world.Start = Start->Map;
        if (world.Start) std::tie(world.Rows, world.Cols) = std::pair{world.Start->Rows, world.Start->Cols};
    }
    return run;
}

namespace {

/// The columns of `plan`'s world settings or of its rules, each as `column` writes it.
template <typename Column>
std::string ColumnsOf(const SweepPlan& plan, bool world, Column column) {
    std::string columns;
    for (const SettingDescription& setting : SettingTable()) {
        if (setting.World != world || !plan.HasColumn(setting.Key)) continue;
        columns.append(columns.empty() ? "" : ",").append(column(setting));
    }
    return columns;
}

}  // namespace

bool SweepPlan::Keeps(SettingKey key) {
    return Describe(key).Swept && key != SettingKey::Rows && key != SettingKey::Cols;
}

std::optional<std::vector<SettingValue>> SweepPlan::ListOf(SettingKey key) const {
    const std::vector<SettingValue>& list = Lists[static_cast<std::size_t>(key)];
    if (!Keeps(key) || list.empty()) return std::nullopt;
    return list;
}

void SweepPlan::Give(SettingKey key, std::vector<SettingValue> values) {
    for (const SettingDescription& setting : SettingTable()) {
        if (setting.Key != key && Keeps(setting.Key) && StandsFor(setting.Key) == StandsFor(key)) {
            Lists[static_cast<std::size_t>(setting.Key)].clear();
        }
    }
    Lists[static_cast<std::size_t>(key)] = std::move(values);
}

bool ColumnInRuns(RunsColumn column, const std::optional<std::vector<SettingValue>>& list,
                  const std::vector<SettingValue>& defaults) {
    switch (column) {
        case RunsColumn::None: return false;
        case RunsColumn::Always: return true;
        case RunsColumn::WhereListed: return list && *list != defaults;
    }
    return false;
}

bool SweepPlan::HasColumn(SettingKey key) const {
    return ColumnInRuns(Describe(key).Column, ListOf(key), DefaultListOf(Describe(key)));
}

std::string SweepPlan::ColumnsHeader(bool world) const {
    return ColumnsOf(*this, world, [](const SettingDescription& setting) { return std::string(setting.Name); });
}

std::string SweepPlan::Columns(const Run& run, bool world) const {
    return ColumnsOf(*this, world,
                     [&run](const SettingDescription& setting) { return SettingText(setting.Key, run.Settings); });
}

std::optional<PlanDifference> SweepPlan::DifferenceFrom(const SweepPlan& other) const {
    const auto differ = [](std::string setting, std::string here, std::string there) {
        return std::optional<PlanDifference>(PlanDifference{std::move(setting), std::move(here), std::move(there)});
    };
    // In the table's order: the lists that a run takes as they are, and those whose defaults
    // follow other settings (the agents, the shares) as the runs of every size and number of
    // groups take them.
    for (const SettingDescription& setting : SettingTable()) {
        if (!Keeps(setting.Key) || setting.Alternative) continue;
        const bool same = setting.FollowsOthers
                              ? TakenValues(*this, *this, setting.Key) == TakenValues(other, *this, setting.Key)
                              : ListOf(setting.Key) == other.ListOf(setting.Key);
        if (same) continue;
        const std::string defaults = setting.FollowsOthers ? "the default " + std::string(setting.Name) : "";
        return differ(std::string(setting.Name), ListText(*this, InPlaceOf(*this, setting.Key), defaults.c_str()),
                      ListText(other, InPlaceOf(other, setting.Key), defaults.c_str()));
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
    const auto keys = Varying(*this, [](const SettingDescription& setting) { return setting.Checked; });
    int64_t combinations = 1;
    for (const SettingKey key : keys) combinations *= static_cast<int64_t>(Lists[static_cast<std::size_t>(key)].size());
    for (int64_t combination = 0; combination < combinations; ++combination) {
        RunSettings settings;
        const auto taken = PutPoint(*this, keys, combination, settings);
        if (Start) settings.World.Start = Start->Map;
        // The density as given, which WorldProblem turns into agents itself.
        AgentAmount agents{settings.World.Agents, std::nullopt};
        if (const SettingValue* density = taken[static_cast<std::size_t>(SettingKey::Density)]) {
            agents = {0, std::get<DecimalFraction>(*density)};
        }
        auto problem = WorldProblem(settings, agents, Start ? SettingKey::Start : SettingKey::Size);
        if (!problem) continue;
        // The values of the other lists it met, so that the message says which combination
        // fails; not those whose own reasons name their values (the agents, the shares).
        std::string with;
        for (const SettingKey key : keys) {
            const SettingDescription& setting = Describe(key);
            if (setting.FollowsOthers || setting.Alternative || (setting.Applies && !setting.Applies(settings))) continue;
            with.append(with.empty() ? "" : ", ").append(setting.Name).append(" ").append(SettingText(key, settings));
        }
        problem->Reason += " (with " + with + ")";
        return problem;
    }
    return std::nullopt;
}

}  // namespace vantiro
