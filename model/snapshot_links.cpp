/*
 * Rebuilds a live world from a snapshot: the stored fields are copied back, and the grid is
 * derived from the agents.
 */
#include "model/snapshot_links.h"

namespace vantiro {

void RestoreWorld(const RunSnapshot& s, WorldState& world) {
    // Comes first because FromSnapshot asserts that the agent table already has the snapshot's
    // length.
    world.Reshape(s.Rows, s.Cols, static_cast<int32_t>(s.Agents.size()));
    LinkWorldFields(world, s, FromSnapshot{});
    // The grid follows from the agents.
    for (int32_t row = 1; row <= world.Rows(); ++row) {
        for (int32_t col = 1; col <= world.Cols(); ++col) world.CellGrid[row][col] = {};
    }
    for (int32_t a = 1; a <= world.Agents(); ++a) {
        const Agent& agent = world.AgentTable[static_cast<std::size_t>(a)];
        world.CellGrid[agent.Row][agent.Col] = {a, agent.Group};
    }
}

}  // namespace vantiro
