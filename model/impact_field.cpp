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

namespace {

/// The ring walk round a cell as offsets, in the walk's order: taken from RingCell round a cell
/// far enough from the edges that nothing wraps, so the order is the one the sums rely on.
struct RingStep {
    int32_t Rows;
    int32_t Cols;
    int32_t Ring;
};
constexpr int32_t RingCells = 2 * ImpactRadius * (ImpactRadius + 1);
constexpr auto RingSteps = [] {
    std::array<RingStep, RingCells> steps{};
    constexpr CellPos centre{ImpactRadius + 1, ImpactRadius + 1};
    std::size_t i = 0;
    ForEachRingCell(centre, ImpactRadius, [&](CellPos cell, int32_t r) {
        steps[i++] = {cell.Row - centre.Row, cell.Col - centre.Col, r};
    });
    return steps;
}();

}  // namespace

void ComputeImpactField(const WorldState& world, const RunSettings& settings, uint8_t group, CellPos vacated,
                        ImpactGrid& field) {
    // Each term, (2 - shaped) / divisor in extended precision, depends only on the group on the
    // cell and the ring: worked out once, it is the very value ImpactAt works out every time,
    // and the sums, added in the same order and rounded at the same points, are its sums.
    std::array<std::array<long double, ImpactRadius + 1>, MatrixSize> terms{};
    for (int n = 0; n < MatrixSize; ++n) {
        const double shaped = ApplyShape(world.SocialDistance[group][n], settings.Shape);
        for (int32_t r = 1; r <= ImpactRadius; ++r) terms[n][r] = (2.0L - shaped) / DecayDivisor(r, settings.DecayOption);
    }
    // Each sum is a chain of dependent roundings; summing a few cells side by side lets the
    // processor work on their chains at once, and changes no sum.
    constexpr int32_t Together = 5;
    static_assert(GridSize % Together == 0);
    for (int32_t row = 1; row <= GridSize; ++row) {
        for (int32_t first = 1; first <= GridSize; first += Together) {
            std::array<double, Together> sums{};
            for (const RingStep& step : RingSteps) {
                const int32_t r = WrapCoord(row + step.Rows);
                for (int32_t k = 0; k < Together; ++k) {
                    const CellPos cell{r, WrapCoord(first + k + step.Cols)};
                    const uint8_t n = cell == vacated ? 0 : static_cast<uint8_t>(world.At(cell).Group);
                    sums[k] = static_cast<double>(terms[n][step.Ring] + sums[k]);
                }
            }
            for (int32_t k = 0; k < Together; ++k) field[row][first + k] = sums[k];
        }
    }
}

}  // namespace vantiro
