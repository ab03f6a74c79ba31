#include "model/change_marks.h"

namespace vantiro {

ChangeMarks::ChangeMarks(const RunSettings& settings) {
    const int32_t rows = RowsOf(settings), cols = ColsOf(settings);
    // Marks pay where a move reaches a small part of the grid; on a grid that each move's
    // marks would mostly cover, every turn looks.
    const int32_t reach = settings.Search.Rings + settings.World.Radius;
    if (!settings.Search.Global() && 4 * (2 * int64_t{reach} * (reach + 1) + 1) <= int64_t{rows} * cols) {
        distance_ = reach;
        changed_.Resize(rows, cols);
    }
}

}  // namespace vantiro
