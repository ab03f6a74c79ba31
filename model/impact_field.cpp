#include "impact_field.h"

#include <cmath>

namespace vantiro {

double ApplyShape(double d, ImpactShape shape) {
    const long double x = d;
    long double shaped = x;
    switch (shape) {
        case ImpactShape::Squared: shaped = x * x / 2; break;
        case ImpactShape::Linear: shaped = x; break;
        case ImpactShape::SquareRoot: shaped = std::sqrt(x) * std::sqrt(2.0L); break;
        case ImpactShape::FourthRoot: shaped = std::sqrt(std::sqrt(x)) * 2 / std::sqrt(std::sqrt(2.0L)); break;
        case ImpactShape::RiseAndFall: shaped = (5 - x) * x / 3; break;
    }
    return static_cast<double>(shaped);
}

double DecayDivisor(int32_t r, Decay decay) {
    const double d = r;
    switch (decay) {
        case Decay::Nb:
        case Decay::Power0: return 1.0;
        case Decay::Power1: return d;
        case Decay::Power2: return d * d;
        case Decay::Power3: return d * d * d;
        case Decay::Power4: return d * d * d * d;
    }
    return 1.0;
}

double ImpactAt(const WorldState& world, const RunSettings& settings, int32_t row, int32_t col,
                uint8_t group, CellPos vacated) {
    double sum = +0.0;
    ForEachRingCell({row, col}, ImpactRadius, [&](CellPos cell, int32_t r) {
        const uint8_t n = cell == vacated ? 0 : static_cast<uint8_t>(world.At(cell).Group);
        const double shaped = ApplyShape(world.SocialDistance[group][n], settings.Shape);
        const double divisor = DecayDivisor(r, settings.DecayOption);
        sum = static_cast<double>((2.0L - shaped) / divisor + sum);
    });
    return sum;
}

void ComputeImpactField(const WorldState& world, const RunSettings& settings, uint8_t group, CellPos vacated,
                        ImpactGrid& field) {
    for (int32_t row = 1; row <= GridSize; ++row) {
        for (int32_t col = 1; col <= GridSize; ++col) field[row][col] = ImpactAt(world, settings, row, col, group, vacated);
    }
}

}  // namespace vantiro
