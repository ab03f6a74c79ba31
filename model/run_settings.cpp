/*
 * Resolves what a run's world really is, a start map overriding the sizes and agent number given
 * beside it and zeros standing for defaults, and checks that the settings fit together. The checks
 * read rows, columns and shares through the same resolvers that set up a run, so they judge the
 * values it will use. SettingsProblem stops at the first fault, and its order matters: later tests
 * rely on the radius, sides and group count already being in range. SettingsInRange adds the
 * fields that depend on no other.
 */
#include "model/run_settings.h"

#include <algorithm>

namespace vantiro {
namespace {

std::string Number(int64_t value) { return std::to_string(value); }

}  // namespace

int32_t RowsOf(const RunSettings& settings) {
    return settings.World.Start ? settings.World.Start->Rows : settings.World.Rows;
}

int32_t ColsOf(const RunSettings& settings) {
    return settings.World.Start ? settings.World.Start->Cols : settings.World.Cols;
}

int32_t AgentsOf(const RunSettings& settings) {
    if (settings.World.Start) return settings.World.Start->Agents();
    return settings.World.Agents != 0 ? settings.World.Agents : DefaultAgents(settings.World.Rows, settings.World.Cols);
}

// Defaults replace the shares only when all of them are 0. A partly filled set is kept as it
// stands, and SettingsProblem then refuses it for the group left at 0.
GroupShares SharesOf(const RunSettings& settings) {
    const GroupShares& shares = settings.World.Shares;
    return std::all_of(shares.begin(), shares.end(), [](int32_t s) { return s == 0; })
               ? DefaultShares(settings.GroupCount)
               : shares;
}

std::optional<SettingProblem> AgentCountProblem(int64_t agents, int64_t cells) {
    // A 10 x 10 grid takes 1 to 99 agents.
    if (agents >= 1 && agents < cells) return std::nullopt;
    return SettingProblem{SettingKey::Agents, Number(agents) + " is outside 1 to " + Number(cells - 1) +
                                        " (the grid's cells less one, which must stay empty)"};
}

std::optional<SettingProblem> SettingsProblem(const RunSettings& settings) {
    const WorldSettings& world = settings.World;
    const int32_t radius = world.Radius;
    if (radius < MinRadius || radius > MaxRadius) {
        return SettingProblem{SettingKey::Radius, Number(radius) + " is outside " + Number(MinRadius) + " to " + Number(MaxRadius)};
    }
    // A field reaches `radius` cells to both sides of its centre: radius 2 spans 5 cells, so 5 is
    // the smallest side.
    const int32_t minSide = 2 * radius + 1;
    const int32_t rows = RowsOf(settings), cols = ColsOf(settings);
    for (const auto& [key, side] : {std::pair{SettingKey::Rows, rows}, std::pair{SettingKey::Cols, cols}}) {
        if (side < minSide || side > MaxSide) {
            const std::string what = world.Start ? "the map's " + Number(side) + (key == SettingKey::Rows ? " rows are" : " columns are")
                                                 : Number(side) + " is";
            return SettingProblem{key, what + " outside " + Number(minSide) + " to " + Number(MaxSide) +
                                            " (at least 2 x radius + 1, so that a field of radius " + Number(radius) +
                                            " never wraps onto itself)"};
        }
    }
    // Widened before multiplying, so the product is computed in 64 bits.
    const int64_t cells = int64_t{rows} * cols;
    if (world.Start) {
        const StartMap& map = *world.Start;
        // The map must hold one entry per cell, since the set-up reads it at every row and column.
        if (map.Groups.size() != static_cast<std::size_t>(cells) || map.Agents() < 1 || map.Agents() >= cells) {
            return SettingProblem{SettingKey::Start, "the map needs at least one agent and one empty cell"};
        }
        if (map.HighestGroup() != settings.GroupCount) {
            return SettingProblem{SettingKey::Groups, Number(settings.GroupCount) + " does not match the start map, whose highest group is " +
                                                Number(map.HighestGroup())};
        }
    } else if (world.Agents != 0) {
        // 0 stands for the default number and skips this test; a negative number is refused here.
        if (auto problem = AgentCountProblem(world.Agents, cells)) return problem;
    }
    if (settings.GroupCount < MinGroups || settings.GroupCount > MaxGroups) {
        return SettingProblem{SettingKey::Groups, Number(settings.GroupCount) + " is outside " + Number(MinGroups) + " to " +
                                            Number(MaxGroups)};
    }
    const GroupShares shares = SharesOf(settings);
    int32_t sum = 0;
    for (int g = 1; g <= MaxGroups; ++g) {
        const bool inRun = g <= settings.GroupCount;
        // Groups beyond the count must have share 0: 60/30/10 with two groups is refused although
        // it sums to 100.
        if (inRun ? shares[g] < 1 : shares[g] != 0) {
            return SettingProblem{SettingKey::Shares, SharesText(shares, MaxGroups) + " does not give each of the " +
                                                Number(settings.GroupCount) + " groups a share of at least 1"};
        }
        sum += shares[g];
    }
    if (sum != 100) {
        return SettingProblem{SettingKey::Shares, SharesText(shares, settings.GroupCount) + " sums to " + Number(sum) + ", not 100"};
    }
    // Rings must not overlap across the grid: a smaller side of 11 allows up to 5 rings (2 x 5 + 1
    // = 11), one of 10 only 4, unless MaxSearchRings is lower.
    const int32_t widest = std::min(MaxSearchRings, (std::min(rows, cols) - 1) / 2);
    if (!settings.Search.Global() && (settings.Search.Rings < 1 || settings.Search.Rings > widest)) {
        return SettingProblem{SettingKey::Search, Number(settings.Search.Rings) + " rings is outside 1 to " + Number(widest) +
                                            " (at most (the smaller side - 1) / 2 and " + Number(MaxSearchRings) + ")"};
    }
    return std::nullopt;
}

bool SettingsInRange(const RunSettings& settings) {
    // An enum with a fixed underlying type can hold any int32_t, so a cast from outside may carry
    // a number that names no item.
    const auto decay = static_cast<int32_t>(settings.DecayOption);
    const auto shape = static_cast<int32_t>(settings.Shape);
    return settings.RoundLimit >= 1 && decay >= 0 && decay <= 5 && shape >= 0 && shape <= 4 &&
           !SettingsProblem(settings);
}

}  // namespace vantiro
