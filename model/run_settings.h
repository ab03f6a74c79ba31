#pragma once

#include <cstdint>

namespace vantiro {

/// The parameters of a run as chosen in the window; the initial values are the window's
/// initial choices. The window and the command line fill it the same way.
struct RunSettings {
    /// Number of groups, 2..4 ("N Groups").
    uint8_t GroupCount = 2;
    /// Minority groups see group 1 at distance 4 ("Minority Discr": "Exists").
    bool MinorityDiscrimination = false;
    /// Rounds after which the run ends at the latest, 1 or more ("Rounds": 50, 100, 150, 500).
    int32_t RoundLimit = 100;
    /// Outermost ring of the local search, 3, 6 or 9 ("SearchDist"; "Global" also gives 9).
    int32_t SearchDistance = 9;
    /// Search the whole grid instead of the rings ("SearchDist": "Global").
    bool GlobalSearch = false;
    /// Decay item 0..5 ("Distance Par": "nb", "0", "1", "2", "3", "4"): divisor 1, 1, r, r^2, r^3, r^4.
    int32_t DecayOption = 5;
    /// Shape item 0..4 ("impact(dist)": "d^2", "d", "d^1/2", "d^1/4", "R U").
    int32_t ImpactShape = 1;
};

}  // namespace vantiro
