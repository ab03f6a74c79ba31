/*
 * Turns a density into a whole number of agents with integer arithmetic alone, and writes group
 * shares as text.
 */
#include "model/world_settings.h"

namespace vantiro {

std::optional<int64_t> AgentsOfDensity(const DecimalFraction& density, int64_t cells) {
    // Units x cells x 2 must stay within 128 bits, and 10^Digits within 64.
    if (density.Digits < 0 || density.Digits > 18) return std::nullopt;
    unsigned __int128 scale = 1;
    for (int32_t i = 0; i < density.Digits; ++i) scale *= 10;
    const unsigned __int128 twice = static_cast<unsigned __int128>(density.Units) * static_cast<uint64_t>(cells) * 2;
    // Adding half the divisor first rounds half up: 0.5 of 3,025 cells gives (30,250 + 10) / 20 =
    // 1,513, where the exact value is 1,512.5.
    const unsigned __int128 rounded = (twice + scale) / (2 * scale);
    if (rounded > static_cast<unsigned __int128>(INT64_MAX)) return std::nullopt;
    return static_cast<int64_t>(rounded);
}

std::string SharesText(const GroupShares& shares, int groupCount) {
    std::string text;
    for (int g = 1; g <= groupCount; ++g) text.append(g > 1 ? "/" : "").append(std::to_string(shares[g]));
    return text;
}

}  // namespace vantiro
