/*
 * Merges the world values a front end was given into the run's settings. Contradictions between
 * the given values are refused first, while the settings are still untouched. Then the start map
 * or the size, the radius, the shares and the agents are written in turn, later steps using what
 * earlier ones set, and the completed settings are checked as a whole. A problem found after the
 * writing has begun leaves the settings partly changed, so they are fit for use only when nothing
 * is returned.
 */
#include "io/world_request.h"

#include <tuple>

#include "io/setting_text.h"

namespace vantiro {

std::optional<SettingProblem> ApplyWorld(const WorldRequest& request, bool groupsGiven, RunSettings& settings) {
    WorldSettings& world = settings.World;
    if (request.Size && (request.Rows || request.Cols)) {
        return SettingProblem{SettingKey::Size, "size and rows or cols both give the grid's size; give size, or rows and cols"};
    }
    if (request.Agents && request.Density) {
        return SettingProblem{SettingKey::Density, "agents and density both give the agents; give one of them"};
    }
    if (request.Start) {
        // The first of these that was given is the one named. The radius is not among them: it may
        // be given along with a map.
        for (const auto& [given, key] :
             {std::pair{request.Size.has_value(), SettingKey::Size}, {request.Rows.has_value(), SettingKey::Rows},
              {request.Cols.has_value(), SettingKey::Cols}, {request.Agents.has_value(), SettingKey::Agents},
              {request.Density.has_value(), SettingKey::Density}, {request.Shares.has_value(), SettingKey::Shares}}) {
            if (given) return SettingProblem{key, "the start map fixes the size, the agents and the shares; leave it out"};
        }
        const StartMap& map = *request.Start;
        // Groups that were given must equal the map's highest group. With groups 3, a map reaching
        // group 5 is refused by its first cell above 3; one reaching only 2 has no such cell, and
        // the message names its highest group instead.
        if (groupsGiven && map.HighestGroup() != settings.GroupCount) {
            const auto cell = FirstCellAbove(map, settings.GroupCount, map.Source.empty() ? "row" : "line");
            return SettingProblem{SettingKey::Start, (cell ? *cell + " holds group " + std::to_string(map.HighestGroup()) + ", above"
                                                 : "the map's highest group is " + std::to_string(map.HighestGroup()) +
                                                       ", not") +
                                               " groups " + std::to_string(settings.GroupCount)};
        }
        settings.GroupCount = map.HighestGroup();
        world.Start = request.Start;
        world.Rows = map.Rows;
        world.Cols = map.Cols;
    }
    // A value that was not given leaves what the settings, or the start map above, already hold.
    if (request.Size) std::tie(world.Rows, world.Cols) = *request.Size;
    if (request.Rows) world.Rows = *request.Rows;
    if (request.Cols) world.Cols = *request.Cols;
    if (request.Radius) world.Radius = *request.Radius;
    if (request.Shares) {
        // Three shares with groups 4 given are refused; without given groups, the three shares set
        // the count to 3. A start map cannot have set it before, as shares beside a map were
        // refused above.
        if (groupsGiven && request.ShareCount != settings.GroupCount) {
            return SettingProblem{SettingKey::Shares, SharesText(*request.Shares, request.ShareCount) + " gives " +
                                                std::to_string(request.ShareCount) + " groups and groups " +
                                                std::to_string(settings.GroupCount) +
                                                "; give as many shares as groups, or leave out groups"};
        }
        settings.GroupCount = static_cast<uint8_t>(request.ShareCount);
        world.Shares = *request.Shares;
    }
    if (request.Agents) world.Agents = *request.Agents;
    if (request.Density) {
        // Needs the final rows and columns, so it comes after them. A grid of 50 by 40 has 2000
        // cells and takes 1 to 1999 agents, which keeps at least one cell empty.
        const int64_t cells = int64_t{world.Rows} * world.Cols;
        const auto agents = AgentsOfDensity(*request.Density, cells);
        if (!agents || *agents < 1 || *agents >= cells) {
            return SettingProblem{SettingKey::Density, DensityText(*request.Density) + " gives " +
                                                 (agents ? std::to_string(*agents) : "too many") + " agents on " +
                                                 std::to_string(cells) + " cells; a run needs 1 to " +
                                                 std::to_string(cells - 1)};
        }
        world.Agents = static_cast<int32_t>(*agents);
    }
    if (auto problem = SettingsProblem(settings)) {
        // The setting as it was given: a size or a density rather than the rows or agents it set.
        const bool side = problem->Key == SettingKey::Rows || problem->Key == SettingKey::Cols;
        if (side && request.Size) problem->Key = SettingKey::Size;
        if (side && request.Start) problem->Key = SettingKey::Start;
        if (problem->Key == SettingKey::Agents && request.Density) problem->Key = SettingKey::Density;
        return problem;
    }
    // In the settings 0 agents are the default: given, they are refused with this world's range.
    if (request.Agents == 0) return AgentCountProblem(0, int64_t{world.Rows} * world.Cols);
    return std::nullopt;
}

}  // namespace vantiro
