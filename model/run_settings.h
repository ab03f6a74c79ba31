#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "model/setting_key.h"
#include "model/world_settings.h"

namespace vantiro {

/// How a social distance d becomes a weight ("impact(dist)"). The values are the window's item
/// numbers, which the model's formulas are written for.
enum class ImpactShape : int32_t {
    Squared = 0,      ///< "d^2": d x d / 2
    Linear = 1,       ///< "d": d
    SquareRoot = 2,   ///< "d^1/2": sqrt(d) x sqrt(2)
    FourthRoot = 3,   ///< "d^1/4": 2 sqrt(sqrt(d)) / sqrt(sqrt(2))
    RiseAndFall = 4,  ///< "R U": (5 - d) x d / 3
};

/// How a neighbour's term fades with its ring distance r ("Distance Par"): the term is divided
/// by r^k. The values are the window's item numbers.
enum class Decay : int32_t {
    Nb = 0,      ///< "nb": no decay
    Power0 = 1,  ///< "0": no decay either
    Power1 = 2,  ///< "1": divided by r
    Power2 = 3,  ///< "2": by r^2
    Power3 = 4,  ///< "3": by r^3
    Power4 = 5,  ///< "4": by r^4
};

/// Where an agent looks for a better cell ("SearchDist"): the empty cells within Rings steps of
/// its own, or every empty cell of the grid.
struct SearchArea {
    /// 1 to MaxSearchRings; 0 for the whole grid.
    int32_t Rings = 9;
    constexpr bool Global() const { return Rings == 0; }
    friend bool operator==(SearchArea, SearchArea) = default;
};
inline constexpr SearchArea GlobalSearch{0};

/// The parameters of a run. The values here are the defaults of every front end: the window's
/// initial choices, the command line's and the sweep's defaults, the Python module's.
struct RunSettings {
    /// Number of groups, MinGroups..MaxGroups ("N Groups").
    uint8_t GroupCount = 2;
    /// Minority groups see group 1 at distance 4 instead of 2 ("Minority Discr": "Exists").
    bool MinorityDiscrimination = false;
    /// Rounds after which the run ends at the latest, 1 or more (the window offers 50, 100, 150
    /// and 500).
    int32_t RoundLimit = 100;
    /// Where agents look for a better cell.
    SearchArea Search;
    /// The decay of a term with its ring distance.
    Decay DecayOption = Decay::Power4;
    /// The shape of the social distance.
    ImpactShape Shape = ImpactShape::Linear;
    /// The grid, its agents and the field radius.
    WorldSettings World;

    friend bool operator==(const RunSettings&, const RunSettings&) = default;
};

/// The rows, columns and agents of the run's world: the start map's when one is given.
int32_t RowsOf(const RunSettings& settings);
int32_t ColsOf(const RunSettings& settings);
int32_t AgentsOf(const RunSettings& settings);
/// The share of every group: the world's, or the defaults of the group count.
GroupShares SharesOf(const RunSettings& settings);

/// What is wrong with a combination of settings whose values each lie in their range: the
/// setting to change and why, in words. Each front end names the key its own way.
struct SettingProblem {
    SettingKey Key;
    std::string Reason;
    /// Whether the reason names the setting itself, as the front end words it ("--size and
    /// --rows both give ..."), and stands without the name before it.
    bool Worded = false;
    friend bool operator==(const SettingProblem&, const SettingProblem&) = default;
};
std::optional<SettingProblem> SettingsProblem(const RunSettings& settings);
/// The problem of `agents` agents given for a grid of `cells` cells, 0 among them, when a run
/// cannot take that many.
std::optional<SettingProblem> AgentCountProblem(int64_t agents, int64_t cells);

/// Whether every field lies in its range and they agree, as a run needs.
bool SettingsInRange(const RunSettings& settings);

}  // namespace vantiro
