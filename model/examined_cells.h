#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

namespace vantiro {

/// The cells that one turn's scan read, by their numbers (Row * stride + Col), with their field
/// impacts: in the order read, then those that may matter in the search's order. Room for every
/// cell, made once.
class ExaminedCells {
public:
    explicit ExaminedCells(std::size_t room) : cells_(room), impacts_(room) {}

    /// Where a scan's loop writes each cell it reads, and its impact, from the first on; it then
    /// tells how many with SetCount. Raw, so that the loop keeps its count in a register.
    int32_t* Cells() { return cells_.data(); }
    int64_t* Impacts() { return impacts_.data(); }
    void SetCount(std::size_t count) { count_ = count; }
    std::size_t Count() const { return count_; }

    /// Keeps at the front, in their order, the cells whose impact is at least `floor`, and
    /// returns how many: the contenders.
    std::size_t KeepFrom(int64_t floor) {
        // Locals, which the writes to the lists cannot be taken to change.
        int32_t* cells = cells_.data();
        int64_t* impacts = impacts_.data();
        const std::size_t count = count_;
        std::size_t kept = 0;
        for (std::size_t i = 0; i < count; ++i) {
            if (impacts[i] < floor) continue;
            cells[kept] = cells[i];
            impacts[kept++] = impacts[i];
        }
        count_ = kept;
        return kept;
    }
    /// Orders the cells' numbers by `less`, their impacts left behind.
    template <class Less>
    void SortCells(Less less) {
        std::sort(cells_.begin(), cells_.begin() + static_cast<std::ptrdiff_t>(count_), less);
    }
    int32_t CellNo(std::size_t i) const { return cells_[i]; }
    int64_t Impact(std::size_t i) const { return impacts_[i]; }

private:
    std::vector<int32_t> cells_;
    std::vector<int64_t> impacts_;
    std::size_t count_ = 0;
};

}  // namespace vantiro
