#include "fast_relocation.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "impact_field.h"
#include "vector_clones.h"

namespace vantiro {
namespace {

constexpr long double FixedScale = 0x1p40L;
static_assert(FastRelocation::FractionBits == 40);

/// A field value as a double, for candidate entries that no exact impact was needed for: the
/// value rounded once, as the scaling by a power of two is exact.
double Estimate(int64_t fieldImpact) { return static_cast<double>(fieldImpact) * 0x1p-40; }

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

/// The distance along one axis of `side` for every difference from -(side - 1) to side - 1.
std::vector<uint16_t> TorusSteps(int32_t side) {
    std::vector<uint16_t> steps(static_cast<std::size_t>(2 * side - 1));
    for (int32_t d = -(side - 1); d <= side - 1; ++d) {
        const int32_t s = d < 0 ? -d : d;
        steps[static_cast<std::size_t>(d + side - 1)] = static_cast<uint16_t>(s < side - s ? s : side - s);
    }
    return steps;
}

}  // namespace

FastRelocation::FastRelocation(const RunSettings& settings)
    : rows_(RowsOf(settings)),
      cols_(ColsOf(settings)),
      stride_(cols_ + 1),
      radius_(settings.World.Radius),
      diamondSize_(static_cast<std::size_t>(radius_ + 1) * static_cast<std::size_t>(2 * radius_ + 1)),
      spansPerRow_((cols_ + SpanColumns - 1) / SpanColumns),
      terms_(static_cast<std::size_t>(MatrixSize * MatrixSize) * static_cast<std::size_t>(radius_ + 1)),
      occupantDiamond_(static_cast<std::size_t>(MatrixSize) * diamondSize_ * settings.GroupCount),
      viewers_(settings.GroupCount),
      rowSteps_(TorusSteps(rows_)),
      colSteps_(TorusSteps(cols_)) {
    emptyCells_.Resize(rows_, cols_);
    // A run has the cells less its agents empty; room for every cell lets any world be taken.
    const auto cells = static_cast<std::size_t>(rows_) * static_cast<std::size_t>(cols_);
    examined_.resize(cells);
    examinedImpact_.resize(cells);
    for (int g = 1; g <= settings.GroupCount; ++g) {
        vacatedCorrection_[g].resize(static_cast<std::size_t>(rows_ / 2 + cols_ / 2 + 1));
        spanBound_[g].resize(static_cast<std::size_t>(rows_ + 1) * static_cast<std::size_t>(spansPerRow_));
        rowBound_[g].resize(static_cast<std::size_t>(rows_) + 1);
        tileBound_[g].resize(static_cast<std::size_t>((rows_ + TileRows - 1) / TileRows) * static_cast<std::size_t>(spansPerRow_));
        blockBound_[g].resize(static_cast<std::size_t>((rows_ + BlockRows - 1) / BlockRows));
        spansBelow_[g].resize(static_cast<std::size_t>(rows_) + 1);
    }
    looseRows_.reserve(static_cast<std::size_t>(rows_));
    tilesRedone_.resize(static_cast<std::size_t>((rows_ + TileRows - 1) / TileRows));
    rowLoose_.resize(static_cast<std::size_t>(rows_) + 1);
    field_.resize(static_cast<std::size_t>(rows_ + 1) * static_cast<std::size_t>(stride_) * static_cast<std::size_t>(viewers_));
    // A field larger than a core's own caches comes from farther away.
    prefetchRows_ = field_.size() * sizeof(int64_t) > PrefetchFrom;
    arriveRise_.resize(static_cast<std::size_t>(MatrixSize * MatrixSize) * static_cast<std::size_t>(radius_ + 1));
    leaveRise_.resize(arriveRise_.size());
    keepsTiles_ = !settings.Search.Global() && spansPerRow_ > NarrowSpans;
    raisesRowsOnly_ = settings.Search.Global() && spansPerRow_ <= NarrowSpans;
    // Marks pay where a move reaches a small part of the grid; on a grid that each move's
    // marks would mostly cover, every turn looks.
    const int32_t reach = settings.Search.Rings + radius_;
    if (!settings.Search.Global() && 4 * (2 * int64_t{reach} * (reach + 1) + 1) <= int64_t{rows_} * cols_) {
        markDistance_ = reach;
        changedCells_.Resize(rows_, cols_);
    }
}

void FastRelocation::Prepare(const WorldState& world, const RunSettings& settings) {
    groupCount_ = world.GroupCount;
    assert(world.Rows == rows_ && world.Cols == cols_ && settings.World.Radius == radius_);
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
            // The most a row of this diamond raises this group's field, added or taken away.
            const std::size_t pair = static_cast<std::size_t>(g) * MatrixSize + static_cast<std::size_t>(n);
            arriveRaises_[pair] = false;
            leaveRaises_[pair] = false;
            for (int32_t dr = 0; dr <= radius_; ++dr) {
                int64_t most = 0, least = 0;
                for (int32_t dc = 0; dc < 2 * radius_ + 1; ++dc) {
                    const int64_t value = diamond[(dr * (2 * radius_ + 1) + dc) * viewers_ + g - 1];
                    most = std::max(most, value);
                    least = std::min(least, value);
                }
                const std::size_t slot = TermSlot(g, n) + static_cast<std::size_t>(dr);
                arriveRise_[slot] = most;
                leaveRise_[slot] = -least;
                arriveRaises_[pair] = arriveRaises_[pair] || most != 0;
                leaveRaises_[pair] = leaveRaises_[pair] || least != 0;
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
                AddDiamond({row, col}, group, false, false);
                continue;
            }
            emptyCells_.Set({row, col}, true);
        }
    }
    for (int32_t row = 1; row <= rows_; ++row) MarkLoose(row);
    Tighten();
    // Every turn looks at least once.
    changedCells_.Fill(true);
}

void FastRelocation::MarkLoose(int32_t row) {
    if (rowLoose_[static_cast<std::size_t>(row)] != 0) return;
    rowLoose_[static_cast<std::size_t>(row)] = 1;
    looseRows_.push_back(row);
}

void FastRelocation::Tighten() {
    // Only the rows that moves touched: a late round of a large world has few. Each row once for
    // every group, as the groups' fields of a cell lie side by side: a large world's fields then
    // come from memory once a round, not once for each group.
    std::array<int64_t*, MaxGroups + 1> spans{};
    for (const int32_t row : looseRows_) {
        for (uint8_t viewer = 1; viewer <= groupCount_; ++viewer) {
            spans[viewer] = spanBound_[viewer].data() + static_cast<std::ptrdiff_t>(row) * spansPerRow_;
            std::fill(spans[viewer], spans[viewer] + spansPerRow_, NoEmptyCell);
            spansBelow_[viewer][static_cast<std::size_t>(row)] = 0;
        }
        const uint64_t* words = emptyCells_.Row(row);
        for (int32_t word = 0; word < emptyCells_.WordsPerRow(); ++word) {
            for (uint64_t empty = words[word]; empty != 0; empty &= empty - 1) {
                const int32_t col = word * 64 + std::countr_zero(empty) + 1;
                const int64_t* values = &FieldAt(row * stride_ + col, 1);
                for (uint8_t viewer = 1; viewer <= groupCount_; ++viewer) {
                    int64_t& bound = spans[viewer][(col - 1) / SpanColumns];
                    bound = std::max(bound, values[viewer - 1]);
                }
            }
        }
        for (uint8_t viewer = 1; viewer <= groupCount_; ++viewer) {
            rowBound_[viewer][static_cast<std::size_t>(row)] = *std::max_element(spans[viewer], spans[viewer] + spansPerRow_);
        }
    }
    for (uint8_t viewer = 1; viewer <= groupCount_; ++viewer) {
        std::vector<int64_t>& rows = rowBound_[viewer];
        std::vector<int64_t>& blocks = blockBound_[viewer];
        for (const int32_t row : looseRows_) {
            const int32_t block = (row - 1) / BlockRows;
            const auto first = rows.begin() + 1 + static_cast<std::ptrdiff_t>(block) * BlockRows;
            blocks[static_cast<std::size_t>(block)] = *std::max_element(first, std::min(first + BlockRows, rows.end()));
            if (!keepsTiles_) continue;
            uint8_t& redone = tilesRedone_[static_cast<std::size_t>((row - 1) / TileRows)];
            if (redone == 0) RemakeTiles(viewer, row);
            redone = 1;
        }
        if (keepsTiles_) {
            for (const int32_t row : looseRows_) tilesRedone_[static_cast<std::size_t>((row - 1) / TileRows)] = 0;
        }
        gridBound_[viewer] = *std::max_element(blocks.begin(), blocks.end());
    }
    for (const int32_t row : looseRows_) rowLoose_[static_cast<std::size_t>(row)] = 0;
    looseRows_.clear();
}

[[gnu::always_inline]] inline void FastRelocation::LiftRowBound(uint8_t viewer, int32_t row, int64_t value) {
    int64_t& rowBound = rowBound_[viewer][static_cast<std::size_t>(row)];
    // A block's bound lies at or above its rows', the grid's at or above its blocks'.
    if (value <= rowBound) return;
    rowBound = value;
    int64_t& block = blockBound_[viewer][static_cast<std::size_t>((row - 1) / BlockRows)];
    block = std::max(block, value);
    gridBound_[viewer] = std::max(gridBound_[viewer], value);
}

void FastRelocation::RaiseToDiamond(uint8_t viewer, CellPos centre) {
    // The cells outside the diamond kept their values, which the bounds held before; those inside
    // rose, and their new values are on hand: bounds that were exact stay exact.
    for (int32_t dr = -radius_; dr <= radius_; ++dr) {
        const int32_t halfWidth = radius_ - std::abs(dr);
        const int32_t row = WorldState::WrapCoord(centre.Row + dr, rows_);
        // The row's columns from `first` (from 0) on, wrapping at most once.
        const int32_t first = WorldState::WrapCoord(centre.Col - halfWidth, cols_) - 1;
        uint64_t empty = emptyCells_.Columns(row, first, 2 * halfWidth + 1);
        if (empty == 0) continue;
        int64_t* spans = spanBound_[viewer].data() + static_cast<std::ptrdiff_t>(row) * spansPerRow_;
        int64_t* tiles = tileBound_[viewer].data() + static_cast<std::ptrdiff_t>((row - 1) / TileRows) * spansPerRow_;
        const int64_t* line = &FieldAt(row * stride_ + 1, viewer);
        int64_t highest = NoEmptyCell;
        for (; empty != 0; empty &= empty - 1) {
            int32_t col = first + std::countr_zero(empty);
            if (col >= cols_) col -= cols_;
            const int64_t value = line[static_cast<std::ptrdiff_t>(col) * viewers_];
            highest = std::max(highest, value);
            int64_t& span = spans[col / SpanColumns];
            if (value <= span) continue;
            span = value;
            if (keepsTiles_) tiles[col / SpanColumns] = std::max(tiles[col / SpanColumns], value);
        }
        LiftRowBound(viewer, row, highest);
    }
}

void FastRelocation::RaiseRows(uint8_t viewer, int32_t centreRow, const int64_t* rise) {
    int64_t* rows = rowBound_[viewer].data();
    uint8_t* below = spansBelow_[viewer].data();
    int64_t highest = NoEmptyCell;
    for (int32_t dr = -radius_; dr <= radius_; ++dr) {
        const int64_t by = rise[std::abs(dr)];
        if (by == 0) continue;
        const int32_t row = WorldState::WrapCoord(centreRow + dr, rows_);
        rows[row] += by;
        below[row] = 1;
        highest = std::max(highest, rows[row]);
        int64_t& block = blockBound_[viewer][static_cast<std::size_t>((row - 1) / BlockRows)];
        block = std::max(block, rows[row]);
    }
    gridBound_[viewer] = std::max(gridBound_[viewer], highest);
}

void FastRelocation::TakeIntoBounds(uint8_t viewer, CellPos cell) {
    const int64_t value = FieldAt(Index(cell), viewer);
    MarkLoose(cell.Row);
    int64_t& span = spanBound_[viewer][SpanOf(cell)];
    span = std::max(span, value);
    if (keepsTiles_) {
        int64_t& tile = tileBound_[viewer][TileOf(cell)];
        tile = std::max(tile, value);
    }
    LiftRowBound(viewer, cell.Row, value);
}

void FastRelocation::RemakeTiles(uint8_t viewer, int32_t row) {
    const int32_t band = (row - 1) / TileRows;
    int64_t* tiles = tileBound_[viewer].data() + static_cast<std::ptrdiff_t>(band) * spansPerRow_;
    std::fill(tiles, tiles + spansPerRow_, NoEmptyCell);
    for (int32_t r = band * TileRows + 1; r <= std::min(rows_, (band + 1) * TileRows); ++r) {
        const int64_t* spans = spanBound_[viewer].data() + static_cast<std::ptrdiff_t>(r) * spansPerRow_;
        for (int32_t span = 0; span < spansPerRow_; ++span) tiles[span] = std::max(tiles[span], spans[span]);
    }
}

bool FastRelocation::TileMayReach(const int64_t* tileBounds, int32_t firstRow, int32_t lastRow, int32_t left, int32_t right,
                                  int64_t floor) const {
    // Each range as one or two runs within the grid.
    const auto runs = [](int32_t first, int32_t last, int32_t side, std::array<std::pair<int32_t, int32_t>, 2>& out) {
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

void FastRelocation::RemakeRowBounds(uint8_t viewer, int32_t row) {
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

[[gnu::always_inline]] inline bool FastRelocation::RowMayReach(const int64_t* spanBounds, int32_t row, int32_t first,
                                                              int32_t last, int64_t floor) const {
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

namespace {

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

void FastRelocation::AddDiamond(CellPos centre, uint8_t n, bool subtract, bool raise) {
    const int32_t groups = viewers_;
    if (prefetchRows_) PrefetchDiamond(centre, radius_);
    const DiamondPlace at{field_.data(), Diamond(n), rows_, cols_, stride_, groups, radius_, centre};
    if (subtract) {
        SubtractDiamondRows(at);
    } else {
        AddDiamondRows(at);
    }
    if (!raise) return;
    // Every group's bounds over the diamond's rows may now lie above their cells, where its field
    // fell or where the mover arrived.
    for (int32_t dr = -radius_; dr <= radius_; ++dr) MarkLoose(WorldState::WrapCoord(centre.Row + dr, rows_));
    // Only the bounds of the groups whose fields the diamond raised can have been passed.
    const auto& raises = subtract ? leaveRaises_ : arriveRaises_;
    for (uint8_t viewer = 1; viewer <= groupCount_; ++viewer) {
        if (!raises[static_cast<std::size_t>(viewer) * MatrixSize + n]) continue;
        if (raisesRowsOnly_) {
            RaiseRows(viewer, centre.Row, (subtract ? leaveRise_ : arriveRise_).data() + TermSlot(viewer, n));
        } else {
            RaiseToDiamond(viewer, centre);
        }
    }
}

void FastRelocation::AgentMoved(CellPos from, CellPos to, int32_t group) {
    const auto moving = static_cast<uint8_t>(group);
    AddDiamond(from, moving, true, true);
    AddDiamond(to, moving, false, true);
    // The cell left behind is empty now: its field joins the bounds.
    for (uint8_t viewer = 1; viewer <= groupCount_; ++viewer) TakeIntoBounds(viewer, from);
    emptyCells_.Set(from, true);
    emptyCells_.Set(to, false);
    if (markDistance_ > 0) {
        changedCells_.SetDiamond(from, markDistance_);
        changedCells_.SetDiamond(to, markDistance_);
    }
}

void FastRelocation::PrefetchDiamond(CellPos centre, int32_t rings, uint64_t rowsAsked) const {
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

bool FastRelocation::BoundsHold() const {
    for (uint8_t viewer = 1; viewer <= groupCount_; ++viewer) {
        for (int32_t row = 1; row <= rows_; ++row) {
            for (int32_t col = 1; col <= cols_; ++col) {
                if (!emptyCells_.Test({row, col})) continue;
                const int64_t value = FieldAt(Index({row, col}), viewer);
                const bool spanBelow = raisesRowsOnly_ && spansBelow_[viewer][static_cast<std::size_t>(row)] != 0;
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

int64_t FastRelocation::FieldImpact(CellPos cell, uint8_t group, CellPos vacated) const {
    const int32_t distance = rowSteps_[static_cast<std::size_t>(cell.Row - vacated.Row + rows_ - 1)] +
                             colSteps_[static_cast<std::size_t>(cell.Col - vacated.Col + cols_ - 1)];
    return FieldAt(Index(cell), group) + vacatedCorrection_[group][static_cast<std::size_t>(distance)];
}

double FastRelocation::ExactImpact(const WorldState& world, CellPos cell, uint8_t group, CellPos vacated) const {
    const long double* terms = terms_.data() + TermSlot(group, 0);
    const auto groupStride = static_cast<std::size_t>(radius_ + 1);
    double sum = +0.0;
    ForEachRingCell(world, cell, radius_, [&](CellPos c, int32_t r) {
        const uint8_t n = c == vacated ? 0 : static_cast<uint8_t>(world.At(c).Group);
        sum = static_cast<double>(terms[n * groupStride + static_cast<std::size_t>(r)] + sum);
    });
    return sum;
}

uint64_t FastRelocation::RowsToLook(uint8_t group, CellPos cell, int64_t currentImpact, int32_t rings) const {
    // Nothing near has changed since this cell's last turn stayed without a draw.
    if (markDistance_ > 0 && !changedCells_.Test(cell)) return 0;
    const int64_t lowestThatMatters = LowestThatMatters(group, currentImpact);
    const int64_t* spanBounds = spanBound_[group].data();
    const int64_t* rowBounds = rowBound_[group].data();
    // Most turns find every row, or on a wide grid every tile, that their diamond lies in below
    // what matters, and stay: a row of a narrow grid is a bound as close as a tile, and cheaper.
    if (!keepsTiles_) {
        const int32_t top = cell.Row - rings, bottom = cell.Row + rings;
        const int64_t highest = top < 1 ? std::max(Highest(rowBounds + top + rows_, 1 - top), Highest(rowBounds + 1, bottom))
                                : bottom > rows_ ? std::max(Highest(rowBounds + top, rows_ - top + 1), Highest(rowBounds + 1, bottom - rows_))
                                                 : Highest(rowBounds + top, bottom - top + 1);
        if (highest < lowestThatMatters) return 0;
    } else if (!TileMayReach(tileBound_[group].data(), cell.Row - rings, cell.Row + rings, cell.Col - rings,
                             cell.Col + rings, lowestThatMatters)) {
        return 0;
    }
    uint64_t look = 0;
    for (int32_t dr = -rings; dr <= rings; ++dr) {
        const int32_t row = WorldState::WrapCoord(cell.Row + dr, rows_);
        if (rowBounds[row] < lowestThatMatters) continue;
        const int32_t halfWidth = rings - std::abs(dr);
        if (RowMayReach(spanBounds, row, cell.Col - halfWidth, cell.Col + halfWidth, lowestThatMatters)) {
            look |= uint64_t{1} << (dr + rings);
        }
    }
    return look;
}

bool FastRelocation::MustLook(const RunSettings& settings, PackedAgent who) const {
    const uint8_t group = who.GroupNo();
    const CellPos cell = who.Cell();
    if (markDistance_ > 0 && !changedCells_.Test(cell)) return false;
    const int64_t currentImpact = FieldAt(Index(cell), group);
    if (settings.Search.Global()) return gridBound_[group] >= LowestThatMatters(group, currentImpact);
    return RowsToLook(group, cell, currentImpact, settings.Search.Rings) != 0;
}

CellPos FastRelocation::ChooseDestination(const WorldState& world, const RunSettings& settings,
                                          RandomSource& random, PackedAgent who, CandidateList& candidates) {
    const uint8_t group = who.GroupNo();
    const CellPos currentCell = who.Cell();
    if (markDistance_ > 0 && !changedCells_.Test(currentCell)) {
        // Nothing near has changed since this cell's last turn stayed without a draw: it stays
        // again, and its impact, which nothing needs, is not even read.
        candidates.StartAlone(currentCell);
        return currentCell;
    }
    const int64_t currentImpact = FieldAt(Index(currentCell), group);
    // Most turns end here: no cell in reach could beat or tie staying.
    const uint64_t look =
        settings.Search.Global() ? 0 : RowsToLook(group, currentCell, currentImpact, settings.Search.Rings);
    if (settings.Search.Global() ? gridBound_[group] < LowestThatMatters(group, currentImpact) : look == 0) {
        if (markDistance_ > 0) changedCells_.Set(currentCell, false);
        candidates.Start(Estimate(currentImpact), currentCell);
        return currentCell;
    }
    return ChooseAmongReachable(world, settings, random, group, currentCell, currentImpact, look, candidates);
}

CellPos FastRelocation::ChooseAmongReachable(const WorldState& world, const RunSettings& settings, RandomSource& random,
                                             uint8_t group, CellPos currentCell, int64_t currentImpact, uint64_t look,
                                             CandidateList& candidates) {
    // The group's field, one value in every `groups`.
    const int64_t* field = field_.data() + (group - 1);
    const std::ptrdiff_t groups = viewers_;
    const int64_t* correction = vacatedCorrection_[group].data();
    candidates.SizeFor(world);
    // Each scan notes the field value of every empty cell of the search area, in no order. The
    // sizes are read once: the writes to the lists could otherwise be taken to change them.
    int64_t best = currentImpact;
    std::size_t examined = 0;
    int32_t* examinedCells = examined_.data();
    int64_t* examinedImpacts = examinedImpact_.data();
    const int32_t rows = rows_, cols = cols_, stride = stride_;
    const int64_t lowestThatMatters = LowestThatMatters(group, currentImpact);
    if (!settings.Search.Global()) {
        // Row by row through the rows of the diamond that may matter, taking the empty columns
        // of each from its bits.
        const int32_t distance = settings.Search.Rings;
        if (prefetchRows_) PrefetchDiamond(currentCell, distance, look);
        for (uint64_t rowsLeft = look; rowsLeft != 0; rowsLeft &= rowsLeft - 1) {
            const int32_t dr = std::countr_zero(rowsLeft) - distance;
            const int32_t halfWidth = distance - std::abs(dr);
            const int32_t row = WorldState::WrapCoord(currentCell.Row + dr, rows);
            const int32_t first = WorldState::WrapCoord(currentCell.Col - halfWidth, cols) - 1;
            uint64_t empty = emptyCells_.Columns(row, first, 2 * halfWidth + 1);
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
    } else {
        // Down the bounds: blocks of rows, rows, spans; every empty cell of a span that could
        // reach is read, and the span's bound made exact on the way. What matters rises with the
        // best impact found, so the span under the highest bound comes first.
        const uint16_t* rowSteps = rowSteps_.data() + rows - 1;
        const uint16_t* colSteps = colSteps_.data() + cols - 1;
        const std::vector<int64_t>& blocks = blockBound_[group];
        const int64_t* rowBounds = rowBound_[group].data();
        int64_t* spans = spanBound_[group].data();
        int64_t matters = lowestThatMatters;
        // Reads every empty cell of a span, and says whether its bound came down.
        const auto readSpan = [&](int32_t row, int32_t span) {
            int64_t& spanBound = spans[row * spansPerRow_ + span];
            int64_t highest = NoEmptyCell;
            const int32_t firstCol = span * SpanColumns;
            const uint64_t word = *emptyCells_.WordHolding({row, firstCol + 1});
            for (uint64_t empty = (word >> (firstCol % 64)) & ((uint64_t{1} << SpanColumns) - 1); empty != 0;
                 empty &= empty - 1) {
                const int32_t col = firstCol + std::countr_zero(empty) + 1;
                const int32_t index = row * stride + col;
                highest = std::max(highest, field[index * groups]);
                const int64_t impact = field[index * groups] + correction[rowSteps[row - currentCell.Row] + colSteps[col - currentCell.Col]];
                examinedCells[examined] = index;
                examinedImpacts[examined++] = impact;
                best = std::max(best, impact);
            }
            matters = std::max(matters, LowestThatMatters(group, best));
            const bool tightened = highest != spanBound;
            spanBound = highest;
            return tightened;
        };
        const auto highestOf = [](auto first, auto last) { return static_cast<int32_t>(std::max_element(first, last) - first); };
        const auto block0 = highestOf(blocks.begin(), blocks.end());
        const int32_t row0 = block0 * BlockRows + 1 +
                             highestOf(rowBounds + block0 * BlockRows + 1, rowBounds + std::min(rows, (block0 + 1) * BlockRows) + 1);
        // A row that moves raised has spans that may lie below its cells: all of them are read,
        // and the row's bound made exact from them.
        uint8_t* below = spansBelow_[group].data();
        const auto readRow = [&](int32_t row, int32_t spanRead) {
            const bool whole = below[row] != 0;
            bool tightened = whole;
            for (int32_t span = 0; span < spansPerRow_; ++span) {
                if (span == spanRead || (!whole && spans[row * spansPerRow_ + span] < matters)) continue;
                tightened = readSpan(row, span) || tightened;
            }
            below[row] = 0;
            if (tightened) RemakeRowBounds(group, row);
        };
        const bool row0Whole = below[row0] != 0;
        const int32_t span0 = row0Whole ? -1 : highestOf(spans + row0 * spansPerRow_, spans + (row0 + 1) * spansPerRow_);
        if (row0Whole) {
            readRow(row0, -1);
        } else if (readSpan(row0, span0)) {
            RemakeRowBounds(group, row0);
        }
        for (std::size_t block = 0; block < blocks.size(); ++block) {
            if (blocks[block] < matters) continue;
            const int32_t lastRow = std::min(rows, static_cast<int32_t>(block + 1) * BlockRows);
            for (int32_t row = static_cast<int32_t>(block) * BlockRows + 1; row <= lastRow; ++row) {
                if (rowBounds[row] < matters || (row == row0 && row0Whole)) continue;
                readRow(row, row == row0 ? span0 : -1);
            }
        }
    }

    // Whatever lies more than 2 Bound() below the best field value is below the best exact
    // impact, and so can never be on the final list. The rest, the contenders, stay at the
    // front of the examined lists, in search order.
    const int64_t floor = best - 2 * bound_;
    std::size_t count = 0;
    for (std::size_t i = 0; i < examined; ++i) {
        if (examinedImpact_[i] < floor) continue;
        examined_[count] = examined_[i];
        examinedImpact_[count++] = examinedImpact_[i];
    }
    const bool currentMayWin = currentImpact >= floor;

    if (count == 0) {
        // Nothing reaches the current cell: the agent stays, without a draw, and will again
        // until something near changes.
        if (markDistance_ > 0) changedCells_.Set(currentCell, false);
        candidates.Start(Estimate(currentImpact), currentCell);
        return currentCell;
    }
    if (count == 1 && !currentMayWin) {
        // One cell beats everything else: it holds both entries of the list.
        candidates.Start(-std::numeric_limits<double>::infinity(), currentCell);
        candidates.Examine(Estimate(examinedImpact_[0]), CellAt(examined_[0]));
        return candidates.Draw(random);
    }

    // Near ties: the exact impacts decide, the contenders examined in search order: ring by
    // ring for the local search, row by row for the global one.
    const auto contenders = examined_.begin() + static_cast<std::ptrdiff_t>(count);
    if (settings.Search.Global()) {
        std::sort(examined_.begin(), contenders);
    } else {
        auto order = [this, currentCell](int32_t index) {
            const CellPos cell = CellAt(index);
            return RingOrder(TorusDelta(cell.Row - currentCell.Row, rows_), TorusDelta(cell.Col - currentCell.Col, cols_));
        };
        std::sort(examined_.begin(), contenders, [&order](int32_t a, int32_t b) { return order(a) < order(b); });
    }
    candidates.Start(currentMayWin ? ExactImpact(world, currentCell, group, currentCell)
                                   : -std::numeric_limits<double>::infinity(),
                     currentCell);
    for (std::size_t i = 0; i < count; ++i) {
        const CellPos cell = CellAt(examined_[i]);
        candidates.Examine(ExactImpact(world, cell, group, currentCell), cell);
    }
    return candidates.Draw(random);
}

}  // namespace vantiro
