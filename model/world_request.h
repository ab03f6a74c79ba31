#pragma once

#include <array>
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
/// settings, by key, each value read (setting_text.h) but not yet checked against the others. A
/// run gives lists of one; an empty list is a setting not given.
struct WorldListRequest {
    SettingLists Lists;
    /// Whether a start map is given (read by the caller, before or after): it fixes the size,
    /// the agents and the groups.
    bool StartGiven = false;
    /// The list given of `key`.
    const std::vector<SettingValue>& Of(SettingKey key) const { return Lists[static_cast<std::size_t>(key)]; }
};

/// The world's lists of a request as a sweep combines them, by key; a run takes the one value of
/// each. The size is the sizes given, every rows with every cols (which keep no list), or the
/// default size; the radius the radii given or the default. The agents, the density and the
/// shares are as given: empty where each world takes its own default.
struct WorldLists {
    SettingLists Lists;
    /// The number of groups that the shares fix, when they are given.
    std::optional<uint8_t> Groups;
    const std::vector<SettingValue>& Of(SettingKey key) const { return Lists[static_cast<std::size_t>(key)]; }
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

/// One world as a front end was given it, each value read but not yet checked: the value of
/// each of the world's settings by key (a start map read from its file), nothing where not given.
struct WorldRequest {
    std::array<std::optional<SettingValue>, SettingCount> Values;
    /// The value given of `key`, as its type `T`; nothing where it was not given.
    template <typename T>
    std::optional<T> Given(SettingKey key) const {
        const auto& value = Values[static_cast<std::size_t>(key)];
        if (!value) return std::nullopt;
        return std::get<T>(*value);
    }
};

/// Gives `request` the value of the world's setting `key`, as its Read reads it; a start map
/// the caller reads from its file.
void Give(WorldRequest& request, SettingKey key, const SettingValue& value);
/// Gives `request` the list of the world's setting `key`, in place of any given before.
void Give(WorldListRequest& request, SettingKey key, const std::vector<SettingValue>& values);


/// Puts the world of `request` into `settings` and checks it with every other setting, as every
/// front end does (ApplyWorldLists with lists of one). Shares and a start map fix the number of
/// groups; `groupsGiven` tells whether the groups were given too, and they must then agree.
/// What does not fit is named by the setting to change as it was given (a size or a density
/// rather than the rows or agents it set), and the reason.
std::optional<SettingProblem> ApplyWorld(const WorldRequest& request, bool groupsGiven, RunSettings& settings);

}  // namespace vantiro
