#pragma once

#include <array>
#include <cstdint>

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
    /// Groups the fast path has room for; the settings offer at most 4.
    static constexpr int MaxGroups = 4;

    /// Takes the run's terms and builds every field from a freshly set-up world.
    void Prepare(const WorldState& world, const RunSettings& settings);
    /// Follows a move of an agent of `group` from `from` to `to`.
    void AgentMoved(CellPos from, CellPos to, int32_t group);

    CellPos ChooseDestination(const WorldState& world, const RunSettings& settings, RandomSource& random,
                              int32_t agent, CellPos currentCell, int32_t searchDistance,
                              CandidateList& candidates);

    /// The impact exactly as ImpactAt gives it, summed from the run's terms.
    double ExactImpact(const WorldState& world, CellPos cell, uint8_t group, CellPos vacated) const;
    /// The impact in units of 2^-FractionBits, from the field; `vacated` holds an agent of
    /// `group`, as the mover's own cell does.
    int64_t FieldImpact(CellPos cell, uint8_t group, CellPos vacated) const;
    /// How far FieldImpact may lie from ExactImpact, in the same units.
    int64_t Bound() const { return bound_; }

    static constexpr int FractionBits = 40;

    /// Cells are numbered Row * Stride + Col, which is row-major order.
    static constexpr int Stride = GridSize + 1;
    static constexpr int Index(CellPos c) { return c.Row * Stride + c.Col; }
    static constexpr CellPos CellAt(int index) { return {index / Stride, index % Stride}; }

private:
    /// A value for each cell of a diamond, row by row: [|row offset|][column offset + 15].
    using DiamondRows = std::array<std::array<int64_t, 2 * ImpactRadius + 1>, ImpactRadius + 1>;

    /// Adds (or subtracts) `rows` to the field of `viewer` round `centre`.
    void AddDiamond(uint8_t viewer, CellPos centre, const DiamondRows& rows, bool subtract);


    uint8_t groupCount_ = 0;
    int64_t bound_ = 0;
    /// (2 - shaped) / divisor for [own group][group on the cell][ring], in extended precision.
    std::array<std::array<std::array<long double, ImpactRadius + 1>, MaxGroups + 1>, MaxGroups + 1> terms_{};
    /// The same, rounded to fixed point.
    std::array<std::array<std::array<int64_t, ImpactRadius + 1>, MaxGroups + 1>, MaxGroups + 1> fixedTerms_{};
    /// What an agent of group n adds over an empty cell to the field of group g round it:
    /// fixedTerms_[g][n] less fixedTerms_[g][0], laid out as [g][n] diamonds.
    std::array<std::array<DiamondRows, MaxGroups + 1>, MaxGroups + 1> occupantDiamond_{};
    /// [g][r]: fixedTerms_[g][0][r] less fixedTerms_[g][g][r] for r = 1..15, 0 beyond: what
    /// the mover's own cell, counted as empty, changes at distance r.
    std::array<std::array<int64_t, GridSize>, MaxGroups + 1> vacatedCorrection_{};
    /// [Row]: bit Col - 1 is set when the cell is empty.
    std::array<uint64_t, Stride> emptyColumns_{};
    /// [viewer group][Row * Stride + Col]: the fixed-point impact with no cell vacated.
    std::array<std::array<int64_t, Stride * Stride>, MaxGroups + 1> field_{};
    /// The empty cells, in no order, and where each stands in that list. A run always has
    /// EmptyCellCount of them; any number works.
    struct EmptyCell {
        int16_t Index;
        int8_t Row;
        int8_t Col;
    };
    std::array<EmptyCell, CellCount> emptyCells_{};
    int emptyCount_ = 0;
    std::array<int16_t, Stride * Stride> emptySlot_{};

    /// Working lists of one turn: the examined cells and their field values.
    std::array<int16_t, CellCount> examined_{};
    std::array<int64_t, CellCount> examinedImpact_{};
};

}  // namespace vantiro
