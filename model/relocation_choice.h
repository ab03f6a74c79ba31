#pragma once

#include <limits>
#include <vector>

#include "model/random_source.h"
#include "model/run_settings.h"
#include "model/world_state.h"

namespace vantiro {

struct Candidate {
    double Impact = 0.0;
    int32_t Row = 0;
    int32_t Col = 0;
};

/// The list of equally good destinations of one turn, entries 1..Count.
struct CandidateList {
    /// Room for the current cell alone until SizeFor makes more.
    std::vector<Candidate> Entries = std::vector<Candidate>(2);
    int32_t Count = 0;
    double BestImpact = 0.0;

    /// Makes room for every entry a search of `world` can produce: the current cell plus every
    /// empty cell, or a raising cell's two entries plus the other empty cells. No entry is ever
    /// dropped. Allocates only when the list has less room than that.
    void SizeFor(const WorldState& world) {
        const auto needed = static_cast<std::size_t>(world.CellCount() - world.Agents()) + 2;
        if (Entries.size() < needed) Entries.resize(needed);
    }

    /// The list holds the current cell alone.
    void Start(double currentImpact, CellPos current) {
        BestImpact = currentImpact;
        Entries[1] = {currentImpact, current.Row, current.Col};
        Count = 1;
    }

    /// The list holds the current cell alone, its impact not worked out (NaN): a turn that
    /// stays for reasons that do not need it.
    void StartAlone(CellPos current) { Start(std::numeric_limits<double>::quiet_NaN(), current); }

    /// A cell that beats the best restarts the list and then, being equal to the new best,
    /// is appended as well: it holds entries 1 and 2 and is drawn twice as often.
    void Examine(double impact, CellPos cell) {
        if (impact > BestImpact) {
            Count = 1;
            Entries[1] = {impact, cell.Row, cell.Col};
            BestImpact = impact;
        }
        if (impact == BestImpact) {
            ++Count;
            Entries[Count] = {impact, cell.Row, cell.Col};
        }
    }

    /// Entry 1 when it is alone (no draw), otherwise one uniform draw over all entries.
    CellPos Draw(RandomSource& random) const {
        const int32_t k = Count == 1 ? 0 : random.UniformInt(Count);
        return {Entries[k + 1].Row, Entries[k + 1].Col};
    }
};

/// The list of equally good destinations of `agent`'s turn, as its turn builds it: the current
/// cell, and the empty cells of the search area whose impact is the highest found and at least
/// the current cell's. Rates every cell term by term; draws nothing and changes nothing.
void BuildCandidates(const WorldState& world, const RunSettings& settings, int32_t agent, CellPos currentCell,
                     CandidateList& candidates);

/// The cell `agent` lives in after its turn: one draw over the list BuildCandidates makes (none
/// when the current cell is alone on it). Changes nothing in the world.
CellPos ChooseDestination(const WorldState& world, const RunSettings& settings, RandomSource& random,
                          int32_t agent, CellPos currentCell, CandidateList& candidates);

}  // namespace vantiro
