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
static_assert(MaxSearchRings < 64);

/// The shortest signed step from one coordinate to another on a torus of `side`.
int32_t TorusDelta(int32_t difference, int32_t side) {
    if (difference > side / 2) return difference - side;
    if (difference < -side / 2) return difference + side;
    return difference;
}

/// The distance along one axis of `side` for every difference from -(side - 1) to side - 1.
std::vector<uint16_t> TorusSteps(int32_t side) {
    std::vector<uint16_t> steps(static_cast<std::size_t>(2 * side - 1));
    for (int32_t d = -(side - 1); d <= side - 1; ++d) {
        const int32_t s = d < 0 ? -d : d;
        steps[static_cast<std::size_t>(d + side - 1)] = static_cast<uint16_t>(s < side - s ? s : side - s);
    }
    return steps;
}

}  // namespace

FastRelocation::FastRelocation(const RunSettings& settings)
    : rows_(RowsOf(settings)),
      cols_(ColsOf(settings)),
      stride_(cols_ + 1),
      radius_(settings.World.Radius),
      diamondSize_(static_cast<std::size_t>(radius_ + 1) * static_cast<std::size_t>(2 * radius_ + 1)),
      wordsPerRow_((cols_ + 63) / 64),
      terms_(static_cast<std::size_t>(MatrixSize * MatrixSize) * static_cast<std::size_t>(radius_ + 1)),
      occupantDiamond_(static_cast<std::size_t>(MatrixSize * MatrixSize) * diamondSize_),
      rowSteps_(TorusSteps(rows_)),
      colSteps_(TorusSteps(cols_)),
      emptyBits_(static_cast<std::size_t>(rows_ + 1) * static_cast<std::size_t>(wordsPerRow_)),
      emptySlot_(static_cast<std::size_t>(rows_ + 1) * static_cast<std::size_t>(stride_)) {
    // A run has the cells less its agents empty; room for every cell lets any world be taken.
    const auto cells = static_cast<std::size_t>(rows_) * static_cast<std::size_t>(cols_);
    emptyCells_.resize(cells);
    examined_.resize(cells);
    examinedImpact_.resize(cells);
    for (int g = 1; g <= settings.GroupCount; ++g) {
        vacatedCorrection_[g].resize(static_cast<std::size_t>(rows_ / 2 + cols_ / 2 + 1));
        field_[g].resize(static_cast<std::size_t>(rows_ + 1) * static_cast<std::size_t>(stride_));
    }
}

void FastRelocation::Prepare(const WorldState& world, const RunSettings& settings) {
    groupCount_ = world.GroupCount;
    assert(world.Rows == rows_ && world.Cols == cols_ && settings.World.Radius == radius_);
    assert(groupCount_ >= 1 && groupCount_ <= MaxGroups && !field_[groupCount_].empty());

    long double largestTerm = 0;
    std::array<int64_t, MaxRadius + 1> fixedTerms{}, emptyTerms{};
    for (int g = 1; g <= groupCount_; ++g) {
        for (int n = 0; n <= groupCount_; ++n) {
            const double shaped = ApplyShape(world.SocialDistance[g][n], settings.Shape);
            for (int32_t r = 1; r <= radius_; ++r) {
                const long double term = (2.0L - shaped) / DecayDivisor(r, settings.DecayOption);
                terms_[TermSlot(g, n) + static_cast<std::size_t>(r)] = term;
                largestTerm = std::max(largestTerm, std::fabs(term));
            }
        }
        for (int32_t r = 1; r <= radius_; ++r) emptyTerms[r] = std::llround(Term(g, 0, r) * FixedScale);
        for (int n = 0; n <= groupCount_; ++n) {
            for (int32_t r = 1; r <= radius_; ++r) fixedTerms[r] = std::llround(Term(g, n, r) * FixedScale);
            int64_t* diamond = occupantDiamond_.data() + (static_cast<std::size_t>(g) * MatrixSize + static_cast<std::size_t>(n)) * diamondSize_;
            for (int32_t dr = 0; dr <= radius_; ++dr) {
                for (int32_t dc = -radius_; dc <= radius_; ++dc) {
                    const int32_t r = dr + std::abs(dc);
                    diamond[dr * (2 * radius_ + 1) + dc + radius_] =
                        r >= 1 && r <= radius_ ? fixedTerms[r] - emptyTerms[r] : 0;
                }
            }
            if (n == g) {
                std::fill(vacatedCorrection_[g].begin(), vacatedCorrection_[g].end(), 0);
                for (int32_t r = 1; r <= radius_; ++r) vacatedCorrection_[g][r] = emptyTerms[r] - fixedTerms[r];
            }
        }
    }

    // No partial sum of the 2r(r + 1) terms exceeds `largest` < 2^e, so rounding each one to
    // double costs at most 2^(e-54) and the extended addition before it 2^(e-65); rounding a term
    // to fixed point costs half a unit. The bound doubles their total for safety.
    const long double termCount = 2.0L * radius_ * (radius_ + 1);
    const long double largest = termCount * largestTerm;
    int e = 0;
    std::frexp(largest, &e);
    assert(largest * FixedScale < 0x1p62L);
    const long double perTerm = std::ldexp(1.0L, e - 54) + std::ldexp(1.0L, e - 65);
    bound_ = 2 * static_cast<int64_t>(std::ceil(termCount * (perTerm * FixedScale + 0.5L))) + 2;

    // Every field starts as that of an empty grid; each agent then adds what it brings.
    for (uint8_t viewer = 1; viewer <= groupCount_; ++viewer) {
        int64_t emptyGrid = 0;
        for (int32_t r = 1; r <= radius_; ++r) emptyGrid += 4 * r * std::llround(Term(viewer, 0, r) * FixedScale);
        std::fill(field_[viewer].begin(), field_[viewer].end(), emptyGrid);
    }
    emptyCount_ = 0;
    std::fill(emptyBits_.begin(), emptyBits_.end(), 0);
    for (int32_t row = 1; row <= rows_; ++row) {
        for (int32_t col = 1; col <= cols_; ++col) {
            const auto group = static_cast<uint8_t>(world.CellGrid[row][col].Group);
            if (group != 0) {
                for (uint8_t viewer = 1; viewer <= groupCount_; ++viewer) {
                    AddDiamond(viewer, {row, col}, Diamond(viewer, group), false);
                }
                continue;
            }
            emptyCells_[emptyCount_] = {Index({row, col}), static_cast<int16_t>(row), static_cast<int16_t>(col)};
            emptySlot_[static_cast<std::size_t>(Index({row, col}))] = static_cast<int32_t>(emptyCount_++);
            SetEmpty({row, col}, true);
        }
    }
}

void FastRelocation::SetEmpty(CellPos cell, bool empty) {
    uint64_t& word = emptyBits_[static_cast<std::size_t>(cell.Row * wordsPerRow_ + (cell.Col - 1) / 64)];
    const uint64_t bit = uint64_t{1} << ((cell.Col - 1) % 64);
    word = empty ? word | bit : word & ~bit;
}

[[gnu::always_inline]] inline uint64_t FastRelocation::EmptyColumns(int32_t row, int32_t first, int32_t width) const {
    const uint64_t* words = emptyBits_.data() + static_cast<std::ptrdiff_t>(row) * wordsPerRow_;
    if (wordsPerRow_ == 1) {
        // A row in one word: rotate it so that column `first` comes first. The bits above the
        // row's end are 0, and a search spans at most 61 columns.
        const uint64_t columns = words[0];
        const uint64_t rotated = first == 0 ? columns : (columns >> first) | (columns << (cols_ - first));
        return rotated & ((uint64_t{2} << (width - 1)) - 1);
    }
    // Bits first..first + width - 1 of the row, which do not pass its end.
    const auto straight = [words](int32_t from, int32_t count) {
        const int32_t shift = from % 64;
        uint64_t bits = words[from / 64] >> shift;
        if (shift + count > 64) bits |= words[from / 64 + 1] << (64 - shift);
        return count == 64 ? bits : bits & ((uint64_t{1} << count) - 1);
    };
    if (first + width <= cols_) return straight(first, width);
    const int32_t head = cols_ - first;
    return straight(first, head) | (straight(0, width - head) << head);
}

void FastRelocation::AddDiamond(uint8_t viewer, CellPos centre, const int64_t* diamond, bool subtract) {
    int64_t* plane = field_[viewer].data();
    auto add = [subtract](int64_t* to, const int64_t* from, int32_t count) {
        if (subtract) {
            for (int32_t i = 0; i < count; ++i) to[i] -= from[i];
        } else {
            for (int32_t i = 0; i < count; ++i) to[i] += from[i];
        }
    };
    const int32_t rowLength = 2 * radius_ + 1;
    for (int32_t dr = -radius_; dr <= radius_; ++dr) {
        const int32_t halfWidth = radius_ - std::abs(dr);
        int64_t* line = plane + static_cast<std::ptrdiff_t>(WorldState::WrapCoord(centre.Row + dr, rows_)) * stride_;
        const int64_t* values = diamond + std::abs(dr) * rowLength + (radius_ - halfWidth);
        const int32_t width = 2 * halfWidth + 1;
        // The span of columns wraps round at most one edge: add it in at most two runs.
        const int32_t first = centre.Col - halfWidth;
        const int32_t last = first + width - 1;
        if (first < 1) {
            add(line + first + cols_, values, 1 - first);
            add(line + 1, values + (1 - first), last);
        } else if (last > cols_) {
            add(line + first, values, cols_ - first + 1);
            add(line + 1, values + (cols_ - first + 1), last - cols_);
        } else {
            add(line + first, values, width);
        }
    }
}

void FastRelocation::AgentMoved(CellPos from, CellPos to, int32_t group) {
    const auto moving = static_cast<uint8_t>(group);
    for (uint8_t viewer = 1; viewer <= groupCount_; ++viewer) {
        AddDiamond(viewer, from, Diamond(viewer, moving), true);
        AddDiamond(viewer, to, Diamond(viewer, moving), false);
    }
    SetEmpty(from, true);
    SetEmpty(to, false);
    const int32_t slot = emptySlot_[static_cast<std::size_t>(Index(to))];
    emptyCells_[static_cast<std::size_t>(slot)] = {Index(from), static_cast<int16_t>(from.Row), static_cast<int16_t>(from.Col)};
    emptySlot_[static_cast<std::size_t>(Index(from))] = slot;
}

int64_t FastRelocation::FieldImpact(CellPos cell, uint8_t group, CellPos vacated) const {
    const int32_t distance = rowSteps_[static_cast<std::size_t>(cell.Row - vacated.Row + rows_ - 1)] +
                             colSteps_[static_cast<std::size_t>(cell.Col - vacated.Col + cols_ - 1)];
    return field_[group][static_cast<std::size_t>(Index(cell))] + vacatedCorrection_[group][static_cast<std::size_t>(distance)];
}

double FastRelocation::ExactImpact(const WorldState& world, CellPos cell, uint8_t group, CellPos vacated) const {
    const long double* terms = terms_.data() + TermSlot(group, 0);
    const auto groupStride = static_cast<std::size_t>(radius_ + 1);
    double sum = +0.0;
    ForEachRingCell(world, cell, radius_, [&](CellPos c, int32_t r) {
        const uint8_t n = c == vacated ? 0 : static_cast<uint8_t>(world.At(c).Group);
        sum = static_cast<double>(terms[n * groupStride + static_cast<std::size_t>(r)] + sum);
    });
    return sum;
}

CellPos FastRelocation::ChooseDestination(const WorldState& world, const RunSettings& settings,
                                          RandomSource& random, int32_t agent, CellPos currentCell,
                                          CandidateList& candidates) {
    const auto group = static_cast<uint8_t>(world.AgentTable[agent].Group);
    const int64_t* field = field_[group].data();
    const int64_t* correction = vacatedCorrection_[group].data();
    const int64_t currentImpact = field[Index(currentCell)];
    candidates.SizeFor(world);
    // Each scan notes the field value of every empty cell of the search area, in no order. The
    // sizes are read once: the writes to the lists could otherwise be taken to change them.
    int64_t best = currentImpact;
    std::size_t examined = 0;
    int32_t* examinedCells = examined_.data();
    int64_t* examinedImpacts = examinedImpact_.data();
    const int32_t rows = rows_, cols = cols_, stride = stride_;
    if (!settings.Search.Global()) {
        // Row by row through the diamond, taking the empty columns of each row from its bits.
        const int32_t distance = settings.Search.Rings;
        for (int32_t dr = -distance; dr <= distance; ++dr) {
            const int32_t halfWidth = distance - std::abs(dr);
            const int32_t row = WorldState::WrapCoord(currentCell.Row + dr, rows);
            const int32_t first = WorldState::WrapCoord(currentCell.Col - halfWidth, cols) - 1;
            uint64_t empty = EmptyColumns(row, first, 2 * halfWidth + 1);
            while (empty != 0) {
                const int32_t position = std::countr_zero(empty);
                empty &= empty - 1;
                const int32_t dc = position - halfWidth;
                const int32_t index = row * stride + WorldState::WrapCoord(currentCell.Col + dc, cols);
                const int64_t impact = field[index] + correction[std::abs(dr) + std::abs(dc)];
                examinedCells[examined] = index;
                examinedImpacts[examined++] = impact;
                best = std::max(best, impact);
            }
        }
    } else {
        const uint16_t* rowSteps = rowSteps_.data() + rows - 1;
        const uint16_t* colSteps = colSteps_.data() + cols - 1;
        const EmptyCell* cells = emptyCells_.data();
        const std::size_t count = emptyCount_;
        for (std::size_t i = 0; i < count; ++i) {
            const EmptyCell& cell = cells[i];
            const int32_t distance = rowSteps[cell.Row - currentCell.Row] + colSteps[cell.Col - currentCell.Col];
            const int64_t impact = field[cell.Index] + correction[distance];
            examinedCells[examined] = cell.Index;
            examinedImpacts[examined++] = impact;
            best = std::max(best, impact);
        }
    }

    // Whatever lies more than 2 Bound() below the best field value is below the best exact
    // impact, and so can never be on the final list. The rest, the contenders, stay at the
    // front of the examined lists, in search order.
    const int64_t floor = best - 2 * bound_;
    std::size_t count = 0;
    for (std::size_t i = 0; i < examined; ++i) {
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
    const auto contenders = examined_.begin() + static_cast<std::ptrdiff_t>(count);
    if (settings.Search.Global()) {
        std::sort(examined_.begin(), contenders);
    } else {
        auto order = [this, currentCell](int32_t index) {
            const CellPos cell = CellAt(index);
            return RingOrder(TorusDelta(cell.Row - currentCell.Row, rows_), TorusDelta(cell.Col - currentCell.Col, cols_));
        };
        std::sort(examined_.begin(), contenders, [&order](int32_t a, int32_t b) { return order(a) < order(b); });
    }
    candidates.Start(currentMayWin ? ExactImpact(world, currentCell, group, currentCell)
                                   : -std::numeric_limits<double>::infinity(),
                     currentCell);
    for (std::size_t i = 0; i < count; ++i) {
        const CellPos cell = CellAt(examined_[i]);
        candidates.Examine(ExactImpact(world, cell, group, currentCell), cell);
    }
    return candidates.Draw(random);
}

}  // namespace vantiro
