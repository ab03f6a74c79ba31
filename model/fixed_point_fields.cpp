#include "model/fixed_point_fields.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cmath>
#include <cstdlib>

#include "model/impact_field.h"
#include "model/vector_clones.h"

namespace vantiro {
namespace {

constexpr long double FixedScale = 0x1p40L;
static_assert(FixedPointFields::FractionBits == 40);

/// The distance along one axis of `side` for every difference from -(side - 1) to side - 1.
std::vector<uint16_t> TorusSteps(int32_t side) {
    std::vector<uint16_t> steps(static_cast<std::size_t>(2 * side - 1));
    for (int32_t d = -(side - 1); d <= side - 1; ++d) {
        const int32_t s = d < 0 ? -d : d;
        steps[static_cast<std::size_t>(d + side - 1)] = static_cast<uint16_t>(s < side - s ? s : side - s);
    }
    return steps;
}

/// Adds (or takes away) `from` to `count` values of `to`: a plain loop, vectorised by the caller's
/// clone.
template <bool Subtract>
[[gnu::always_inline]] inline void AddRun(int64_t* __restrict to, const int64_t* __restrict from, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        if constexpr (Subtract) {
            to[i] -= from[i];
        } else {
            to[i] += from[i];
        }
    }
}

/// Where a diamond lies in the fields, and how wide they are.
struct DiamondPlace {
    int64_t* field;
    const int64_t* diamond;
    int32_t rows, cols, stride, groups, radius;
    CellPos centre;
};

/// The diamond's rows added to the fields, each of its rows at most two runs (its columns wrap
/// round at most one edge), every group's values side by side. One call a diamond, cloned as wide
/// as the machine allows, so that the runs' loops are vectorised in place; integers, so the
/// same sums on each.
template <bool Subtract>
[[gnu::always_inline]] inline void ChangeDiamondRows(const DiamondPlace& at) {
    const int32_t groups = at.groups, cols = at.cols, radius = at.radius;
    const int32_t rowLength = 2 * radius + 1;
    for (int32_t dr = -radius; dr <= radius; ++dr) {
        const int32_t halfWidth = radius - std::abs(dr);
        const int32_t row = WorldState::WrapCoord(at.centre.Row + dr, at.rows);
        int64_t* line = at.field + static_cast<std::ptrdiff_t>(row) * at.stride * groups;
        const int64_t* values = at.diamond + static_cast<std::ptrdiff_t>(std::abs(dr) * rowLength + (radius - halfWidth)) * groups;
        const int32_t first = at.centre.Col - halfWidth;
        const int32_t last = first + 2 * halfWidth;
        if (first < 1) {
            AddRun<Subtract>(line + (first + cols) * groups, values, (1 - first) * groups);
            AddRun<Subtract>(line + groups, values + (1 - first) * groups, last * groups);
        } else if (last > cols) {
            AddRun<Subtract>(line + first * groups, values, (cols - first + 1) * groups);
            AddRun<Subtract>(line + groups, values + (cols - first + 1) * groups, (last - cols) * groups);
        } else {
            AddRun<Subtract>(line + first * groups, values, (2 * halfWidth + 1) * groups);
        }
    }
}

VANTIRO_VECTOR_CLONES void AddDiamondRows(const DiamondPlace& at) {
    ChangeDiamondRows<false>(at);
}

VANTIRO_VECTOR_CLONES void SubtractDiamondRows(const DiamondPlace& at) {
    ChangeDiamondRows<true>(at);
}

}  // namespace

FixedPointFields::FixedPointFields(const RunSettings& settings)
    : rows_(RowsOf(settings)),
      cols_(ColsOf(settings)),
      stride_(cols_ + 1),
      radius_(settings.World.Radius),
      diamondSize_(static_cast<std::size_t>(radius_ + 1) * static_cast<std::size_t>(2 * radius_ + 1)),
      terms_(static_cast<std::size_t>(MatrixSize * MatrixSize) * static_cast<std::size_t>(radius_ + 1)),
      occupantDiamond_(static_cast<std::size_t>(MatrixSize) * diamondSize_ * settings.GroupCount),
      viewers_(settings.GroupCount),
      rowSteps_(TorusSteps(rows_)),
      colSteps_(TorusSteps(cols_)) {
    emptyCells_.Resize(rows_, cols_);
    for (int g = 1; g <= settings.GroupCount; ++g) {
        vacatedCorrection_[g].resize(static_cast<std::size_t>(rows_ / 2 + cols_ / 2 + 1));
    }
    field_.resize(static_cast<std::size_t>(rows_ + 1) * static_cast<std::size_t>(stride_) * static_cast<std::size_t>(viewers_));
    // A field larger than a core's own caches comes from farther away.
    prefetchRows_ = field_.size() * sizeof(int64_t) > PrefetchFrom;
}

void FixedPointFields::Prepare(const WorldState& world, const RunSettings& settings) {
    groupCount_ = world.GroupCount;
    assert(world.Rows() == rows_ && world.Cols() == cols_ && settings.World.Radius == radius_);
    assert(groupCount_ == viewers_);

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
            // This group's values in the diamond of group n, beside the other groups'.
            int64_t* diamond = occupantDiamond_.data() + static_cast<std::size_t>(n) * diamondSize_ * static_cast<std::size_t>(viewers_);
            for (int32_t dr = 0; dr <= radius_; ++dr) {
                for (int32_t dc = -radius_; dc <= radius_; ++dc) {
                    const int32_t r = dr + std::abs(dc);
                    diamond[(dr * (2 * radius_ + 1) + dc + radius_) * viewers_ + g - 1] =
                        r >= 1 && r <= radius_ ? fixedTerms[r] - emptyTerms[r] : 0;
                }
            }
            if (n == g) {
                std::fill(vacatedCorrection_[g].begin(), vacatedCorrection_[g].end(), 0);
                for (int32_t r = 1; r <= radius_; ++r) vacatedCorrection_[g][r] = emptyTerms[r] - fixedTerms[r];
            }
        }
        mostCorrection_[g] = std::max<int64_t>(0, *std::max_element(vacatedCorrection_[g].begin(), vacatedCorrection_[g].end()));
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
    std::array<int64_t, MaxGroups> emptyGrid{};
    for (uint8_t viewer = 1; viewer <= groupCount_; ++viewer) {
        for (int32_t r = 1; r <= radius_; ++r) emptyGrid[viewer - 1] += 4 * r * std::llround(Term(viewer, 0, r) * FixedScale);
    }
    for (std::size_t i = 0; i < field_.size(); ++i) field_[i] = emptyGrid[i % static_cast<std::size_t>(viewers_)];
    emptyCells_.Fill(false);
    for (int32_t row = 1; row <= rows_; ++row) {
        for (int32_t col = 1; col <= cols_; ++col) {
            const auto group = static_cast<uint8_t>(world.CellGrid[row][col].Group);
            if (group != 0) {
                ChangeDiamond({row, col}, group, false);
                continue;
            }
            emptyCells_.Set({row, col}, true);
        }
    }
}

void FixedPointFields::ChangeDiamond(CellPos centre, uint8_t n, bool subtract) {
    if (prefetchRows_) PrefetchDiamond(centre, radius_);
    const DiamondPlace at{field_.data(), Diamond(n), rows_, cols_, stride_, viewers_, radius_, centre};
    if (subtract) {
        SubtractDiamondRows(at);
    } else {
        AddDiamondRows(at);
    }
}

double FixedPointFields::ExactImpact(const WorldState& world, CellPos cell, uint8_t group, CellPos vacated) const {
    const long double* terms = terms_.data() + TermSlot(group, 0);
    const auto groupStride = static_cast<std::size_t>(radius_ + 1);
    double sum = +0.0;
    ForEachRingCell(world, cell, radius_, [&](CellPos c, int32_t r) {
        const uint8_t n = c == vacated ? 0 : static_cast<uint8_t>(world.At(c).Group);
        sum = static_cast<double>(terms[n * groupStride + static_cast<std::size_t>(r)] + sum);
    });
    return sum;
}

void FixedPointFields::PrefetchDiamond(CellPos centre, int32_t rings, uint64_t rowsAsked) const {
    // A large world's rows are far apart in memory: every line of them asked for first, so that
    // they come in together rather than one row after another.
    constexpr std::uintptr_t Line = 64;
    const auto prefetch = [this](int32_t row, int32_t first, int32_t last) {
        const auto lineOf = [](const int64_t& value) { return reinterpret_cast<std::uintptr_t>(&value) / Line; };
        const std::uintptr_t end = lineOf(FieldAt(Index({row, last}), static_cast<uint8_t>(viewers_)));
        for (std::uintptr_t line = lineOf(FieldAt(Index({row, first}), 1)); line <= end; ++line) {
            __builtin_prefetch(reinterpret_cast<const void*>(line * Line));
        }
    };
    for (uint64_t rowsLeft = rowsAsked & ((uint64_t{2} << (2 * rings)) - 1); rowsLeft != 0; rowsLeft &= rowsLeft - 1) {
        const int32_t dr = std::countr_zero(rowsLeft) - rings;
        const int32_t halfWidth = rings - std::abs(dr);
        const int32_t row = WorldState::WrapCoord(centre.Row + dr, rows_);
        const int32_t first = WorldState::WrapCoord(centre.Col - halfWidth, cols_);
        const int32_t last = WorldState::WrapCoord(centre.Col + halfWidth, cols_);
        if (first <= last) {
            prefetch(row, first, last);
        } else {
            prefetch(row, first, cols_);
            prefetch(row, 1, last);
        }
    }
}

}  // namespace vantiro
