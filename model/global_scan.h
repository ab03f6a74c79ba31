#pragma once

#include <cstdint>

#include "model/examined_cells.h"
#include "model/field_bounds.h"
#include "model/fixed_point_fields.h"
#include "model/world_state.h"

namespace vantiro {

/// A global search's reading of the cells, for a turn whose grid's bound could reach: down the
/// bounds, blocks of rows, rows, spans; every empty cell of a span that could reach is read, and
/// the span's bound made exact on the way.
class GlobalScan {
public:
    /// A scan of `fields` under `bounds`, whose spans it tightens, noting what it reads in
    /// `examined`.
    GlobalScan(const FixedPointFields& fields, FieldBounds& bounds, ExaminedCells& examined)
        : fields_(fields), bounds_(bounds), examined_(examined) {}

    /// Notes every empty cell under bounds that could reach with its impact for a member of
    /// `group` who leaves `centre`, in no order, and returns the best of them and
    /// `currentImpact`.
    int64_t Read(uint8_t group, CellPos centre, int64_t currentImpact);
    /// Puts the examined cells in the order the literal search meets them: row by row.
    void SortInSearchOrder() {
        examined_.SortCells([](int32_t a, int32_t b) { return a < b; });
    }

private:
    const FixedPointFields& fields_;
    FieldBounds& bounds_;
    ExaminedCells& examined_;
};

}  // namespace vantiro
