#pragma once

#include <array>
#include <cstdint>

namespace vantiro {

inline constexpr int32_t GridSize = 55;
inline constexpr int32_t CellCount = GridSize * GridSize;
inline constexpr int32_t AgentCount = 2500;
inline constexpr int32_t EmptyCellCount = CellCount - AgentCount;
/// Rows and columns of SocialDistance: index 0 is the empty cell, 1..10 the groups.
inline constexpr int32_t MatrixSize = 11;
/// Entries of GroupCounts and PrevGroupCounts, indexed 1..CountedGroups.
inline constexpr int32_t CountedGroups = 100;
inline constexpr int32_t MoveHistoryLength = 5;

/// A grid position; Row and Col are 1..GridSize.
struct CellPos {
    int32_t Row = 0;
    int32_t Col = 0;
    friend bool operator==(CellPos, CellPos) = default;
};

struct Cell {
    int32_t AgentNo = 0;  ///< 1..AgentCount, 0 when empty
    int32_t Group = 0;    ///< 1..GroupCount, 0 when empty
    friend bool operator==(const Cell&, const Cell&) = default;
};

struct Agent {
    int32_t Row = 0;
    int32_t Col = 0;
    int32_t Group = 0;
};

/// Everything the simulation keeps for the life of the program. Tables are indexed from 1,
/// as the model's algorithms are written; index 0 of each table is unused unless stated.
struct WorldState {
    /// [Row][Col], both 1..GridSize. The grid is a torus; readers wrap with WrapCoord.
    std::array<std::array<Cell, GridSize + 1>, GridSize + 1> CellGrid{};
    /// Agents 1..AgentCount.
    std::array<Agent, AgentCount + 1> AgentTable{};
    /// Groups in force, 2..4 once set up; 0 before the first set-up.
    uint8_t GroupCount = 0;
    /// [own group][group on a cell], column 0 for an empty cell.
    std::array<std::array<double, MatrixSize>, MatrixSize> SocialDistance{};
    /// Agents per group at the latest recount, groups 1..CountedGroups.
    std::array<int32_t, CountedGroups + 1> GroupCounts{};
    /// Agents per group at the recount before the latest.
    std::array<int32_t, CountedGroups + 1> PrevGroupCounts{};
    /// Moves of the last five rounds, entry 1 the latest.
    std::array<int32_t, MoveHistoryLength + 1> MoveHistory{};

    Cell& At(CellPos p) { return CellGrid[p.Row][p.Col]; }
    const Cell& At(CellPos p) const { return CellGrid[p.Row][p.Col]; }
};

/// Brings a coordinate that stepped at most one grid side off the edge back into 1..GridSize.
constexpr int32_t WrapCoord(int32_t coord) {
    if (coord <= 0) return coord + GridSize;
    if (coord > GridSize) return coord - GridSize;
    return coord;
}

/// The m-th cell (m = 0..r-1) of side s (1..4) of the ring at Manhattan distance r round
/// `centre`, wrapped. Walking r ascending, then s, then m visits every ring cell once, in the
/// order both the impact sum and the local search rely on.
constexpr CellPos RingCell(CellPos centre, int32_t r, int32_t side, int32_t m) {
    int32_t row = 0;
    int32_t col = 0;
    switch (side) {
        case 1: row = centre.Row - r + m; col = centre.Col + m; break;
        case 2: row = centre.Row + m; col = centre.Col + r - m; break;
        case 3: row = centre.Row + r - m; col = centre.Col - m; break;
        default: row = centre.Row - m; col = centre.Col - r + m; break;
    }
    return {WrapCoord(row), WrapCoord(col)};
}

/// Calls visit(cell, r) for every cell of rings 1..radius round `centre`, in ring order.
template <typename Visit>
constexpr void ForEachRingCell(CellPos centre, int32_t radius, Visit&& visit) {
    for (int32_t r = 1; r <= radius; ++r) {
        for (int32_t side = 1; side <= 4; ++side) {
            for (int32_t m = 0; m < r; ++m) visit(RingCell(centre, r, side, m), r);
        }
    }
}

}  // namespace vantiro
