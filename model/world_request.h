#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "model/run_settings.h"
#include "model/setting_key.h"
#include "model/setting_table.h"

namespace vantiro {

/// How many agents a world holds: a count, a density of its cells, or neither for the default
/// of its size.
struct AgentAmount {
    int32_t Count = 0;
    std::optional<DecimalFraction> Density;
    friend bool operator==(const AgentAmount&, const AgentAmount&) = default;
};

/// The worlds as a front end was given them: a list of values for each of the world's
/// settings, each value read (setting_text.h) but not yet checked against the others. A run
/// gives lists of one; an empty list is a setting not given.
struct WorldListRequest {
    std::vector<std::pair<int32_t, int32_t>> Sizes;
    std::vector<int32_t> Rows;
    std::vector<int32_t> Cols;
    std::vector<int32_t> Agents;
    std::vector<DecimalFraction> Densities;
    std::vector<GroupShares> Shares;
    std::vector<int32_t> Radii;
    /// Whether a start map is given (read by the caller, before or after): it fixes the size,
    /// the agents and the groups.
    bool StartGiven = false;
};

/// The world's lists of a request as a sweep combines them; a run takes the one value of each.
struct WorldLists {
    /// Rows and columns: the sizes given, every rows with every cols, or the default size.
    std::vector<std::pair<int32_t, int32_t>> Sizes;
    /// One default amount when neither agents nor densities are given.
    std::vector<AgentAmount> Agents;
    /// All zero (the defaults of the groups) when no shares are given.
    std::vector<GroupShares> Shares;
    std::vector<int32_t> Radii;
    /// The number of groups that the shares fix, when they are given.
    std::optional<uint8_t> Groups;
};

/// Whose lists they are: their messages differ where a sweep's lists differ from one run's.
enum class WorldUse { Run, Sweep };

/// How a front end names a setting within a message: "--size", "size".
using SettingWording = std::function<std::string(SettingKey)>;

/// The one way every front end applies a world: checks that the lists given do not exclude one
/// another (size and rows, agents and density, a start map and what it fixes), that all shares
/// give one number of groups and agree with `groups` when they were given (null otherwise),
/// and makes the lists a sweep combines. Messages name other settings as `word` does.
std::variant<WorldLists, SettingProblem> ApplyWorldLists(const WorldListRequest& request, const std::vector<uint8_t>* groups,
                                                         WorldUse use, const SettingWording& word);

/// The problem of one world whose values each lie in their range: the agents of its density,
/// then every other check (SettingsProblem). `agents` gives the agents (its density sets
/// settings.World.Agents); a problem of the rows or columns is named `side` when that is given
/// (the size or the start map it came from).
std::optional<SettingProblem> WorldProblem(RunSettings& settings, const AgentAmount& agents,
                                           std::optional<SettingKey> side);

/// One world as a front end was given it, each value read but not yet checked.
struct WorldRequest {
    std::optional<std::pair<int32_t, int32_t>> Size;
    std::optional<int32_t> Rows;
    std::optional<int32_t> Cols;
    std::optional<int32_t> Agents;
    std::optional<DecimalFraction> Density;
    std::optional<GroupShares> Shares;
    int ShareCount = 0;
    std::optional<int32_t> Radius;
    std::shared_ptr<const StartMap> Start;
};

/// Gives `request` the value of the world's setting `key`, as its Read reads it; a start map
/// the caller reads from its file.
void Give(WorldRequest& request, SettingKey key, const SettingValue& value);
/// Gives `request` the list of the world's setting `key`, in place of any given before.
void Give(WorldListRequest& request, SettingKey key, const std::vector<SettingValue>& values);

/// The lists of one that `request` gives.
WorldListRequest ListsOf(const WorldRequest& request);

/// Puts the world of `request` into `settings` and checks it with every other setting, as every
/// front end does (ApplyWorldLists with lists of one). Shares and a start map fix the number of
/// groups; `groupsGiven` tells whether the groups were given too, and they must then agree.
/// What does not fit is named by the setting to change as it was given (a size or a density
/// rather than the rows or agents it set), and the reason.
std::optional<SettingProblem> ApplyWorld(const WorldRequest& request, bool groupsGiven, RunSettings& settings);

}  // namespace vantiro
