#pragma once

#include <array>
#include <limits>

#include "model/run_settings.h"
#include "model/world_state.h"

namespace vantiro {

// Ties between cells are decided by exact equality of impacts, so every intermediate must be
// rounded exactly where the model says: in the x87 80-bit format, then to double.
static_assert(std::numeric_limits<long double>::digits == 64,
              "impacts need the x87 extended format with a 64-bit significand");

/// `shape` applied to a matrix entry d >= 0, evaluated in extended precision and rounded once
/// to double.
double ApplyShape(double d, ImpactShape shape);

/// The divisor of a term at ring distance r under `decay`: 1, 1, r, r^2, r^3 or r^4.
double DecayDivisor(int32_t r, Decay decay);

/// How attractive the surroundings of (row, col) are to a member of `group`, with the cell
/// `vacated` counted as empty: a term for each of the 2r(r + 1) cells of rings 1..r round it, r
/// the world's field radius (480 cells for r = 15). Term by term, as written: the reference the
/// fast paths match.
double ImpactAt(const WorldState& world, const RunSettings& settings, int32_t row, int32_t col,
                uint8_t group, CellPos vacated);

/// A cell that is on no grid: as `vacated`, it leaves every cell as the grid holds it.
inline constexpr CellPos NoCell{0, 0};

/// The impact of every cell, [Row][Col] from 1.
using ImpactGrid = CellTable<double>;

/// The impact that a member of `group` would feel at every cell, with `vacated` counted as
/// empty (NoCell for none): ImpactAt for each, term by term. Sizes `field` to the world.
void ComputeImpactField(const WorldState& world, const RunSettings& settings, uint8_t group, CellPos vacated,
                        ImpactGrid& field);

}  // namespace vantiro
