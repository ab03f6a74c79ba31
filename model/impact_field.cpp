#include "impact_field.h"

#include <cmath>

namespace vantiro {

double ApplyShape(double d, int32_t impactShape) {
    const long double x = d;
    long double shaped = x;
    switch (impactShape) {
        case 0: shaped = x * x / 2; break;
        case 1: shaped = x; break;
        case 2: shaped = std::sqrt(x) * std::sqrt(2.0L); break;
        case 3: shaped = std::sqrt(std::sqrt(x)) * 2 / std::sqrt(std::sqrt(2.0L)); break;
        case 4: shaped = (5 - x) * x / 3; break;
    }
    return static_cast<double>(shaped);
}

double DecayDivisor(int32_t r, int32_t decayOption) {
    const double d = r;
    switch (decayOption) {
        case 2: return d;
        case 3: return d * d;
        case 4: return d * d * d;
        case 5: return d * d * d * d;
        default: return 1.0;
    }
}

double ImpactAt(const WorldState& world, const RunSettings& settings, int32_t row, int32_t col,
                uint8_t group, CellPos vacated) {
    double sum = +0.0;
    ForEachRingCell({row, col}, ImpactRadius, [&](CellPos cell, int32_t r) {
        const uint8_t n = cell == vacated ? 0 : static_cast<uint8_t>(world.At(cell).Group);
        const double shaped = ApplyShape(world.SocialDistance[group][n], settings.ImpactShape);
        const double divisor = DecayDivisor(r, settings.DecayOption);
        sum = static_cast<double>((2.0L - shaped) / divisor + sum);
    });
    return sum;
}

}  // namespace vantiro
