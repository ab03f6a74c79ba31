#pragma once

#include <memory>

#include <gtest/gtest.h>

#include "model/run_setup.h"
#include "model/world_state.h"

namespace vantiro::testing {

/// A world of rows x cols cells whose every cell holds `group`, with the matrix of `groupCount`
/// groups and room for one agent. It is not a valid start configuration (no agent table, no
/// empty cells), which the impact sum and the relocation choice do not need; tests carve out the
/// cells they care about.
inline std::unique_ptr<WorldState> FilledWorld(int32_t group, uint8_t groupCount = 2, bool discrimination = false,
                                               int32_t rows = 55, int32_t cols = 55) {
    auto world = std::make_unique<WorldState>(rows, cols, 1);
    for (int32_t row = 1; row <= rows; ++row) {
        for (int32_t col = 1; col <= cols; ++col) world->CellGrid[row][col] = {0, group};
    }
    world->GroupCount = groupCount;
    FillSocialDistance(*world, groupCount, discrimination);
    return world;
}

/// Puts agent 1 of `group` on `cell`, so ChooseDestination can be asked about it.
inline void PlaceMover(WorldState& world, CellPos cell, int32_t group) {
    world.AgentTable[1] = {cell.Row, cell.Col, group};
    world.At(cell) = {1, group};
}

/// Checks the world invariants: every agent stands on the cell that names it, and every
/// other cell is empty in both fields.
inline ::testing::AssertionResult WorldIsConsistent(const WorldState& world) {
    int occupied = 0;
    for (int32_t row = 1; row <= world.Rows(); ++row) {
        for (int32_t col = 1; col <= world.Cols(); ++col) {
            const Cell& cell = world.CellGrid[row][col];
            if ((cell.AgentNo == 0) != (cell.Group == 0)) {
                return ::testing::AssertionFailure() << "half-empty cell " << row << "," << col;
            }
            if (cell.AgentNo != 0) {
                ++occupied;
                const Agent& agent = world.AgentTable[cell.AgentNo];
                if (agent.Row != row || agent.Col != col || agent.Group != cell.Group) {
                    return ::testing::AssertionFailure() << "agent " << cell.AgentNo << " not on its cell";
                }
            }
        }
    }
    if (occupied != world.Agents()) return ::testing::AssertionFailure() << occupied << " occupied cells";
    for (int32_t a = 1; a <= world.Agents(); ++a) {
        const Agent& agent = world.AgentTable[a];
        if (agent.Group < 1 || agent.Group > world.GroupCount) {
            return ::testing::AssertionFailure() << "agent " << a << " in group " << agent.Group;
        }
        if (world.CellGrid[agent.Row][agent.Col].AgentNo != a) {
            return ::testing::AssertionFailure() << "agent " << a << " missing from its cell";
        }
    }
    return ::testing::AssertionSuccess();
}

}  // namespace vantiro::testing

namespace vantiro {
inline void PrintTo(CellPos p, std::ostream* os) { *os << "(" << p.Row << ", " << p.Col << ")"; }
}  // namespace vantiro
