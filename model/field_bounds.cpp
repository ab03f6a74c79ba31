/*
 * Holds, for each group, upper bounds on its field over the empty cells at several scales, so that
 * one comparison can rule out a whole region. The bounds nest from span to row to block to grid,
 * with tiles grouping one span over several rows. Prepare comes first, as it fills the rise tables
 * that FollowDiamond consults. After that, moves push the bounds up and note the touched rows in
 * looseRows_, and Tighten rebuilds those rows from the fields and empties the list. The fields
 * must already hold their new values when a move is followed, since the raises read them or rest
 * on them.
 */
#include "model/field_bounds.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <utility>

namespace vantiro {

// Rows and columns count from 1, spans, tiles and blocks from 0. The span count is rounded up so
// that a last, partial span has a bound too: 110 columns give (110 + 15) / 16 = 7 spans, the last
// covering 14 columns.
FieldBounds::FieldBounds(const RunSettings& settings)
    : rows_(RowsOf(settings)),
      cols_(ColsOf(settings)),
      radius_(settings.World.Radius),
      spansPerRow_((cols_ + SpanColumns - 1) / SpanColumns) {
    for (int g = 1; g <= settings.GroupCount; ++g) {
        // Indexed by the row number itself, so the entries of row 0 exist but stand for no cells;
        // the tiles and blocks below have no such spare.
        spanBound_[g].resize(static_cast<std::size_t>(rows_ + 1) * static_cast<std::size_t>(spansPerRow_));
        rowBound_[g].resize(static_cast<std::size_t>(rows_) + 1);
        tileBound_[g].resize(static_cast<std::size_t>((rows_ + TileRows - 1) / TileRows) * static_cast<std::size_t>(spansPerRow_));
        blockBound_[g].resize(static_cast<std::size_t>((rows_ + BlockRows - 1) / BlockRows));
        spansBelow_[g].resize(static_cast<std::size_t>(rows_) + 1);
    }
    // MarkLoose lists a row once at most, so the list never outgrows this and a move never
    // allocates.
    looseRows_.reserve(static_cast<std::size_t>(rows_));
    tilesRedone_.resize(static_cast<std::size_t>((rows_ + TileRows - 1) / TileRows));
    rowLoose_.resize(static_cast<std::size_t>(rows_) + 1);
    arriveRise_.resize(static_cast<std::size_t>(MatrixSize * MatrixSize) * static_cast<std::size_t>(radius_ + 1));
    leaveRise_.resize(arriveRise_.size());
    // Tiles go with a local search on more than 64 columns: 65 columns make 5 spans. A grid with
    // tiles therefore has the rule ToCells, and RaiseRows need not lift tiles.
    keepsTiles_ = !settings.Search.Global() && spansPerRow_ > NarrowSpans;
    rule_ = settings.Search.Global() && spansPerRow_ <= NarrowSpans ? RaiseRule::RowsByMost : RaiseRule::ToCells;
}

// The rises depend on the diamonds alone, not on where agents stand, so they are worked out once
// here and hold for each later move.
void FieldBounds::Prepare(const FixedPointFields& fields) {
    const int32_t groups = fields.Groups();
    const int32_t rowLength = 2 * radius_ + 1;
    for (int g = 1; g <= fields.GroupCount(); ++g) {
        for (int n = 0; n <= fields.GroupCount(); ++n) {
            // The most a row of this diamond raises this group's field, added or taken away.
            const int64_t* diamond = fields.Diamond(n);
            const std::size_t pair = static_cast<std::size_t>(g) * MatrixSize + static_cast<std::size_t>(n);
            arriveRaises_[pair] = false;
            leaveRaises_[pair] = false;
            // Only the offsets from 0 to the radius are read, as RaiseRows uses one rise for the
            // rows at dr and -dr.
            for (int32_t dr = 0; dr <= radius_; ++dr) {
                // Starting both from 0 keeps the rises from being negative. Values 0, -3 and 5 on
                // a row give an arrival rise of 5; taking the same diamond away changes the cells
                // by 0, 3 and -5, so the leaving rise is 3, the least value negated.
                int64_t most = 0, least = 0;
                for (int32_t dc = 0; dc < rowLength; ++dc) {
                    const int64_t value = diamond[(dr * rowLength + dc) * groups + g - 1];
                    most = std::max(most, value);
                    least = std::min(least, value);
                }
                const std::size_t slot = RiseSlot(g, n) + static_cast<std::size_t>(dr);
                arriveRise_[slot] = most;
                leaveRise_[slot] = -least;
                arriveRaises_[pair] = arriveRaises_[pair] || most != 0;
                leaveRaises_[pair] = leaveRaises_[pair] || least != 0;
            }
        }
    }
    // Tighten rebuilds only listed rows, so the first build has to list the whole grid.
    for (int32_t row = 1; row <= rows_; ++row) MarkLoose(row);
    Tighten(fields);
}

// The flag makes repeated marks cheap and keeps the list free of duplicates, however many diamonds
// overlap a row.
void FieldBounds::MarkLoose(int32_t row) {
    if (rowLoose_[static_cast<std::size_t>(row)] != 0) return;
    rowLoose_[static_cast<std::size_t>(row)] = 1;
    looseRows_.push_back(row);
}

// Works in two passes: the first rebuilds the spans and rows from the fields, the second the
// tiles, blocks and grid from those. The second must wait, because a block or tile may cover
// several loose rows.
void FieldBounds::Tighten(const FixedPointFields& fields) {
    // Only the rows that moves touched: a late round of a large world has few. Each row once for
    // every group, as the groups' fields of a cell lie side by side: a large world's fields then
    // come from memory once a round, not once for each group.
    const uint8_t groupCount = fields.GroupCount();
    const TorusBits& emptyCells = fields.EmptyCells();
    std::array<int64_t*, MaxGroups + 1> spans{};
    for (const int32_t row : looseRows_) {
        for (uint8_t viewer = 1; viewer <= groupCount; ++viewer) {
            spans[viewer] = spanBound_[viewer].data() + static_cast<std::ptrdiff_t>(row) * spansPerRow_;
            // Old bounds must be dropped first, since the loop below only takes maxima and could
            // not lower them. A span that meets no empty cell keeps this mark.
            std::fill(spans[viewer], spans[viewer] + spansPerRow_, NoEmptyCell);
            spansBelow_[viewer][static_cast<std::size_t>(row)] = 0;
        }
        const uint64_t* words = emptyCells.Row(row);
        for (int32_t word = 0; word < emptyCells.WordsPerRow(); ++word) {
            // Visits the set bits from the lowest up, clearing each in turn. Bit 3 of word 1 is
            // column 64 + 3 + 1 = 68, which falls in span 67 / 16 = 4.
            for (uint64_t empty = words[word]; empty != 0; empty &= empty - 1) {
                const int32_t col = word * 64 + std::countr_zero(empty) + 1;
                const int64_t* values = &fields.FieldAt(fields.Index({row, col}), 1);
                for (uint8_t viewer = 1; viewer <= groupCount; ++viewer) {
                    int64_t& bound = spans[viewer][(col - 1) / SpanColumns];
                    bound = std::max(bound, values[viewer - 1]);
                }
            }
        }
        for (uint8_t viewer = 1; viewer <= groupCount; ++viewer) {
            rowBound_[viewer][static_cast<std::size_t>(row)] = *std::max_element(spans[viewer], spans[viewer] + spansPerRow_);
        }
    }
    for (uint8_t viewer = 1; viewer <= groupCount; ++viewer) {
        std::vector<int64_t>& rows = rowBound_[viewer];
        std::vector<int64_t>& blocks = blockBound_[viewer];
        for (const int32_t row : looseRows_) {
            const int32_t block = (row - 1) / BlockRows;
            // Skips the unused entry 0: block 1 begins at row 33. The last block ends with the
            // grid, so with 110 rows block 3 covers rows 97 to 110.
            const auto first = rows.begin() + 1 + static_cast<std::ptrdiff_t>(block) * BlockRows;
            blocks[static_cast<std::size_t>(block)] = *std::max_element(first, std::min(first + BlockRows, rows.end()));
            if (!keepsTiles_) continue;
            uint8_t& redone = tilesRedone_[static_cast<std::size_t>((row - 1) / TileRows)];
            // Loose rows often share a tile row, and one remake covers them all, as their spans
            // are already final.
            if (redone == 0) RemakeTiles(viewer, row);
            redone = 1;
        }
        if (keepsTiles_) {
            // The flags are shared between groups, so they must be cleared here or the next
            // group's tiles would keep their old bounds.
            for (const int32_t row : looseRows_) tilesRedone_[static_cast<std::size_t>((row - 1) / TileRows)] = 0;
        }
        gridBound_[viewer] = *std::max_element(blocks.begin(), blocks.end());
    }
    // Clearing by the list costs only as much as the rows touched; a flag left set would keep
    // MarkLoose from listing that row again.
    for (const int32_t row : looseRows_) rowLoose_[static_cast<std::size_t>(row)] = 0;
    looseRows_.clear();
}

// Passes a value up from the row to its block and the grid, and so keeps each level at or above
// the one below it.
[[gnu::always_inline]] inline void FieldBounds::LiftRowBound(uint8_t viewer, int32_t row, int64_t value) {
    int64_t& rowBound = rowBound_[viewer][static_cast<std::size_t>(row)];
    // A block's bound lies at or above its rows', the grid's at or above its blocks'.
    if (value <= rowBound) return;
    rowBound = value;
    int64_t& block = blockBound_[viewer][static_cast<std::size_t>((row - 1) / BlockRows)];
    block = std::max(block, value);
    gridBound_[viewer] = std::max(gridBound_[viewer], value);
}

// Rows are marked loose even when no bound is raised, because a field that fell leaves its bounds
// valid but too high, and only a rebuild brings them down.
void FieldBounds::FollowDiamond(const FixedPointFields& fields, CellPos centre, uint8_t n, bool subtract) {
    // Every group's bounds over the diamond's rows may now lie above their cells, where its field
    // fell or where the mover arrived.
    for (int32_t dr = -radius_; dr <= radius_; ++dr) MarkLoose(WorldState::WrapCoord(centre.Row + dr, rows_));
    // Only the bounds of the groups whose fields the diamond raised can have been passed.
    const auto& raises = subtract ? leaveRaises_ : arriveRaises_;
    for (uint8_t viewer = 1; viewer <= fields.GroupCount(); ++viewer) {
        if (!raises[static_cast<std::size_t>(viewer) * MatrixSize + n]) continue;
        if (rule_ == RaiseRule::RowsByMost) {
            // The rises of one pair lie together, one for each row offset, so a pointer to the
            // first is all RaiseRows needs.
            RaiseRows(viewer, centre.Row, (subtract ? leaveRise_ : arriveRise_).data() + RiseSlot(viewer, n));
        } else {
            RaiseToDiamond(fields, viewer, centre);
        }
    }
}

// Walks the diamond row by row, reading the fields of its empty cells only.
void FieldBounds::RaiseToDiamond(const FixedPointFields& fields, uint8_t viewer, CellPos centre) {
    // The cells outside the diamond kept their values, which the bounds held before; those inside
    // rose, and their new values are on hand: bounds that were exact stay exact.
    const TorusBits& emptyCells = fields.EmptyCells();
    const int32_t groups = fields.Groups();
    for (int32_t dr = -radius_; dr <= radius_; ++dr) {
        // The diamond narrows by one column on each side per row away from its centre: with radius
        // 3, the row at offset -2 has half width 1 and so 3 columns.
        const int32_t halfWidth = radius_ - std::abs(dr);
        const int32_t row = WorldState::WrapCoord(centre.Row + dr, rows_);
        // The row's columns from `first` (from 0) on, wrapping at most once.
        const int32_t first = WorldState::WrapCoord(centre.Col - halfWidth, cols_) - 1;
        // Bit 0 stands for the column `first`. The row's cells share one 64-bit word, so 2 *
        // radius_ + 1 must not exceed 64.
        uint64_t empty = emptyCells.Columns(row, first, 2 * halfWidth + 1);
        if (empty == 0) continue;
        int64_t* spans = spanBound_[viewer].data() + static_cast<std::ptrdiff_t>(row) * spansPerRow_;
        int64_t* tiles = tileBound_[viewer].data() + static_cast<std::ptrdiff_t>((row - 1) / TileRows) * spansPerRow_;
        const int64_t* line = &fields.FieldAt(fields.Index({row, 1}), viewer);
        int64_t highest = NoEmptyCell;
        for (; empty != 0; empty &= empty - 1) {
            // Counts from 0 here. On 110 columns with `first` 108, bit 4 gives 112, which wraps to
            // 2, the cell of column 3 in span 0.
            int32_t col = first + std::countr_zero(empty);
            if (col >= cols_) col -= cols_;
            const int64_t value = line[static_cast<std::ptrdiff_t>(col) * groups];
            highest = std::max(highest, value);
            int64_t& span = spans[col / SpanColumns];
            // A tile's bound lies at or above its spans', so a value that its span covers cannot
            // pass the tile either.
            if (value <= span) continue;
            span = value;
            if (keepsTiles_) tiles[col / SpanColumns] = std::max(tiles[col / SpanColumns], value);
        }
        // One lift with the row's highest value does the work of one for each cell.
        LiftRowBound(viewer, row, highest);
    }
}

// Reads no field: if the old bound covered each empty cell and none rose by more than `by`, the
// sum still covers them. A bound of 40 with a rise of 7 becomes 47 even if the best cell gained
// only 2, so the bounds drift upward until they are remade.
void FieldBounds::RaiseRows(uint8_t viewer, int32_t centreRow, const int64_t* rise) {
    int64_t* rows = rowBound_[viewer].data();
    uint8_t* below = spansBelow_[viewer].data();
    int64_t highest = NoEmptyCell;
    for (int32_t dr = -radius_; dr <= radius_; ++dr) {
        const int64_t by = rise[std::abs(dr)];
        if (by == 0) continue;
        const int32_t row = WorldState::WrapCoord(centreRow + dr, rows_);
        rows[row] += by;
        // The spans were not raised, so they can no longer be relied on as upper bounds for this
        // row.
        below[row] = 1;
        highest = std::max(highest, rows[row]);
        int64_t& block = blockBound_[viewer][static_cast<std::size_t>((row - 1) / BlockRows)];
        block = std::max(block, rows[row]);
    }
    gridBound_[viewer] = std::max(gridBound_[viewer], highest);
}

// A cell that was occupied counted towards no bound, so its field may lie above them all once it
// is empty. Under RowsByMost the span is lifted too, but spansBelow_ stays as it was, since other
// cells of the row may still exceed their spans.
void FieldBounds::TakeIntoBounds(const FixedPointFields& fields, uint8_t viewer, CellPos cell) {
    const int64_t value = fields.FieldAt(fields.Index(cell), viewer);
    MarkLoose(cell.Row);
    int64_t& span = spanBound_[viewer][SpanOf(cell)];
    span = std::max(span, value);
    if (keepsTiles_) {
        int64_t& tile = tileBound_[viewer][TileOf(cell)];
        tile = std::max(tile, value);
    }
    LiftRowBound(viewer, cell.Row, value);
}

// The spans of the whole band must be up to date, not just those of `row`. Row 20 lies in band 19
// / 8 = 2, which covers rows 17 to 24; the last band stops at the grid's end.
void FieldBounds::RemakeTiles(uint8_t viewer, int32_t row) {
    const int32_t band = (row - 1) / TileRows;
    int64_t* tiles = tileBound_[viewer].data() + static_cast<std::ptrdiff_t>(band) * spansPerRow_;
    std::fill(tiles, tiles + spansPerRow_, NoEmptyCell);
    for (int32_t r = band * TileRows + 1; r <= std::min(rows_, (band + 1) * TileRows); ++r) {
        const int64_t* spans = spanBound_[viewer].data() + static_cast<std::ptrdiff_t>(r) * spansPerRow_;
        for (int32_t span = 0; span < spansPerRow_; ++span) tiles[span] = std::max(tiles[span], spans[span]);
    }
}

// Tiles are coarser than the range asked for, so true may come from a cell outside it, while false
// proves that no empty cell inside reaches `floor`. The answer means something only while
// keepsTiles_ is set, as the tiles are not maintained otherwise.
bool FieldBounds::TileMayReach(uint8_t group, int32_t firstRow, int32_t lastRow, int32_t left, int32_t right,
                               int64_t floor) const {
    // Each range as one or two runs within the grid.
    const auto runs = [](int32_t first, int32_t last, int32_t side, std::array<std::pair<int32_t, int32_t>, 2>& out) {
        // With a side of 110, the range -2 to 5 becomes 108 to 110 and 1 to 5; below, 107 to 113
        // becomes 107 to 110 and 1 to 3. The return value is the number of runs filled in.
        if (first < 1) {
            out = {std::pair{first + side, side}, std::pair{1, last}};
            return 2;
        }
        if (last > side) {
            out = {std::pair{first, side}, std::pair{1, last - side}};
            return 2;
        }
        out[0] = {first, last};
        return 1;
    };
    const int64_t* tileBounds = tileBound_[group].data();
    std::array<std::pair<int32_t, int32_t>, 2> rowRuns{}, colRuns{};
    const int rowCount = runs(firstRow, lastRow, rows_, rowRuns), colCount = runs(left, right, cols_, colRuns);
    for (int i = 0; i < rowCount; ++i) {
        for (int32_t band = (rowRuns[i].first - 1) / TileRows; band <= (rowRuns[i].second - 1) / TileRows; ++band) {
            const int64_t* tiles = tileBounds + static_cast<std::ptrdiff_t>(band) * spansPerRow_;
            for (int j = 0; j < colCount; ++j) {
                for (int32_t span = (colRuns[j].first - 1) / SpanColumns; span <= (colRuns[j].second - 1) / SpanColumns; ++span) {
                    if (tiles[span] >= floor) return true;
                }
            }
        }
    }
    return false;
}

// Unlike the raises, this can lower bounds, so the row's spans must first be true upper bounds, or
// the row's bound would sink below its cells. It works upward from there, each level read from the
// one just remade, and leaves spansBelow_ and the list of loose rows alone.
void FieldBounds::RemakeRowBounds(uint8_t viewer, int32_t row) {
    const int64_t* spans = spanBound_[viewer].data() + static_cast<std::ptrdiff_t>(row) * spansPerRow_;
    std::vector<int64_t>& rows = rowBound_[viewer];
    rows[static_cast<std::size_t>(row)] = *std::max_element(spans, spans + spansPerRow_);
    if (keepsTiles_) RemakeTiles(viewer, row);
    const int32_t block = (row - 1) / BlockRows;
    const auto first = rows.begin() + 1 + static_cast<std::ptrdiff_t>(block) * BlockRows;
    std::vector<int64_t>& blocks = blockBound_[viewer];
    blocks[static_cast<std::size_t>(block)] = *std::max_element(first, std::min(first + BlockRows, rows.end()));
    gridBound_[viewer] = *std::max_element(blocks.begin(), blocks.end());
}

// Tests only that no bound is too low; one that is too high passes, as it costs extra reading but
// cannot hide a cell.
bool FieldBounds::Hold(const FixedPointFields& fields) const {
    for (uint8_t viewer = 1; viewer <= fields.GroupCount(); ++viewer) {
        for (int32_t row = 1; row <= rows_; ++row) {
            for (int32_t col = 1; col <= cols_; ++col) {
                if (!fields.EmptyCells().Test({row, col})) continue;
                const int64_t value = fields.FieldAt(fields.Index({row, col}), viewer);
                // Spans flagged as below are excused, but the row, block and grid above them must
                // still hold.
                const bool spanBelow = rule_ == RaiseRule::RowsByMost && spansBelow_[viewer][static_cast<std::size_t>(row)] != 0;
                const bool spanHolds = spanBelow || spanBound_[viewer][SpanOf({row, col})] >= value;
                const bool tileHolds = !keepsTiles_ || tileBound_[viewer][TileOf({row, col})] >= value;
                const bool rowHolds = rowBound_[viewer][static_cast<std::size_t>(row)] >= value;
                const bool blockHolds = blockBound_[viewer][static_cast<std::size_t>((row - 1) / BlockRows)] >= value;
                if (!(spanHolds && tileHolds && rowHolds && blockHolds && gridBound_[viewer] >= value)) return false;
            }
        }
    }
    return true;
}

}  // namespace vantiro
