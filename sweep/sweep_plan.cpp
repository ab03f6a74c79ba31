/*
 * Maps a sweep's run numbers to settings and checks its lists before anything runs. A point number
 * is read as a number in mixed radix with one digit per value list, so no table of points is
 * stored and a run depends only on the plan and its id. RunCount bounds the ids, RunAt decodes one
 * of them, and Problem tries the combinations that a world's checks read. RunAt needs non-empty
 * lists and at least one replicate, which RunCount establishes by giving no count otherwise.
 */
#include "sweep_plan.h"

#include "setting_choices.h"
#include "setting_text.h"

namespace vantiro {
namespace {

/// The value that `rest` picks from `values`, the list varying fastest of those left; `rest`
/// then names the point among the lists before it. A copy: a std::vector<bool> has no element
/// to refer to.
template <typename T>
T Take(const std::vector<T>& values, int64_t& rest) {
    // With three values and a rest of 7, this picks item 1 (7 % 3) and leaves 2 (7 / 3) for the
    // next list. An empty list would divide by zero.
    const auto size = static_cast<int64_t>(values.size());
    T value = values[static_cast<std::size_t>(rest % size)];
    rest /= size;
    return value;
}

// Gives 20 by 20 as "20" and 20 by 30 as "20x30".
std::string SizeText(const std::pair<int32_t, int32_t>& size) {
    return size.first == size.second ? std::to_string(size.first)
                                     : std::to_string(size.first) + "x" + std::to_string(size.second);
}

}  // namespace

// Multiplies the replicates by the length of each list: 10 replicates with lists of 3 and 4
// values, the others holding one, make 120 runs. Equal values in a list count as separate points.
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
    // The loop tests only the upper limit, and list sizes keep the sign of the product, so zero or
    // negative Replicates are caught here.
    if (runs < 1 || runs > MaxSweepRuns) return std::nullopt;
    return runs;
}

// Expects an id from 0 up to RunCount() - 1 and does not check it. With 10 replicates, id 37 is
// replicate 7 of point 3 and uses the plan's seed plus 7.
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
    // The calls run in the reverse order of the plan's fields, and changing that order would
    // renumber the points of existing sweeps. With 3 radii, 2 group values and one value
    // elsewhere, point 4 takes radius 1 (4 % 3), then group value 1 from the remaining 1, counting
    // from 0.
    world.Radius = Take(Radii, rest);
    world.Shares = Take(Shares, rest);
    // Kept aside because a density can become a count only once the size is known, and the size is
    // taken after it.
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
    // The map stays null in a plan read back by SweepRecord::FromJson until the file is read; the
    // size then remains the one from the lists.
    if (Start) {
        world.Start = Start->Map;
        if (world.Start) std::tie(world.Rows, world.Cols) = std::pair{world.Start->Rows, world.Start->Cols};
    }
    return run;
}

// The order must match the columns from groups to shape in RunsHeader.
std::string SweepPlan::Run::SettingsColumns() const {
    std::string columns(LabelOf(GroupChoices, Settings.GroupCount));
    columns.append(",").append(LabelOf(DiscriminationChoices, Settings.MinorityDiscrimination));
    columns.append(",").append(std::to_string(Settings.RoundLimit));
    columns.append(",").append(SearchLabel(Settings.Search));
    columns.append(",").append(LabelOf(DecayChoices, Settings.DecayOption));
    columns.append(",").append(LabelOf(ShapeChoices, Settings.Shape));
    return columns;
}

// The order must match WorldColumnsHeader. With a start map the shares are left empty between two
// commas, so that radius stays in its column.
std::string SweepPlan::Run::WorldColumns() const {
    std::string columns = std::to_string(RowsOf(Settings));
    columns.append(",").append(std::to_string(ColsOf(Settings)));
    columns.append(",").append(std::to_string(AgentsOf(Settings)));
    columns.append(",").append(Settings.World.Start ? "" : SharesText(SharesOf(Settings), Settings.GroupCount));
    columns.append(",").append(std::to_string(Settings.World.Radius));
    return columns;
}

// The loops nest in the order of the plan's fields, so the first failure met is that of the lowest
// failing point. Discrimination, rounds, decay and shape keep their defaults here, which spares
// trying each world again for their values.
std::optional<SettingProblem> SweepPlan::Problem() const {
    // Every combination of the lists that a world's checks read, tried once each.
    for (const uint8_t groups : Groups) {
        for (const SearchArea search : Search) {
            for (const auto& size : Sizes) {
                for (const AgentAmount& agents : Agents) {
                    for (const GroupShares& shares : Shares) {
                        for (const int32_t radius : Radii) {
                            RunSettings settings;
                            settings.GroupCount = groups;
                            settings.Search = search;
                            std::tie(settings.World.Rows, settings.World.Cols) = size;
                            settings.World.Shares = shares;
                            settings.World.Radius = radius;
                            settings.World.Agents = agents.Count;
                            if (Start) settings.World.Start = Start->Map;
                            // Uses the size the run will have, including a start map's, and
                            // multiplies in 64 bits.
                            const int64_t cells = int64_t{RowsOf(settings)} * ColsOf(settings);
                            std::optional<SettingProblem> problem;
                            if (agents.Density) {
                                const auto count = AgentsOfDensity(*agents.Density, cells);
                                // At least one agent and at least one empty cell must remain: on
                                // 400 cells, 1 to 399 agents pass.
                                if (!count || *count < 1 || *count >= cells) {
                                    problem = SettingProblem{
                                        "density", DensityText(*agents.Density) + " gives " +
                                                       (count ? std::to_string(*count) : "too many") + " agents on " +
                                                       std::to_string(cells) + " cells; a run needs 1 to " +
                                                       std::to_string(cells - 1)};
                                } else {
                                    settings.World.Agents = static_cast<int32_t>(*count);
                                }
                            }
                            // Runs only when the density gave a usable count, so that its more
                            // specific message is not replaced.
                            if (!problem) problem = SettingsProblem(settings);
                            if (!problem) continue;
                            // A sweep holds rows and columns as one size, or takes both from the
                            // start map, so the message names that option instead.
                            if (problem->Setting == "rows" || problem->Setting == "cols") problem->Setting = Start ? "start" : "size";
                            // The values of the other lists it met, so that the message says
                            // which combination fails.
                            std::string with = "groups " + std::to_string(groups) + ", search " + SearchLabel(search);
                            if (!Start) with += ", size " + SizeText(size);
                            problem->Reason += " (with " + with + ", radius " + std::to_string(radius) + ")";
                            return problem;
                        }
                    }
                }
            }
        }
    }
    return std::nullopt;
}

}  // namespace vantiro
