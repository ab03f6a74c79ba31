#include "model/impact_field.h"

#include <algorithm>
#include <cmath>
#include <vector>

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
    ForEachRingCell(world, {row, col}, settings.World.Radius, [&](CellPos cell, int32_t r) {
        const uint8_t n = cell == vacated ? 0 : static_cast<uint8_t>(world.At(cell).Group);
        const double shaped = ApplyShape(world.SocialDistance[group][n], settings.Shape);
        const double divisor = DecayDivisor(r, settings.DecayOption);
        sum = static_cast<double>((2.0L - shaped) / divisor + sum);
    });
    return sum;
}

void ComputeImpactField(const WorldState& world, const RunSettings& settings, uint8_t group, CellPos vacated,
                        ImpactGrid& field) {
    const int32_t radius = settings.World.Radius;
    // Each term, (2 - shaped) / divisor in extended precision, depends only on the group on the
    // cell and the ring: worked out once, it is the very value ImpactAt works out every time,
    // and the sums, added in the same order and rounded at the same points, are its sums.
    std::array<std::vector<long double>, MatrixSize> terms;
    for (int n = 0; n < MatrixSize; ++n) {
        const double shaped = ApplyShape(world.SocialDistance[group][n], settings.Shape);
        terms[n].assign(static_cast<std::size_t>(radius) + 1, 0.0L);
        for (int32_t r = 1; r <= radius; ++r) terms[n][r] = (2.0L - shaped) / DecayDivisor(r, settings.DecayOption);
    }
    // The ring walk round a cell as offsets, in the walk's order.
    struct RingStep {
        int32_t Rows;
        int32_t Cols;
        int32_t Ring;
    };
    std::vector<RingStep> steps;
    for (int32_t r = 1; r <= radius; ++r) {
        for (int32_t side = 1; side <= 4; ++side) {
            for (int32_t m = 0; m < r; ++m) {
                const CellPos offset = RingOffset({0, 0}, r, side, m);
                steps.push_back({offset.Row, offset.Col, r});
            }
        }
    }
    field.Resize(world.Rows(), world.Cols());
    // Each sum is a chain of dependent roundings; summing a few cells side by side lets the
    // processor work on their chains at once, and changes no sum.
    constexpr int32_t Together = 5;
    for (int32_t row = 1; row <= world.Rows(); ++row) {
        for (int32_t first = 1; first <= world.Cols(); first += Together) {
            const int32_t count = std::min(Together, world.Cols() - first + 1);
            std::array<double, Together> sums{};
            for (const RingStep& step : steps) {
                const int32_t r = WorldState::WrapCoord(row + step.Rows, world.Rows());
                for (int32_t k = 0; k < count; ++k) {
                    const CellPos cell{r, WorldState::WrapCoord(first + k + step.Cols, world.Cols())};
                    const uint8_t n = cell == vacated ? 0 : static_cast<uint8_t>(world.At(cell).Group);
                    sums[k] = static_cast<double>(terms[n][step.Ring] + sums[k]);
                }
            }
            for (int32_t k = 0; k < count; ++k) field[row][first + k] = sums[k];
        }
    }
}

}  // namespace vantiro
