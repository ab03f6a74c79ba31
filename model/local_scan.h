#pragma once

#include <cstdint>

#include "model/examined_cells.h"
#include "model/field_bounds.h"
#include "model/fixed_point_fields.h"
#include "model/world_state.h"

namespace vantiro {

/// A local search's reading of the cells: from the bounds, the rows of its diamond that may hold
/// a cell worth reading (most turns find none and stay); then, row by row through those, the
/// field impact of every empty cell, taken from the empty cells' bits.
class LocalScan {
public:
    /// A scan of `fields` under `bounds`, noting what it reads in `examined`.
    LocalScan(const FixedPointFields& fields, const FieldBounds& bounds, ExaminedCells& examined)
        : fields_(fields), bounds_(bounds), examined_(examined) {}

    /// The rows of a search of `rings` round `cell` that may hold a cell worth reading for a
    /// member of `group`, whose cells below `lowestThatMatters` need not be read, as bits
    /// dr + rings: none when the turn surely stays.
    uint64_t RowsToLook(uint8_t group, CellPos cell, int64_t lowestThatMatters, int32_t rings) const;
    /// Notes every empty cell of the rows `look` of the search of `rings` round `centre` with its
    /// impact for a member of `group` who leaves `centre`, in no order, and returns the best of
    /// them and `currentImpact`.
    int64_t Read(uint8_t group, CellPos centre, int32_t rings, uint64_t look, int64_t currentImpact);
    /// Puts the examined cells in the order the literal search meets them: ring by ring round
    /// `centre`.
    void SortInSearchOrder(CellPos centre);

private:
    const FixedPointFields& fields_;
    const FieldBounds& bounds_;
    ExaminedCells& examined_;
};

}  // namespace vantiro
