#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "impact_field.h"
#include "random_source.h"
#include "relocation_choice.h"
#include "run_settings.h"
#include "world_state.h"

namespace vantiro {

/// The relocation choice made fast: the same destination and the same draws as
/// ChooseDestination, turn for turn.
///
/// It keeps, for every group, the impact of every cell as an exact fixed-point sum of the
/// run's terms, updated as agents move: a cache of the world, not a memory of earlier turns.
/// Those sums differ from the rounded doubles of the literal sum by less than Bound(). A turn
/// reads them for the cells it examines; only cells within 2 Bound() of the best can end up
/// on the candidate list, and only when several can are their impacts summed term by term.
class FastRelocation {
public:
    /// Sizes its tables for the world of `settings`; the only step that allocates.
    explicit FastRelocation(const RunSettings& settings);

    /// Takes the run's terms and builds every field from a freshly set-up world.
    void Prepare(const WorldState& world, const RunSettings& settings);
    /// Follows a move of an agent of `group` from `from` to `to`.
    void AgentMoved(CellPos from, CellPos to, int32_t group);

    CellPos ChooseDestination(const WorldState& world, const RunSettings& settings, RandomSource& random,
                              int32_t agent, CellPos currentCell, CandidateList& candidates);

    /// The impact exactly as ImpactAt gives it, summed from the run's terms.
    double ExactImpact(const WorldState& world, CellPos cell, uint8_t group, CellPos vacated) const;
    /// The impact in units of 2^-FractionBits, from the field; `vacated` holds an agent of
    /// `group`, as the mover's own cell does.
    int64_t FieldImpact(CellPos cell, uint8_t group, CellPos vacated) const;
    /// How far FieldImpact may lie from ExactImpact, in the same units.
    int64_t Bound() const { return bound_; }

    static constexpr int FractionBits = 40;

private:
    /// Cells are numbered Row * stride + Col, which is row-major order.
    int32_t Index(CellPos c) const { return c.Row * stride_ + c.Col; }
    CellPos CellAt(int32_t index) const { return {index / stride_, index % stride_}; }
    /// The extended term of an agent of `viewer` for a cell of group `n` at ring r.
    long double Term(int viewer, int n, int32_t r) const { return terms_[TermSlot(viewer, n) + r]; }
    std::size_t TermSlot(int viewer, int n) const {
        return (static_cast<std::size_t>(viewer) * MatrixSize + static_cast<std::size_t>(n)) * (radius_ + 1);
    }
    /// The diamond of what an agent of group n adds to the field of `viewer` round it, row by
    /// row: [|row offset| * (2 radius + 1) + column offset + radius].
    const int64_t* Diamond(int viewer, int n) const {
        return occupantDiamond_.data() + (static_cast<std::size_t>(viewer) * MatrixSize + static_cast<std::size_t>(n)) *
                                             diamondSize_;
    }
    /// Adds (or subtracts) `diamond` to the field of `viewer` round `centre`.
    void AddDiamond(uint8_t viewer, CellPos centre, const int64_t* diamond, bool subtract);
    /// Columns first..first + width - 1 (counted from 0, wrapping) of a row's empty cells, as
    /// bits from bit 0; width at most 64.
    uint64_t EmptyColumns(int32_t row, int32_t first, int32_t width) const;
    void SetEmpty(CellPos cell, bool empty);

    int32_t rows_;
    int32_t cols_;
    int32_t stride_;
    int32_t radius_;
    std::size_t diamondSize_;
    int32_t wordsPerRow_;
    uint8_t groupCount_ = 0;
    int64_t bound_ = 0;
    /// (2 - shaped) / divisor for [own group][group on the cell][ring], in extended precision.
    std::vector<long double> terms_;
    /// The diamonds of Diamond(), fixedTerms[g][n] less fixedTerms[g][0] at each offset.
    std::vector<int64_t> occupantDiamond_;
    /// [g][d]: fixedTerms[g][0][d] less fixedTerms[g][g][d] for d = 1..radius, 0 beyond: what
    /// the mover's own cell, counted as empty, changes at torus distance d.
    std::array<std::vector<int64_t>, MaxGroups + 1> vacatedCorrection_;
    /// The distance along each axis for every coordinate difference, at [difference + side - 1].
    std::vector<uint16_t> rowSteps_;
    std::vector<uint16_t> colSteps_;
    /// [Row * wordsPerRow_ + word]: bit (Col - 1) % 64 of word (Col - 1) / 64 is set when the
    /// cell is empty.
    std::vector<uint64_t> emptyBits_;
    /// [viewer group][Row * stride + Col]: the fixed-point impact with no cell vacated.
    std::array<std::vector<int64_t>, MaxGroups + 1> field_;
    /// The empty cells, in no order, and where each stands in that list; room for every cell.
    struct EmptyCell {
        int32_t Index;
        int16_t Row;
        int16_t Col;
    };
    static_assert(MaxSide <= INT16_MAX);
    std::vector<EmptyCell> emptyCells_;
    std::size_t emptyCount_ = 0;
    std::vector<int32_t> emptySlot_;

    /// Working lists of one turn: the examined cells and their field values.
    std::vector<int32_t> examined_;
    std::vector<int64_t> examinedImpact_;
};

}  // namespace vantiro
