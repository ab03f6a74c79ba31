/*
 * Rates the cells an agent could move to and draws one of the best. BuildCandidates starts the
 * list with the current cell and offers it each empty cell in reach; ChooseDestination then makes
 * the draw. Visiting order matters, since the drawn number is an index into the list.
 */
#include "model/relocation_choice.h"

#include "model/impact_field.h"

namespace vantiro {

void BuildCandidates(const WorldState& world, const RunSettings& settings, int32_t agent, CellPos currentCell,
                     CandidateList& candidates) {
    const auto group = static_cast<uint8_t>(world.AgentTable[agent].Group);
    auto examine = [&](CellPos cell) {
        candidates.Examine(ImpactAt(world, settings, cell.Row, cell.Col, group, currentCell), cell);
    };

    // Room comes first, because Examine appends without checking the size.
    candidates.SizeFor(world);
    // Examine compares with the best so far, so the current cell must be entered before any other.
    // From 0.5, cells rated 0.7, 0.4 and 0.7 leave three entries: the first cell twice, the last
    // once.
    candidates.Start(ImpactAt(world, settings, currentCell.Row, currentCell.Col, group, currentCell),
                     currentCell);
    if (!settings.Search.Global()) {
        ForEachRingCell(world, currentCell, settings.Search.Rings, [&](CellPos cell, int32_t) {
            if (world.At(cell).Group == 0) examine(cell);
        });
    } else {
        for (int32_t row = 1; row <= world.Rows(); ++row) {
            for (int32_t col = 1; col <= world.Cols(); ++col) {
                const CellPos cell{row, col};
                // The current cell is already entry 1 and must not be offered again.
                if (world.At(cell).Group == 0 && cell != currentCell) examine(cell);
            }
        }
    }
}

CellPos ChooseDestination(const WorldState& world, const RunSettings& settings, RandomSource& random,
                          int32_t agent, CellPos currentCell, CandidateList& candidates) {
    BuildCandidates(world, settings, agent, currentCell, candidates);
    return candidates.Draw(random);
}

}  // namespace vantiro
