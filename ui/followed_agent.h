#pragma once

#include <cstdint>
#include <vector>

#include "model/world_state.h"

class QPainter;

namespace vantiro {

class ImpactInspector;
class PaintBox;
class RunPlayer;

/// The agent the impact inspector has pinned, followed through the run the player plays: its
/// cell at the end of each round so far, and the marks the main map draws for it.
class FollowedAgent {
public:
    FollowedAgent(const RunPlayer& player, const ImpactInspector& inspector) : player_(player), inspector_(inspector) {}

    /// Round `round` of the run has ended: the agent's cell then, in place of the one of the
    /// round it repeats when played anew after a look back.
    void RoundEnded(int32_t round);
    /// The agent's cells at the ends of the rounds played so far, worked out anew by playing the
    /// run again unseen (it may have been pinned late in the run): from its start while that
    /// takes about a second at most, else from the timeline's last snapshot. None when
    /// `runShown` is false (a start configuration is shown) or no agent is pinned.
    void Trace(bool runShown);
    /// The run plays on after its first `rounds` rounds: the cells of later ones are dropped.
    void KeepRounds(int32_t rounds);
    /// Forgets the cells: the agents shown are others now.
    void Forget() { path_.clear(); }

    /// The path the main map draws: the agent's cell at the end of each round of the run up to
    /// the moment shown, from round 0 (in a long run of a large world, from a later round), then
    /// its cell now when it has moved since. Only its cell before a run; empty when no agent is
    /// followed.
    std::vector<CellPos> Path() const;
    /// The pinned cell's mark and the path, over `map`'s picture; only while the inspector is
    /// open.
    void DrawMarks(QPainter& painter, const PaintBox& map) const;

private:
    const RunPlayer& player_;
    const ImpactInspector& inspector_;
    /// The cell at the end of each round of the run so far from round from_ on: its start,
    /// unless the run was too long to play again when the agent was pinned.
    std::vector<CellPos> path_;
    int32_t from_ = 0;
};

}  // namespace vantiro
