#pragma once

#include <cstdint>

#include "model/run_settings.h"
#include "model/torus_bits.h"
#include "model/world_state.h"

namespace vantiro {

/// With a local search, a turn that stayed without a draw decides the same until something
/// changes within the search distance plus the field radius of its cell: it read no more. Each
/// move marks the cells that near it as changed, and a turn of an agent on an unmarked cell
/// stays at once. Kept only where a move reaches a small part of the grid.
class ChangeMarks {
public:
    /// Chooses whether marks are kept for the world and search of `settings`, and sizes them.
    explicit ChangeMarks(const RunSettings& settings);

    /// Whether nothing near `cell` has changed since its agent's last turn stayed without a draw:
    /// never when no marks are kept.
    bool Unchanged(CellPos cell) const { return distance_ > 0 && !changed_.Test(cell); }
    /// Notes that the agent on `cell` stayed without a draw.
    void Settle(CellPos cell) {
        if (distance_ > 0) changed_.Set(cell, false);
    }
    /// Marks every cell that a move from `from` to `to` comes near.
    void NoteMove(CellPos from, CellPos to) {
        if (distance_ == 0) return;
        changed_.SetDiamond(from, distance_);
        changed_.SetDiamond(to, distance_);
    }
    /// Marks every cell, so that every turn looks at least once.
    void MarkAll() { changed_.Fill(true); }

private:
    /// The distance within which a move can change a turn's decision: the search distance plus
    /// the field radius; 0 where no marks are kept, as for the global search, whose turns always
    /// look.
    int32_t distance_ = 0;
    /// The cells whose agent's next turn must look, because something changed near them since it
    /// last stayed without a draw.
    TorusBits changed_;
};

}  // namespace vantiro
