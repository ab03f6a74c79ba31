#include "model/local_scan.h"

#include <algorithm>
#include <bit>
#include <cstdlib>

#include "model/run_settings.h"
#include "model/vector_clones.h"

namespace vantiro {
namespace {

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

/// The greatest of `count` values: a few dozen at most. A plain reduction, vectorised as wide as
/// the machine allows.
VANTIRO_VECTOR_CLONES int64_t Highest(const int64_t* values, int32_t count) {
    int64_t highest = INT64_MIN;
    for (int32_t i = 0; i < count; ++i) highest = std::max(highest, values[i]);
    return highest;
}

}  // namespace

uint64_t LocalScan::RowsToLook(uint8_t group, CellPos cell, int64_t lowestThatMatters, int32_t rings) const {
    const int32_t rows = bounds_.Rows();
    const int64_t* spanBounds = bounds_.SpanBounds(group);
    const int64_t* rowBounds = bounds_.RowBounds(group);
    // Most turns find every row, or on a wide grid every tile, that their diamond lies in below
    // what matters, and stay: a row of a narrow grid is a bound as close as a tile, and cheaper.
    if (!bounds_.KeepsTiles()) {
        const int32_t top = cell.Row - rings, bottom = cell.Row + rings;
        const int64_t highest = top < 1 ? std::max(Highest(rowBounds + top + rows, 1 - top), Highest(rowBounds + 1, bottom))
                                : bottom > rows ? std::max(Highest(rowBounds + top, rows - top + 1), Highest(rowBounds + 1, bottom - rows))
                                                : Highest(rowBounds + top, bottom - top + 1);
        if (highest < lowestThatMatters) return 0;
    } else if (!bounds_.TileMayReach(group, cell.Row - rings, cell.Row + rings, cell.Col - rings, cell.Col + rings,
                                     lowestThatMatters)) {
        return 0;
    }
    uint64_t look = 0;
    for (int32_t dr = -rings; dr <= rings; ++dr) {
        const int32_t row = WorldState::WrapCoord(cell.Row + dr, rows);
        if (rowBounds[row] < lowestThatMatters) continue;
        const int32_t halfWidth = rings - std::abs(dr);
        if (bounds_.RowMayReach(spanBounds, row, cell.Col - halfWidth, cell.Col + halfWidth, lowestThatMatters)) {
            look |= uint64_t{1} << (dr + rings);
        }
    }
    return look;
}

int64_t LocalScan::Read(uint8_t group, CellPos centre, int32_t rings, uint64_t look, int64_t currentImpact) {
    // The group's field, one value in every `groups`. The sizes are read once: the writes to the
    // lists could otherwise be taken to change them.
    const int64_t* field = fields_.FieldOf(group);
    const std::ptrdiff_t groups = fields_.Groups();
    const int64_t* correction = fields_.Correction(group);
    const TorusBits& emptyCells = fields_.EmptyCells();
    const int32_t rows = fields_.Rows(), cols = fields_.Cols(), stride = fields_.Stride();
    int32_t* examinedCells = examined_.Cells();
    int64_t* examinedImpacts = examined_.Impacts();
    std::size_t examined = 0;
    int64_t best = currentImpact;
    if (fields_.PrefetchesRows()) fields_.PrefetchDiamond(centre, rings, look);
    // Row by row through the rows of the diamond that may matter, taking the empty columns of
    // each from its bits.
    for (uint64_t rowsLeft = look; rowsLeft != 0; rowsLeft &= rowsLeft - 1) {
        const int32_t dr = std::countr_zero(rowsLeft) - rings;
        const int32_t halfWidth = rings - std::abs(dr);
        const int32_t row = WorldState::WrapCoord(centre.Row + dr, rows);
        const int32_t first = WorldState::WrapCoord(centre.Col - halfWidth, cols) - 1;
        uint64_t empty = emptyCells.Columns(row, first, 2 * halfWidth + 1);
        // The row's cells from column `first` (from 0) on, wrapping at most once.
        const int32_t rowStart = row * stride + 1;
        const int64_t* rowCorrection = correction + std::abs(dr);
        while (empty != 0) {
            const int32_t position = std::countr_zero(empty);
            empty &= empty - 1;
            const int32_t col = first + position;
            const int32_t index = rowStart + (col >= cols ? col - cols : col);
            const int64_t impact = field[index * groups] + rowCorrection[std::abs(position - halfWidth)];
            examinedCells[examined] = index;
            examinedImpacts[examined++] = impact;
            best = std::max(best, impact);
        }
    }
    examined_.SetCount(examined);
    return best;
}

void LocalScan::SortInSearchOrder(CellPos centre) {
    const auto order = [this, centre](int32_t index) {
        const CellPos cell = fields_.CellAt(index);
        return RingOrder(TorusDelta(cell.Row - centre.Row, fields_.Rows()), TorusDelta(cell.Col - centre.Col, fields_.Cols()));
    };
    examined_.SortCells([&order](int32_t a, int32_t b) { return order(a) < order(b); });
}

}  // namespace vantiro
