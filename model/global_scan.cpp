#include "model/global_scan.h"

#include <algorithm>
#include <bit>

namespace vantiro {

int64_t GlobalScan::Read(uint8_t group, CellPos centre, int64_t currentImpact) {
    constexpr int32_t SpanColumns = FieldBounds::SpanColumns, BlockRows = FieldBounds::BlockRows;
    // The group's field, one value in every `groups`. The sizes are read once: the writes to the
    // lists could otherwise be taken to change them.
    const int64_t* field = fields_.FieldOf(group);
    const std::ptrdiff_t groups = fields_.Groups();
    const int64_t* correction = fields_.Correction(group);
    const TorusBits& emptyCells = fields_.EmptyCells();
    const int32_t rows = fields_.Rows(), stride = fields_.Stride(), spansPerRow = bounds_.SpansPerRow();
    const uint16_t* rowSteps = fields_.RowSteps();
    const uint16_t* colSteps = fields_.ColSteps();
    int32_t* examinedCells = examined_.Cells();
    int64_t* examinedImpacts = examined_.Impacts();
    std::size_t examined = 0;
    int64_t best = currentImpact;
    const std::vector<int64_t>& blocks = bounds_.BlockBounds(group);
    const int64_t* rowBounds = bounds_.RowBounds(group);
    int64_t* spans = bounds_.SpanBounds(group);
    // What matters rises with the best impact found, so the span under the highest bound comes
    // first.
    int64_t matters = fields_.LowestThatMatters(group, currentImpact);
    // Reads every empty cell of a span, and says whether its bound came down.
    const auto readSpan = [&](int32_t row, int32_t span) {
        int64_t& spanBound = spans[row * spansPerRow + span];
        int64_t highest = FieldBounds::NoEmptyCell;
        const int32_t firstCol = span * SpanColumns;
        const uint64_t word = *emptyCells.WordHolding({row, firstCol + 1});
        for (uint64_t empty = (word >> (firstCol % 64)) & ((uint64_t{1} << SpanColumns) - 1); empty != 0;
             empty &= empty - 1) {
            const int32_t col = firstCol + std::countr_zero(empty) + 1;
            const int32_t index = row * stride + col;
            highest = std::max(highest, field[index * groups]);
            const int64_t impact = field[index * groups] + correction[rowSteps[row - centre.Row] + colSteps[col - centre.Col]];
            examinedCells[examined] = index;
            examinedImpacts[examined++] = impact;
            best = std::max(best, impact);
        }
        matters = std::max(matters, fields_.LowestThatMatters(group, best));
        const bool tightened = highest != spanBound;
        spanBound = highest;
        return tightened;
    };
    const auto highestOf = [](auto first, auto last) { return static_cast<int32_t>(std::max_element(first, last) - first); };
    const auto block0 = highestOf(blocks.begin(), blocks.end());
    const int32_t row0 = block0 * BlockRows + 1 +
                         highestOf(rowBounds + block0 * BlockRows + 1, rowBounds + std::min(rows, (block0 + 1) * BlockRows) + 1);
    // A row that moves raised has spans that may lie below its cells: all of them are read, and
    // the row's bound made exact from them.
    uint8_t* below = bounds_.SpansBelow(group);
    const auto readRow = [&](int32_t row, int32_t spanRead) {
        const bool whole = below[row] != 0;
        bool tightened = whole;
        for (int32_t span = 0; span < spansPerRow; ++span) {
            if (span == spanRead || (!whole && spans[row * spansPerRow + span] < matters)) continue;
            tightened = readSpan(row, span) || tightened;
        }
        below[row] = 0;
        if (tightened) bounds_.RemakeRowBounds(group, row);
    };
    const bool row0Whole = below[row0] != 0;
    const int32_t span0 = row0Whole ? -1 : highestOf(spans + row0 * spansPerRow, spans + (row0 + 1) * spansPerRow);
    if (row0Whole) {
        readRow(row0, -1);
    } else if (readSpan(row0, span0)) {
        bounds_.RemakeRowBounds(group, row0);
    }
    for (std::size_t block = 0; block < blocks.size(); ++block) {
        if (blocks[block] < matters) continue;
        const int32_t lastRow = std::min(rows, static_cast<int32_t>(block + 1) * BlockRows);
        for (int32_t row = static_cast<int32_t>(block) * BlockRows + 1; row <= lastRow; ++row) {
            if (rowBounds[row] < matters || (row == row0 && row0Whole)) continue;
            readRow(row, row == row0 ? span0 : -1);
        }
    }
    examined_.SetCount(examined);
    return best;
}

}  // namespace vantiro
