/*
 * Previews one agent's turn: it measures the impact at the agent's own cell, builds the candidate
 * list, then folds the list's entries into distinct destinations with their chances.
 */
#include "model/turn_preview.h"

#include <algorithm>

#include "model/impact_field.h"

namespace vantiro {

TurnPreview PreviewTurn(const WorldState& world, const RunSettings& settings, int32_t agent) {
    TurnPreview preview;
    const Agent& who = world.AgentTable[agent];
    preview.Agent = agent;
    preview.Group = static_cast<uint8_t>(who.Group);
    preview.Cell = {who.Row, who.Col};
    preview.OwnImpact = ImpactAt(world, settings, who.Row, who.Col, preview.Group, preview.Cell);
    preview.Candidates = std::make_unique<CandidateList>();
    const CandidateList& list = *preview.Candidates;
    BuildCandidates(world, settings, agent, preview.Cell, *preview.Candidates);
    preview.BestImpact = list.BestImpact;
    for (int32_t i = 1; i <= list.Count; ++i) {
        const CellPos cell{list.Entries[i].Row, list.Entries[i].Col};
        auto known = std::find_if(preview.Destinations.begin(), preview.Destinations.end(),
                                  [cell](const Destination& d) { return d.Cell == cell; });
        // Inserting may move the vector's storage, so the iterator is taken anew. Adding at the
        // end keeps the order of first appearance.
        if (known == preview.Destinations.end()) known = preview.Destinations.insert(known, {cell, 0, 0.0});
        ++known->Entries;
    }
    for (Destination& destination : preview.Destinations) {
        // Two entries in a list of 5 give 0.4. An empty list leaves no destinations, so nothing is
        // divided by 0.
        destination.Chance = static_cast<double>(destination.Entries) / list.Count;
    }
    return preview;
}

}  // namespace vantiro
