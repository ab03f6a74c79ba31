#pragma once

#include <cstdint>

#include "model/change_marks.h"
#include "model/examined_cells.h"
#include "model/field_bounds.h"
#include "model/fixed_point_fields.h"
#include "model/global_scan.h"
#include "model/local_scan.h"
#include "model/random_source.h"
#include "model/relocation_choice.h"
#include "model/run_settings.h"
#include "model/world_state.h"

namespace vantiro {

/// The relocation choice made fast: the same destination and the same draws as
/// ChooseDestination, turn for turn.
///
/// Its fixed-point fields hold every group's impact of every cell, within Bound() of the literal
/// sum. A turn reads them for the cells it examines; only cells within 2 Bound() of the best can
/// end up on the candidate list, and only when several can are their impacts summed term by term.
///
/// Most turns find no cell that could beat staying: the field bounds tell, over the cells of its
/// search, that none can reach its own cell's impact, and it stays without reading a cell; with a
/// local search, the change marks tell that nothing near it changed since it last stayed. A turn
/// that must look reads the cells through its search's scan, local or global.
class FastRelocation {
public:
    /// Sizes its tables for the world of `settings`; the only step that allocates.
    explicit FastRelocation(const RunSettings& settings);
    /// Its scans work on its own fields and bounds.
    FastRelocation(const FastRelocation&) = delete;
    FastRelocation& operator=(const FastRelocation&) = delete;

    /// Takes the run's terms and builds every field from a freshly set-up world.
    void Prepare(const WorldState& world, const RunSettings& settings);
    /// Follows a move of an agent of `group` from `from` to `to`.
    void AgentMoved(CellPos from, CellPos to, int32_t group);
    /// Makes the bounds exact again, which moves only raise: at the start of a round.
    void Tighten() { bounds_.Tighten(fields_); }

    /// The turn of the agent whose record is `who`: its cell and group, as the agent table holds
    /// them.
    CellPos ChooseDestination(const WorldState& world, const RunSettings& settings, RandomSource& random,
                              PackedAgent who, CandidateList& candidates);

    /// How many turns ahead a run asks for Prefetch.
    static constexpr int32_t LookAhead = 16;
    /// Asks the processor for the field value that the next turn of the agent `who` will read: a
    /// hint only. The marks and the bounds are small enough to stay in the caches, and a hint for
    /// the turn's mark word as well made a late round of a 1,000 x 1,000 world a third slower.
    void Prefetch(PackedAgent who) const {
        __builtin_prefetch(&fields_.FieldAt(fields_.Index(who.Cell()), who.GroupNo()));
    }

    /// Whether the turn of the agent `who` must read cells: false when the bounds, or the marks,
    /// tell that it stays without a draw. A turn makes this test first.
    bool MustLook(const RunSettings& settings, PackedAgent who) const;

    /// The impact exactly as ImpactAt gives it, summed from the run's terms.
    double ExactImpact(const WorldState& world, CellPos cell, uint8_t group, CellPos vacated) const {
        return fields_.ExactImpact(world, cell, group, vacated);
    }
    /// The impact in units of 2^-FractionBits, from the field; `vacated` holds an agent of
    /// `group`, as the mover's own cell does.
    int64_t FieldImpact(CellPos cell, uint8_t group, CellPos vacated) const {
        return fields_.FieldImpact(cell, group, vacated);
    }
    /// How far FieldImpact may lie from ExactImpact, in the same units.
    int64_t Bound() const { return fields_.Bound(); }

    static constexpr int FractionBits = FixedPointFields::FractionBits;

    /// Whether every bound lies at or above the field of each empty cell under it, as the turns
    /// that stay unread rely on: for tests.
    bool BoundsHold() const { return bounds_.Hold(fields_); }

private:
    /// What a turn's first test finds.
    enum class Verdict : uint8_t {
        /// Nothing near has changed since its cell's last turn stayed without a draw.
        Unchanged,
        /// No cell in reach could beat or tie staying.
        Stays,
        /// Some cells must be read.
        Looks,
    };
    struct FirstTest {
        Verdict verdict;
        /// The field of the turn's cell, unread when Unchanged.
        int64_t currentImpact;
        /// For a local search that looks: the rows to read, as LocalScan::RowsToLook gives them.
        uint64_t look;
    };
    /// The test a turn makes first, from the marks and the bounds alone.
    FirstTest TestFirst(const RunSettings& settings, PackedAgent who) const;
    /// The rest of a turn that may not stay: its scan's cells read, the contenders' exact impacts
    /// where they tie, and the draw.
    CellPos ChooseAmongReachable(const WorldState& world, const RunSettings& settings, RandomSource& random,
                                 uint8_t group, CellPos currentCell, int64_t currentImpact, uint64_t look,
                                 CandidateList& candidates);

    FixedPointFields fields_;
    FieldBounds bounds_;
    ChangeMarks marks_;
    /// Working lists of one turn, which either scan fills.
    ExaminedCells examined_;
    LocalScan local_;
    GlobalScan global_;
};

}  // namespace vantiro
