#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "model/fixed_point_fields.h"
#include "model/run_settings.h"
#include "model/world_state.h"

namespace vantiro {

/// How a move raises the bounds that its diamonds may have passed.
enum class RaiseRule : uint8_t {
    /// Every bound over its diamonds lifted to their empty cells' new values where those pass
    /// them, which keeps exact bounds exact: a local search then looks about a tenth as often (a
    /// late round of 110 x 110 cells a third faster).
    ToCells,
    /// Only its rows' bounds, by the most that it can raise them, their spans marked as below:
    /// for a global search on a narrow grid, whose turns decide from the grid's bound and read few
    /// cells when they look, and which paid more for the moves under ToCells than it gained.
    RowsByMost,
};

/// For each group, upper bounds of its field over the empty cells of every SpanColumns columns
/// of a row (spans), of TileRows-row tiles of a span (for a local search on a wide grid), of every
/// row, of BlockRows-row blocks and of the whole grid: exact after Tighten(), and raised by each
/// move as its RaiseRule says. A turn reads only the cells under bounds that could reach its own
/// cell's impact.
class FieldBounds {
public:
    /// Sizes its tables for the world of `settings`, and chooses what it keeps and how moves
    /// raise it from its search.
    explicit FieldBounds(const RunSettings& settings);

    /// Takes the most that the diamonds of `fields`, freshly prepared, raise each field, and makes
    /// every bound exact.
    void Prepare(const FixedPointFields& fields);
    /// Makes the bounds exact again, which moves only raise: at the start of a round.
    void Tighten(const FixedPointFields& fields);
    /// Follows a diamond of an agent of group n that `fields` have just added round `centre` (or,
    /// `subtract`, taken away), the cells' emptiness as before the move: lifts the bounds of the
    /// groups whose fields rose.
    void FollowDiamond(const FixedPointFields& fields, CellPos centre, uint8_t n, bool subtract);
    /// Lifts every group's bounds of `cell`, just left empty, to its field value, if lower.
    void TakeIn(const FixedPointFields& fields, CellPos cell) {
        for (uint8_t viewer = 1; viewer <= fields.GroupCount(); ++viewer) TakeIntoBounds(fields, viewer, cell);
    }
    /// Whether every bound lies at or above the field of each empty cell under it, as the turns
    /// that stay unread rely on: for tests.
    bool Hold(const FixedPointFields& fields) const;

    int64_t Grid(uint8_t group) const { return gridBound_[group]; }
    /// [Row]: the rows' bounds of `group`.
    const int64_t* RowBounds(uint8_t group) const { return rowBound_[group].data(); }
    /// [Row / BlockRows]: the blocks' bounds of `group`.
    const std::vector<int64_t>& BlockBounds(uint8_t group) const { return blockBound_[group]; }
    /// [Row * SpansPerRow() + span]: the spans' bounds of `group`; a global scan makes those it
    /// reads exact.
    const int64_t* SpanBounds(uint8_t group) const { return spanBound_[group].data(); }
    int64_t* SpanBounds(uint8_t group) { return spanBound_[group].data(); }
    /// [Row]: whether the spans' bounds of the row may lie below its cells' fields, since moves
    /// raised the row; until the row is read whole (a global scan then clears it), or made exact
    /// by Tighten.
    uint8_t* SpansBelow(uint8_t group) { return spansBelow_[group].data(); }
    int32_t SpansPerRow() const { return spansPerRow_; }
    int32_t Rows() const { return rows_; }
    /// Whether the tiles are kept: only a local search on a wide grid asks them.
    bool KeepsTiles() const { return keepsTiles_; }
    /// Remakes the bounds of `row`, its tiles, its block and the grid from its spans'.
    void RemakeRowBounds(uint8_t viewer, int32_t row);

    /// Whether any span of `row` that columns first..last touch has a bound of at least `floor`.
    [[gnu::always_inline]] bool RowMayReach(const int64_t* spanBounds, int32_t row, int32_t first, int32_t last,
                                            int64_t floor) const {
        const int64_t* spans = spanBounds + static_cast<std::ptrdiff_t>(row) * spansPerRow_;
        const auto reach = [&](int32_t from, int32_t to) {
            for (int32_t span = (from - 1) / SpanColumns; span <= (to - 1) / SpanColumns; ++span) {
                if (spans[span] >= floor) return true;
            }
            return false;
        };
        if (first < 1) return reach(first + cols_, cols_) || reach(1, last);
        if (last > cols_) return reach(first, cols_) || reach(1, last - cols_);
        return reach(first, last);
    }
    /// Whether a tile of `group` under the rows first..last and the columns left..right (from 1,
    /// each range wrapping at most once) has a bound of at least `floor`.
    bool TileMayReach(uint8_t group, int32_t firstRow, int32_t lastRow, int32_t left, int32_t right, int64_t floor) const;

    /// Columns of a span of the bounds: a local search's row of the diamond touches a few, and
    /// the cells of one span are bits of one word of the empty cells.
    static constexpr int32_t SpanColumns = 16;
    static_assert(64 % SpanColumns == 0);
    /// Rows of a block of the bounds: the global search looks at a block's rows only when the
    /// block's bound could reach.
    static constexpr int32_t BlockRows = 32;
    /// Rows of a tile of the bounds, whose columns are a span's: a local search first asks the
    /// few tiles its diamond lies in.
    static constexpr int32_t TileRows = 8;
    /// The bound of a span without an empty cell: far below any field value, and far enough
    /// above the least int64 that rises never wrap.
    static constexpr int64_t NoEmptyCell = INT64_MIN / 4;

private:
    /// Spans of a grid narrow enough that its rows' bounds serve a local search better.
    static constexpr int32_t NarrowSpans = 4;

    /// Lifts the bounds of `viewer` over the empty cells of the diamond round `centre`, whose
    /// fields have just risen, to their new values where they pass them.
    void RaiseToDiamond(const FixedPointFields& fields, uint8_t viewer, CellPos centre);
    /// Raises the bounds of the rows of a diamond round `centreRow` by `rise` at each row offset,
    /// and those above them, leaving their spans below.
    void RaiseRows(uint8_t viewer, int32_t centreRow, const int64_t* rise);
    /// Lifts the bounds of `cell`'s span, row, block and grid to its field value, if lower.
    void TakeIntoBounds(const FixedPointFields& fields, uint8_t viewer, CellPos cell);
    /// Remakes the tiles of the band of TileRows rows that holds `row` from their spans.
    void RemakeTiles(uint8_t viewer, int32_t row);
    /// Notes that the bounds of `row` may lie above their values, for Tighten.
    void MarkLoose(int32_t row);
    /// Lifts the bound of `row`, and those above it, to `value` where it passes them.
    void LiftRowBound(uint8_t viewer, int32_t row, int64_t value);
    std::size_t SpanOf(CellPos cell) const {
        return static_cast<std::size_t>(cell.Row * spansPerRow_ + (cell.Col - 1) / SpanColumns);
    }
    std::size_t TileOf(CellPos cell) const {
        return static_cast<std::size_t>((cell.Row - 1) / TileRows * spansPerRow_ + (cell.Col - 1) / SpanColumns);
    }
    /// [g][n][|row offset|] of the rises.
    std::size_t RiseSlot(int viewer, int n) const { return RingRowSlot(viewer, n, radius_); }

    int32_t rows_;
    int32_t cols_;
    int32_t radius_;
    int32_t spansPerRow_;
    bool keepsTiles_ = false;
    RaiseRule rule_ = RaiseRule::ToCells;
    /// [g][Row * spansPerRow_ + span], [g][Row], [g][Row / BlockRows], [g]: upper bounds of the
    /// field of group g over the empty cells of a span, a row, a block and the grid.
    std::array<std::vector<int64_t>, MaxGroups + 1> spanBound_;
    std::array<std::vector<int64_t>, MaxGroups + 1> rowBound_;
    std::array<std::vector<int64_t>, MaxGroups + 1> blockBound_;
    std::array<int64_t, MaxGroups + 1> gridBound_{};
    /// [g][(Row - 1) / TileRows * spansPerRow_ + span]: the bounds of tiles of TileRows rows of
    /// one span.
    std::array<std::vector<int64_t>, MaxGroups + 1> tileBound_;
    /// What SpansBelow() gives: 0 throughout under RaiseRule::ToCells.
    std::array<std::vector<uint8_t>, MaxGroups + 1> spansBelow_;
    /// Per tile row, whether Tighten has redone it yet.
    std::vector<uint8_t> tilesRedone_;
    /// The rows that moves' diamonds have touched since the last Tighten, once each.
    std::vector<int32_t> looseRows_;
    std::vector<uint8_t> rowLoose_;
    /// [(g * MatrixSize + n) * (radius + 1) + |row offset|]: the most the field of g rises on a
    /// row of a diamond of an agent of group n that arrives (arriveRise_) or leaves (leaveRise_),
    /// for RaiseRule::RowsByMost.
    std::vector<int64_t> arriveRise_;
    std::vector<int64_t> leaveRise_;
    /// [g * MatrixSize + n]: whether those rises are anything but 0: a move lifts the bounds of
    /// only the groups whose fields its diamonds raise.
    std::array<bool, MatrixSize * MatrixSize> arriveRaises_{};
    std::array<bool, MatrixSize * MatrixSize> leaveRaises_{};
};

}  // namespace vantiro
