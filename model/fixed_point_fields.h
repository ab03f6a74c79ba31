#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "model/run_settings.h"
#include "model/torus_bits.h"
#include "model/world_state.h"

namespace vantiro {

/// Where the values of an agent of `viewer` for cells of group `n` begin in a table laid out
/// [viewer][n][ring 0 .. radius]: the terms of the fields, the rises of the bounds.
inline std::size_t RingRowSlot(int viewer, int n, int32_t radius) {
    return (static_cast<std::size_t>(viewer) * MatrixSize + static_cast<std::size_t>(n)) * static_cast<std::size_t>(radius + 1);
}

/// For every group, the impact of every cell as an exact fixed-point sum of the run's terms,
/// updated as agents move: a cache of the world, not a memory of earlier turns. Those sums
/// differ from the rounded doubles of the literal sum by less than Bound(). It also keeps which
/// cells are empty, as the fields' world has them.
class FixedPointFields {
public:
    /// Sizes its tables for the world of `settings`; the only step that allocates.
    explicit FixedPointFields(const RunSettings& settings);

    /// Takes the run's terms and builds every field from a freshly set-up world.
    void Prepare(const WorldState& world, const RunSettings& settings);
    /// Adds (or, for an agent leaving, subtracts) the diamond of an agent of group n to the
    /// fields of every group round `centre`, one pass over its rows.
    void ChangeDiamond(CellPos centre, uint8_t n, bool subtract);
    /// Notes that `from` is empty now and `to` taken: after the bounds have followed the move's
    /// diamonds, which take the cells as they were.
    void NoteMove(CellPos from, CellPos to) {
        emptyCells_.Set(from, true);
        emptyCells_.Set(to, false);
    }

    /// The impact exactly as ImpactAt gives it, summed from the run's terms.
    double ExactImpact(const WorldState& world, CellPos cell, uint8_t group, CellPos vacated) const;
    /// The impact in units of 2^-FractionBits, from the field; `vacated` holds an agent of
    /// `group`, as the mover's own cell does.
    int64_t FieldImpact(CellPos cell, uint8_t group, CellPos vacated) const {
        const int32_t distance = rowSteps_[static_cast<std::size_t>(cell.Row - vacated.Row + rows_ - 1)] +
                                 colSteps_[static_cast<std::size_t>(cell.Col - vacated.Col + cols_ - 1)];
        return FieldAt(Index(cell), group) + vacatedCorrection_[group][static_cast<std::size_t>(distance)];
    }
    /// How far FieldImpact may lie from ExactImpact, in the same units.
    int64_t Bound() const { return bound_; }
    /// The field value below which a cell can be neither the best for a member of `group` whose
    /// best so far is `best`, nor within 2 Bound() of it, whatever the vacated cell adds: the
    /// cells under lower bounds need not be read.
    int64_t LowestThatMatters(uint8_t group, int64_t best) const { return best - 2 * bound_ - mostCorrection_[group]; }

    static constexpr int FractionBits = 40;

    /// The field of group `viewer` at the cell numbered `index`, with no cell vacated; the other
    /// groups' fields of the cell lie beside it, Groups() values apart from one cell to the next.
    const int64_t& FieldAt(int32_t index, uint8_t viewer) const {
        return field_[static_cast<std::size_t>(index) * static_cast<std::size_t>(viewers_) + viewer - 1];
    }
    /// The field of `group` at the cell numbered `index` is at [index * Groups()].
    const int64_t* FieldOf(uint8_t group) const { return field_.data() + (group - 1); }
    /// [d]: what the mover's own cell, counted as empty, changes in the field of `group` at torus
    /// distance d; 0 beyond the radius.
    const int64_t* Correction(uint8_t group) const { return vacatedCorrection_[group].data(); }
    /// The distance along each axis for every coordinate difference d from -(side - 1) to
    /// side - 1, at [d].
    const uint16_t* RowSteps() const { return rowSteps_.data() + rows_ - 1; }
    const uint16_t* ColSteps() const { return colSteps_.data() + cols_ - 1; }
    /// The diamond of what an agent of group n adds to the fields of every group round it, row
    /// by row, the groups side by side: [((|row offset| * (2 radius + 1) + column offset +
    /// radius) * viewers + viewer - 1].
    const int64_t* Diamond(int n) const {
        return occupantDiamond_.data() + static_cast<std::size_t>(n) * diamondSize_ * static_cast<std::size_t>(viewers_);
    }
    const TorusBits& EmptyCells() const { return emptyCells_; }

    /// Cells are numbered Row * Stride() + Col, which is row-major order.
    int32_t Index(CellPos c) const { return c.Row * stride_ + c.Col; }
    CellPos CellAt(int32_t index) const { return {index / stride_, index % stride_}; }
    int32_t Rows() const { return rows_; }
    int32_t Cols() const { return cols_; }
    int32_t Stride() const { return stride_; }
    int32_t Radius() const { return radius_; }
    /// The groups whose fields are kept side by side: the run's.
    int32_t Groups() const { return viewers_; }
    /// The world's groups, once prepared.
    uint8_t GroupCount() const { return groupCount_; }

    /// Whether a move, or a turn that must look, asks for its rows ahead: only for fields of
    /// more than PrefetchFrom bytes, since a small one stays in the caches.
    bool PrefetchesRows() const { return prefetchRows_; }
    /// Asks the processor for the fields of every group over the diamond of `rings` round
    /// `centre`, or over its rows dr + rings that `rowsAsked` holds: a hint.
    void PrefetchDiamond(CellPos centre, int32_t rings, uint64_t rowsAsked = ~uint64_t{0}) const;

private:
    /// The extended term of an agent of `viewer` for a cell of group `n` at ring r.
    long double Term(int viewer, int n, int32_t r) const { return terms_[TermSlot(viewer, n) + r]; }
    std::size_t TermSlot(int viewer, int n) const { return RingRowSlot(viewer, n, radius_); }

    int32_t rows_;
    int32_t cols_;
    int32_t stride_;
    int32_t radius_;
    std::size_t diamondSize_;
    uint8_t groupCount_ = 0;
    int64_t bound_ = 0;
    /// (2 - shaped) / divisor for [own group][group on the cell][ring], in extended precision.
    std::vector<long double> terms_;
    /// The diamonds of Diamond(), fixedTerms[g][n] less fixedTerms[g][0] at each offset.
    std::vector<int64_t> occupantDiamond_;
    int32_t viewers_;
    /// [g][d]: fixedTerms[g][0][d] less fixedTerms[g][g][d] for d = 1..radius, 0 beyond.
    std::array<std::vector<int64_t>, MaxGroups + 1> vacatedCorrection_;
    /// [g]: the most the mover's vacated cell adds to a cell's field, 0 when it only takes.
    std::array<int64_t, MaxGroups + 1> mostCorrection_{};
    /// The distance along each axis for every coordinate difference, at [difference + side - 1].
    std::vector<uint16_t> rowSteps_;
    std::vector<uint16_t> colSteps_;
    TorusBits emptyCells_;
    /// [(Row * stride + Col) * viewers + group - 1]: the fixed-point impact with no cell vacated,
    /// every group's of a cell side by side, so that one pass over a diamond changes them all.
    std::vector<int64_t> field_;
    bool prefetchRows_ = false;
    static constexpr std::size_t PrefetchFrom = std::size_t{1} << 20;
};

}  // namespace vantiro
