#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "impact_field.h"
#include "random_source.h"
#include "relocation_choice.h"
#include "run_settings.h"
#include "torus_bits.h"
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
///
/// Most turns find no cell that could beat staying. For each group it also keeps upper bounds
/// of the field over the empty cells of every 16 columns of a row, of every row, of every 32
/// rows and of the whole grid: exact after Tighten(), and lifted by each move to the new values
/// of its diamonds' empty cells where those pass them (under a global search on a narrow grid,
/// only its rows' bounds, by the most it can raise them). A turn reads only the cells under
/// bounds that could reach its own cell's impact; when none can, it stays without reading a cell.
///
/// With a local search, a turn that stayed without a draw decides the same until something
/// changes within the search distance plus the field radius of its cell: it read no more. Each
/// move marks the cells that near it as changed, and a turn of an agent on an unmarked cell
/// stays at once.
class FastRelocation {
public:
    /// Sizes its tables for the world of `settings`; the only step that allocates.
    explicit FastRelocation(const RunSettings& settings);

    /// Takes the run's terms and builds every field from a freshly set-up world.
    void Prepare(const WorldState& world, const RunSettings& settings);
    /// Follows a move of an agent of `group` from `from` to `to`.
    void AgentMoved(CellPos from, CellPos to, int32_t group);
    /// Makes the bounds exact again, which moves only raise: at the start of a round.
    void Tighten();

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
        __builtin_prefetch(&FieldAt(Index(who.Cell()), who.GroupNo()));
    }

    /// Whether the turn of the agent `who` must read cells: false when the bounds, or the marks,
    /// tell that it stays without a draw. A turn makes this test first.
    bool MustLook(const RunSettings& settings, PackedAgent who) const;

    /// The impact exactly as ImpactAt gives it, summed from the run's terms.
    double ExactImpact(const WorldState& world, CellPos cell, uint8_t group, CellPos vacated) const;
    /// The impact in units of 2^-FractionBits, from the field; `vacated` holds an agent of
    /// `group`, as the mover's own cell does.
    int64_t FieldImpact(CellPos cell, uint8_t group, CellPos vacated) const;
    /// How far FieldImpact may lie from ExactImpact, in the same units.
    int64_t Bound() const { return bound_; }

    static constexpr int FractionBits = 40;

    /// Whether every bound lies at or above the field of each empty cell under it, as the turns
    /// that stay unread rely on: for tests.
    bool BoundsHold() const;

private:
    /// Cells are numbered Row * stride + Col, which is row-major order.
    int32_t Index(CellPos c) const { return c.Row * stride_ + c.Col; }
    CellPos CellAt(int32_t index) const { return {index / stride_, index % stride_}; }
    /// The extended term of an agent of `viewer` for a cell of group `n` at ring r.
    long double Term(int viewer, int n, int32_t r) const { return terms_[TermSlot(viewer, n) + r]; }
    std::size_t TermSlot(int viewer, int n) const {
        return (static_cast<std::size_t>(viewer) * MatrixSize + static_cast<std::size_t>(n)) * (radius_ + 1);
    }
    /// The field of group `viewer` at the cell numbered `index`.
    const int64_t& FieldAt(int32_t index, uint8_t viewer) const {
        return field_[static_cast<std::size_t>(index) * static_cast<std::size_t>(viewers_) + viewer - 1];
    }
    /// The diamond of what an agent of group n adds to the fields of every group round it, row
    /// by row, the groups side by side: [((|row offset| * (2 radius + 1) + column offset +
    /// radius) * viewers + viewer - 1].
    const int64_t* Diamond(int n) const {
        return occupantDiamond_.data() + static_cast<std::size_t>(n) * diamondSize_ * static_cast<std::size_t>(viewers_);
    }
    /// Adds (or, for an agent leaving, subtracts) the diamond of an agent of group n to the
    /// fields of every group round `centre`, one pass over its rows; with `raise`, lifts the
    /// bounds of the groups whose fields rose.
    void AddDiamond(CellPos centre, uint8_t n, bool subtract, bool raise);
    /// Lifts the bounds of `viewer` over the empty cells of the diamond round `centre`, whose
    /// fields have just risen, to their new values where they pass them.
    void RaiseToDiamond(uint8_t viewer, CellPos centre);
    /// Raises the bounds of the rows of a diamond round `centreRow` by `rise` at each row offset,
    /// and those above them, leaving their spans below.
    void RaiseRows(uint8_t viewer, int32_t centreRow, const int64_t* rise);
    /// Lifts the bounds of `cell`'s span, row, block and grid to its field value, if lower.
    void TakeIntoBounds(uint8_t viewer, CellPos cell);
    /// The rest of a turn that may not stay: the cells under bounds that could reach read, the
    /// contenders' exact impacts where they tie, and the draw. `look` holds the rows of a local
    /// search to read.
    CellPos ChooseAmongReachable(const WorldState& world, const RunSettings& settings, RandomSource& random,
                                 uint8_t group, CellPos currentCell, int64_t currentImpact, uint64_t look,
                                 CandidateList& candidates);
    /// The rows of a local search of `rings` round `cell` that may hold a cell worth reading, as
    /// bits dr + rings: none when the turn surely stays.
    uint64_t RowsToLook(uint8_t group, CellPos cell, int64_t currentImpact, int32_t rings) const;
    /// Asks the processor for the fields of every group over the diamond of `rings` round
    /// `centre`, or over its rows dr + rings that `rowsAsked` holds: a hint.
    void PrefetchDiamond(CellPos centre, int32_t rings, uint64_t rowsAsked = ~uint64_t{0}) const;
    /// Whether any span of `row` that columns first..last touch has a bound of at least `floor`.
    bool RowMayReach(const int64_t* spanBounds, int32_t row, int32_t first, int32_t last, int64_t floor) const;
    /// Remakes the bounds of `row`, its tiles, its block and the grid from its spans'.
    void RemakeRowBounds(uint8_t viewer, int32_t row);
    /// Remakes the tiles of the band of TileRows rows that holds `row` from their spans.
    void RemakeTiles(uint8_t viewer, int32_t row);
    /// Whether a tile under the rows first..last and the columns left..right (from 1, each range
    /// wrapping at most once) has a bound of at least `floor`.
    bool TileMayReach(const int64_t* tileBounds, int32_t firstRow, int32_t lastRow, int32_t left, int32_t right,
                      int64_t floor) const;
    std::size_t SpanOf(CellPos cell) const {
        return static_cast<std::size_t>(cell.Row * spansPerRow_ + (cell.Col - 1) / SpanColumns);
    }
    std::size_t TileOf(CellPos cell) const {
        return static_cast<std::size_t>((cell.Row - 1) / TileRows * spansPerRow_ + (cell.Col - 1) / SpanColumns);
    }
    /// Notes that the bounds of `row` may lie above their values, for Tighten.
    void MarkLoose(int32_t row);
    /// Lifts the bound of `row`, and those above it, to `value` where it passes them.
    void LiftRowBound(uint8_t viewer, int32_t row, int64_t value);
    /// The field value below which a cell can be neither the best for a member of `group` whose
    /// best so far is `best`, nor within 2 Bound() of it, whatever the vacated cell adds: the
    /// cells under lower bounds need not be read.
    int64_t LowestThatMatters(uint8_t group, int64_t best) const { return best - 2 * bound_ - mostCorrection_[group]; }
    int32_t rows_;
    int32_t cols_;
    int32_t stride_;
    int32_t radius_;
    std::size_t diamondSize_;
    int32_t spansPerRow_;
    uint8_t groupCount_ = 0;
    int64_t bound_ = 0;
    /// (2 - shaped) / divisor for [own group][group on the cell][ring], in extended precision.
    std::vector<long double> terms_;
    /// The diamonds of Diamond(), fixedTerms[g][n] less fixedTerms[g][0] at each offset.
    std::vector<int64_t> occupantDiamond_;
    /// The groups whose fields are kept side by side: the run's.
    int32_t viewers_;
    /// [g][d]: fixedTerms[g][0][d] less fixedTerms[g][g][d] for d = 1..radius, 0 beyond: what
    /// the mover's own cell, counted as empty, changes at torus distance d.
    std::array<std::vector<int64_t>, MaxGroups + 1> vacatedCorrection_;
    /// The distance along each axis for every coordinate difference, at [difference + side - 1].
    std::vector<uint16_t> rowSteps_;
    std::vector<uint16_t> colSteps_;
    TorusBits emptyCells_;
    /// [(Row * stride + Col) * viewers + group - 1]: the fixed-point impact with no cell vacated,
    /// every group's of a cell side by side, so that one pass over a diamond changes them all.
    std::vector<int64_t> field_;
    /// Whether a move, or a turn that must look, asks for its rows ahead: only for fields of
    /// more than PrefetchFrom bytes, since a small one stays in the caches.
    bool prefetchRows_ = false;
    static constexpr std::size_t PrefetchFrom = std::size_t{1} << 20;

    /// Columns of a span of the bounds: a local search's row of the diamond touches a few, and
    /// the cells of one span are bits of one word of emptyCells_.
    static constexpr int32_t SpanColumns = 16;
    static_assert(64 % SpanColumns == 0);
    /// Rows of a block of the bounds: the global search looks at a block's rows only when the
    /// block's bound could reach.
    static constexpr int32_t BlockRows = 32;
    /// Rows of a tile of the bounds, whose columns are a span's: a local search first asks the
    /// few tiles its diamond lies in.
    static constexpr int32_t TileRows = 8;
    /// Spans of a grid narrow enough that its rows' bounds serve a local search better.
    static constexpr int32_t NarrowSpans = 4;
    /// The bound of a span without an empty cell: far below any field value, and far enough
    /// above the least int64 that rises never wrap.
    static constexpr int64_t NoEmptyCell = INT64_MIN / 4;
    /// [g][Row * spansPerRow_ + span], [g][Row], [g][Row / BlockRows], [g]: upper bounds of the
    /// field of group g over the empty cells of a span, a row, a block and the grid.
    std::array<std::vector<int64_t>, MaxGroups + 1> spanBound_;
    std::array<std::vector<int64_t>, MaxGroups + 1> rowBound_;
    /// [g][(Row - 1) / TileRows * spansPerRow_ + span]: the bounds of tiles of TileRows rows of
    /// one span.
    std::array<std::vector<int64_t>, MaxGroups + 1> tileBound_;
    /// Whether the tiles are kept: only a local search on a wide grid asks them.
    bool keepsTiles_ = false;
    /// Whether a move raises only the bounds of its rows, by the most that it can raise them, and
    /// marks their spans as below: a global search on a narrow grid, whose turns decide from the
    /// grid's bound and read few cells when they look. Elsewhere a move lifts every bound over
    /// its diamonds to their cells' new values, which keeps exact bounds exact: a local search
    /// then looks about a tenth as often (a late round of 110 x 110 cells a third faster), but on
    /// a narrow grid its global search paid more for the moves than it gained.
    bool raisesRowsOnly_ = false;
    /// [g][Row]: whether the spans' bounds of the row may lie below its cells' fields, since
    /// moves raised the row; until the row is read whole, or made exact by Tighten.
    std::array<std::vector<uint8_t>, MaxGroups + 1> spansBelow_;
    /// Per tile row, whether Tighten has redone it yet.
    std::vector<uint8_t> tilesRedone_;
    std::array<std::vector<int64_t>, MaxGroups + 1> blockBound_;
    std::array<int64_t, MaxGroups + 1> gridBound_{};
    /// The rows that moves' diamonds have touched since the last Tighten, once each.
    std::vector<int32_t> looseRows_;
    std::vector<uint8_t> rowLoose_;
    /// [g]: the most the mover's vacated cell adds to a cell's field, 0 when it only takes.
    std::array<int64_t, MaxGroups + 1> mostCorrection_{};
    /// [(g * MatrixSize + n) * (radius + 1) + |row offset|]: the most the field of g rises on a
    /// row of a diamond of an agent of group n that arrives (ArriveRise) or leaves (LeaveRise),
    /// for the moves that raise only their rows' bounds.
    std::vector<int64_t> arriveRise_;
    std::vector<int64_t> leaveRise_;
    /// [g * MatrixSize + n]: whether those rises are anything but 0: a move lifts the bounds of
    /// only the groups whose fields its diamonds raise.
    std::array<bool, MatrixSize * MatrixSize> arriveRaises_{};
    std::array<bool, MatrixSize * MatrixSize> leaveRaises_{};

    /// The distance within which a move can change a turn's decision: the search distance plus
    /// the field radius; 0 for the global search, whose turns always look.
    int32_t markDistance_ = 0;
    /// The cells whose agent's next turn must look, because something changed near them since it
    /// last stayed without a draw.
    TorusBits changedCells_;

    /// Working lists of one turn: the examined cells and their field values.
    std::vector<int32_t> examined_;
    std::vector<int64_t> examinedImpact_;
};

}  // namespace vantiro
