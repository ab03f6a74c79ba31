#pragma once

#include <cstdint>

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

/// The parameters of a run. The values here are the defaults of every front end: the window's
/// initial choices, the command line's and the sweep's defaults, the Python module's.
struct RunSettings {
    /// Number of groups, 2..4 ("N Groups").
    uint8_t GroupCount = 2;
    /// Minority groups see group 1 at distance 4 instead of 2 ("Minority Discr": "Exists").
    bool MinorityDiscrimination = false;
    /// Rounds after which the run ends at the latest, 1 or more (the window offers 50, 100, 150
    /// and 500).
    int32_t RoundLimit = 100;
    /// Outermost ring of the local search, 3, 6 or 9; 9 with GlobalSearch. Set both through
    /// SetSearchArea.
    int32_t SearchDistance = 9;
    /// Search the whole grid instead of the rings ("SearchDist": "Global").
    bool GlobalSearch = false;
    /// The decay of a term with its ring distance.
    Decay DecayOption = Decay::Power4;
    /// The shape of the social distance.
    ImpactShape Shape = ImpactShape::Linear;

    friend bool operator==(const RunSettings&, const RunSettings&) = default;
};

/// Where an agent looks for a better cell, as every front end offers it ("SearchDist").
enum class SearchArea {
    Rings3,  ///< the cells within 3 steps
    Rings6,
    Rings9,
    Global,  ///< every empty cell of the grid
};

/// Fills SearchDistance and GlobalSearch for `area`.
constexpr void SetSearchArea(RunSettings& settings, SearchArea area) {
    settings.GlobalSearch = area == SearchArea::Global;
    settings.SearchDistance = area == SearchArea::Rings3 ? 3 : area == SearchArea::Rings6 ? 6 : 9;
}

/// The area that SearchDistance and GlobalSearch stand for.
constexpr SearchArea SearchAreaOf(const RunSettings& settings) {
    if (settings.GlobalSearch) return SearchArea::Global;
    return settings.SearchDistance == 3 ? SearchArea::Rings3
           : settings.SearchDistance == 6 ? SearchArea::Rings6
                                          : SearchArea::Rings9;
}

/// Whether every field lies in its range, as a run needs.
constexpr bool SettingsInRange(const RunSettings& settings) {
    const auto decay = static_cast<int32_t>(settings.DecayOption);
    const auto shape = static_cast<int32_t>(settings.Shape);
    return settings.GroupCount >= 2 && settings.GroupCount <= 4 && settings.RoundLimit >= 1 &&
           (settings.SearchDistance == 3 || settings.SearchDistance == 6 || settings.SearchDistance == 9) &&
           (!settings.GlobalSearch || settings.SearchDistance == 9) && decay >= 0 && decay <= 5 && shape >= 0 &&
           shape <= 4;
}

}  // namespace vantiro
