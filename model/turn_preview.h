#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "model/relocation_choice.h"
#include "model/run_settings.h"
#include "model/world_state.h"

namespace vantiro {

/// A destination of a turn and the chance of the draw landing on it.
struct Destination {
    CellPos Cell;
    int32_t Entries = 0;  ///< its entries on the candidate list: 2 for a cell that raised the best
    double Chance = 0.0;  ///< Entries / the list's length
};

/// How an agent's next turn would decide in the world as it stands, worked out as the turn
/// works it out (its own cell counted as vacated), without a draw and without changing
/// anything: what an inspector shows.
struct TurnPreview {
    int32_t Agent = 0;
    uint8_t Group = 0;
    CellPos Cell;
    /// Its impact at its own cell, that cell counted as vacated.
    double OwnImpact = 0.0;
    /// The best impact in its search area; at least OwnImpact.
    double BestImpact = 0.0;
    /// The candidate list its turn would draw from, entries 1 to Count.
    std::unique_ptr<CandidateList> Candidates;
    /// Each cell the draw may give, in the list's order, once.
    std::vector<Destination> Destinations;
};

TurnPreview PreviewTurn(const WorldState& world, const RunSettings& settings, int32_t agent);

}  // namespace vantiro
