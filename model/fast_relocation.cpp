#include "fast_relocation.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "impact_field.h"

namespace vantiro {
namespace {

constexpr long double FixedScale = 0x1p40L;
static_assert(FastRelocation::FractionBits == 40);

/// A field value as a double, for candidate entries that no exact impact was needed for.
double Estimate(int64_t fieldImpact) { return static_cast<double>(fieldImpact / FixedScale); }

constexpr int Stride = FastRelocation::Stride;
constexpr uint64_t AllColumns = (uint64_t{1} << GridSize) - 1;

/// The columns of a row mask (bit Col - 1 for Col) rotated so that bit `first` comes first.
uint64_t RotateColumns(uint64_t columns, int32_t first) {
    return first == 0 ? columns : ((columns >> first) | (columns << (GridSize - first))) & AllColumns;
}

/// Where a cell at offset (dr, dc), at distance d, comes in the ring walk: ring first, then side,
/// then position on the side.
int32_t RingOrder(int32_t dr, int32_t dc) {
    const int32_t d = std::abs(dr) + std::abs(dc);
    int32_t side = 0, m = 0;
    if (dr < 0 && dc >= 0) {
        side = 1, m = dc;
    } else if (dr >= 0 && dc > 0) {
        side = 2, m = dr;
    } else if (dr > 0 && dc <= 0) {
        side = 3, m = -dc;
    } else {
        side = 4, m = -dr;
    }
    return (d * 4 + side) * 64 + m;
}

/// The shortest signed step from one coordinate to another on the torus.
int32_t TorusDelta(int32_t difference) {
    if (difference > GridSize / 2) return difference - GridSize;
    if (difference < -GridSize / 2) return difference + GridSize;
    return difference;
}

/// The distance along one axis of the torus for a coordinate difference.
int32_t TorusStep(int32_t difference) { return std::abs(TorusDelta(difference)); }

int32_t TorusDistance(CellPos a, CellPos b) { return TorusStep(a.Row - b.Row) + TorusStep(a.Col - b.Col); }

/// TorusStep for every difference from -(GridSize - 1) to GridSize - 1, at [difference + GridSize - 1].
constexpr std::array<uint8_t, 2 * GridSize - 1> TorusSteps = [] {
    std::array<uint8_t, 2 * GridSize - 1> steps{};
    for (int32_t d = -(GridSize - 1); d <= GridSize - 1; ++d) {
        const int32_t s = d < 0 ? -d : d;
        steps[d + GridSize - 1] = static_cast<uint8_t>(s < GridSize - s ? s : GridSize - s);
    }
    return steps;
}();

}  // namespace

void FastRelocation::Prepare(const WorldState& world, const RunSettings& settings) {
    groupCount_ = world.GroupCount;
    assert(groupCount_ >= 1 && groupCount_ <= MaxGroups);

    long double largestTerm = 0;
    for (int g = 1; g <= groupCount_; ++g) {
        for (int n = 0; n <= groupCount_; ++n) {
            const double shaped = ApplyShape(world.SocialDistance[g][n], settings.Shape);
            for (int32_t r = 1; r <= ImpactRadius; ++r) {
                const long double term = (2.0L - shaped) / DecayDivisor(r, settings.DecayOption);
                terms_[g][n][r] = term;
                fixedTerms_[g][n][r] = std::llround(term * FixedScale);
                largestTerm = std::max(largestTerm, std::fabs(term));
            }
        }
        for (int n = 0; n <= groupCount_; ++n) {
            auto& diamond = occupantDiamond_[g][n];
            for (int32_t dr = 0; dr <= ImpactRadius; ++dr) {
                for (int32_t dc = -ImpactRadius; dc <= ImpactRadius; ++dc) {
                    const int32_t r = dr + std::abs(dc);
                    diamond[dr][dc + ImpactRadius] =
                        r >= 1 && r <= ImpactRadius ? fixedTerms_[g][n][r] - fixedTerms_[g][0][r] : 0;
                }
            }
        }
        vacatedCorrection_[g].fill(0);
        for (int32_t r = 1; r <= ImpactRadius; ++r) vacatedCorrection_[g][r] = fixedTerms_[g][0][r] - fixedTerms_[g][g][r];
    }

    // No partial sum of 480 terms exceeds `largest` < 2^e, so rounding each one to double
    // costs at most 2^(e-54) and the extended addition before it 2^(e-65); rounding a term to
    // fixed point costs half a unit. The bound doubles their total for safety.
    const long double largest = 480 * largestTerm;
    int e = 0;
    std::frexp(largest, &e);
    assert(largest * FixedScale < 0x1p62L);
    const long double perTerm = std::ldexp(1.0L, e - 54) + std::ldexp(1.0L, e - 65);
    bound_ = 2 * static_cast<int64_t>(std::ceil(480 * (perTerm * FixedScale + 0.5L))) + 2;

    // Every field starts as that of an empty grid; each agent then adds what it brings.
    for (uint8_t viewer = 1; viewer <= groupCount_; ++viewer) {
        int64_t emptyGrid = 0;
        for (int32_t r = 1; r <= ImpactRadius; ++r) emptyGrid += 4 * r * fixedTerms_[viewer][0][r];
        field_[viewer].fill(emptyGrid);
    }
    emptyCount_ = 0;
    emptyColumns_.fill(0);
    for (int32_t row = 1; row <= GridSize; ++row) {
        for (int32_t col = 1; col <= GridSize; ++col) {
            const auto group = static_cast<uint8_t>(world.CellGrid[row][col].Group);
            if (group != 0) {
                for (uint8_t viewer = 1; viewer <= groupCount_; ++viewer) {
                    AddDiamond(viewer, {row, col}, occupantDiamond_[viewer][group], false);
                }
                continue;
            }
            emptyCells_[emptyCount_] = {static_cast<int16_t>(Index({row, col})), static_cast<int8_t>(row),
                                        static_cast<int8_t>(col)};
            emptySlot_[Index({row, col})] = static_cast<int16_t>(emptyCount_++);
            emptyColumns_[row] |= uint64_t{1} << (col - 1);
        }
    }
}

void FastRelocation::AddDiamond(uint8_t viewer, CellPos centre, const DiamondRows& rows, bool subtract) {
    int64_t* plane = field_[viewer].data();
    auto add = [subtract](int64_t* to, const int64_t* from, int32_t count) {
        if (subtract) {
            for (int32_t i = 0; i < count; ++i) to[i] -= from[i];
        } else {
            for (int32_t i = 0; i < count; ++i) to[i] += from[i];
        }
    };
    for (int32_t dr = -ImpactRadius; dr <= ImpactRadius; ++dr) {
        const int32_t halfWidth = ImpactRadius - std::abs(dr);
        int64_t* line = plane + WrapCoord(centre.Row + dr) * Stride;
        const int64_t* values = rows[std::abs(dr)].data() + (ImpactRadius - halfWidth);
        const int32_t width = 2 * halfWidth + 1;
        // The span of columns wraps round at most one edge: add it in at most two runs.
        const int32_t first = centre.Col - halfWidth;
        const int32_t last = first + width - 1;
        if (first < 1) {
            add(line + first + GridSize, values, 1 - first);
            add(line + 1, values + (1 - first), last);
        } else if (last > GridSize) {
            add(line + first, values, GridSize - first + 1);
            add(line + 1, values + (GridSize - first + 1), last - GridSize);
        } else {
            add(line + first, values, width);
        }
    }
}

void FastRelocation::AgentMoved(CellPos from, CellPos to, int32_t group) {
    const auto moving = static_cast<uint8_t>(group);
    for (uint8_t viewer = 1; viewer <= groupCount_; ++viewer) {
        AddDiamond(viewer, from, occupantDiamond_[viewer][moving], true);
        AddDiamond(viewer, to, occupantDiamond_[viewer][moving], false);
    }
    emptyColumns_[from.Row] |= uint64_t{1} << (from.Col - 1);
    emptyColumns_[to.Row] &= ~(uint64_t{1} << (to.Col - 1));
    const int16_t slot = emptySlot_[Index(to)];
    emptyCells_[slot] = {static_cast<int16_t>(Index(from)), static_cast<int8_t>(from.Row), static_cast<int8_t>(from.Col)};
    emptySlot_[Index(from)] = slot;
}

int64_t FastRelocation::FieldImpact(CellPos cell, uint8_t group, CellPos vacated) const {
    const int32_t distance = TorusDistance(cell, vacated);
    return field_[group][Index(cell)] + vacatedCorrection_[group][distance];
}

double FastRelocation::ExactImpact(const WorldState& world, CellPos cell, uint8_t group, CellPos vacated) const {
    const auto& terms = terms_[group];
    double sum = +0.0;
    ForEachRingCell(cell, ImpactRadius, [&](CellPos c, int32_t r) {
        const uint8_t n = c == vacated ? 0 : static_cast<uint8_t>(world.At(c).Group);
        sum = static_cast<double>(terms[n][r] + sum);
    });
    return sum;
}

CellPos FastRelocation::ChooseDestination(const WorldState& world, const RunSettings& settings,
                                          RandomSource& random, int32_t agent, CellPos currentCell,
                                          int32_t searchDistance, CandidateList& candidates) {
    const auto group = static_cast<uint8_t>(world.AgentTable[agent].Group);
    const int64_t* field = field_[group].data();
    const int64_t* correction = vacatedCorrection_[group].data();
    const int64_t currentImpact = field[Index(currentCell)];
    // Each scan notes the field value of every empty cell of the search area, in no order.
    int64_t best = currentImpact;
    int examined = 0;
    if (!settings.GlobalSearch) {
        // Row by row through the diamond, taking the empty columns of each row from its mask.
        for (int32_t dr = -searchDistance; dr <= searchDistance; ++dr) {
            const int32_t halfWidth = searchDistance - std::abs(dr);
            const int32_t row = WrapCoord(currentCell.Row + dr);
            const int32_t first = WrapCoord(currentCell.Col - halfWidth) - 1;
            uint64_t empty = RotateColumns(emptyColumns_[row], first) & ((uint64_t{2} << (2 * halfWidth)) - 1);
            while (empty != 0) {
                const int32_t position = std::countr_zero(empty);
                empty &= empty - 1;
                const int32_t dc = position - halfWidth;
                const int index = row * Stride + WrapCoord(currentCell.Col + dc);
                const int64_t impact = field[index] + correction[std::abs(dr) + std::abs(dc)];
                examined_[examined] = static_cast<int16_t>(index);
                examinedImpact_[examined++] = impact;
                best = std::max(best, impact);
            }
        }
    } else {
        const uint8_t* steps = TorusSteps.data() + GridSize - 1;
        for (int i = 0; i < emptyCount_; ++i) {
            const EmptyCell& cell = emptyCells_[i];
            const int32_t distance = steps[cell.Row - currentCell.Row] + steps[cell.Col - currentCell.Col];
            const int64_t impact = field[cell.Index] + correction[distance];
            examined_[examined] = cell.Index;
            examinedImpact_[examined++] = impact;
            best = std::max(best, impact);
        }
    }

    // Whatever lies more than 2 Bound() below the best field value is below the best exact
    // impact, and so can never be on the final list. The rest, the contenders, stay at the
    // front of the examined lists, in search order.
    const int64_t floor = best - 2 * bound_;
    int count = 0;
    for (int i = 0; i < examined; ++i) {
        if (examinedImpact_[i] < floor) continue;
        examined_[count] = examined_[i];
        examinedImpact_[count++] = examinedImpact_[i];
    }
    const bool currentMayWin = currentImpact >= floor;

    if (count == 0) {
        // Nothing reaches the current cell: the agent stays, without a draw.
        candidates.Start(Estimate(currentImpact), currentCell);
        return currentCell;
    }
    if (count == 1 && !currentMayWin) {
        // One cell beats everything else: it holds both entries of the list.
        candidates.Start(-std::numeric_limits<double>::infinity(), currentCell);
        candidates.Examine(Estimate(examinedImpact_[0]), CellAt(examined_[0]));
        return candidates.Draw(random);
    }

    // Near ties: the exact impacts decide, the contenders examined in search order: ring by
    // ring for the local search, row by row for the global one.
    if (settings.GlobalSearch) {
        std::sort(examined_.begin(), examined_.begin() + count);
    } else {
        auto order = [currentCell](int16_t index) {
            const CellPos cell = CellAt(index);
            return RingOrder(TorusDelta(cell.Row - currentCell.Row), TorusDelta(cell.Col - currentCell.Col));
        };
        std::sort(examined_.begin(), examined_.begin() + count,
                  [&order](int16_t a, int16_t b) { return order(a) < order(b); });
    }
    candidates.Start(currentMayWin ? ExactImpact(world, currentCell, group, currentCell)
                                   : -std::numeric_limits<double>::infinity(),
                     currentCell);
    for (int i = 0; i < count; ++i) {
        const CellPos cell = CellAt(examined_[i]);
        candidates.Examine(ExactImpact(world, cell, group, currentCell), cell);
    }
    return candidates.Draw(random);
}

}  // namespace vantiro
