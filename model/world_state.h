#pragma once

#include <array>
#include <cassert>
#include <cstdint>
#include <vector>

#include "model/world_settings.h"

namespace vantiro {

/// Rows and columns of SocialDistance: index 0 is the empty cell, 1..MaxGroups the groups.
inline constexpr int32_t MatrixSize = MaxGroups + 1;
/// Rounds of moves the stop rules look back on.
inline constexpr int32_t MoveHistoryLength = 5;

/// A grid position; Row is 1..Rows and Col 1..Cols of its world.
struct CellPos {
    int32_t Row = 0;
    int32_t Col = 0;
    friend bool operator==(CellPos, CellPos) = default;
};

struct Cell {
    int32_t AgentNo = 0;  ///< 1..Agents, 0 when empty
    int32_t Group = 0;    ///< 1..GroupCount, 0 when empty
    friend bool operator==(const Cell&, const Cell&) = default;
};

/// An entry of the agent table: the agent's cell and group.
struct Agent {
    int32_t Row = 0;
    int32_t Col = 0;
    int32_t Group = 0;
    friend bool operator==(const Agent&, const Agent&) = default;
};

/// An agent's cell and group in one word, a third of an Agent: the form in which a round's turns
/// read their agents, since a large world's tables of them outgrow the caches.
struct PackedAgent {
    uint32_t Row : 12;
    uint32_t Col : 12;
    uint32_t Group : 8;

    explicit PackedAgent(const Agent& a = {})
        : Row(static_cast<uint32_t>(a.Row) & 0xFFFu),
          Col(static_cast<uint32_t>(a.Col) & 0xFFFu),
          Group(static_cast<uint32_t>(a.Group) & 0xFFu) {
        assert(a.Row >= 0 && a.Row <= MaxSide && a.Col >= 0 && a.Col <= MaxSide && a.Group >= 0 && a.Group <= MaxGroups);
    }
    CellPos Cell() const { return {static_cast<int32_t>(Row), static_cast<int32_t>(Col)}; }
    uint8_t GroupNo() const { return static_cast<uint8_t>(Group); }
};
static_assert(MaxSide < (1 << 12) && MaxGroups < (1 << 8) && sizeof(PackedAgent) == 4);

/// A value per cell of a rows x cols grid, indexed [Row][Col] from 1 as the model's algorithms
/// are written; row 0 and column 0 are unused.
template <typename T>
class CellTable {
public:
    /// Makes room for rows x cols values, all T{}; allocates only when the size changes.
    void Resize(int32_t rows, int32_t cols) {
        if (rows == rows_ && cols == cols_) return;
        rows_ = rows;
        cols_ = cols;
        values_.assign(static_cast<std::size_t>(rows + 1) * static_cast<std::size_t>(cols + 1), T{});
    }
    int32_t Rows() const { return rows_; }
    int32_t Cols() const { return cols_; }

    T* operator[](int32_t row) { return values_.data() + static_cast<std::ptrdiff_t>(row) * (cols_ + 1); }
    const T* operator[](int32_t row) const { return values_.data() + static_cast<std::ptrdiff_t>(row) * (cols_ + 1); }

    friend bool operator==(const CellTable&, const CellTable&) = default;

private:
    int32_t rows_ = 0;
    int32_t cols_ = 0;
    std::vector<T> values_;
};

/// Everything the simulation keeps of one world. Tables are indexed from 1, as the model's
/// algorithms are written; index 0 of each table is unused unless stated. The grid and the agent
/// table are sized by Reshape; the rest is the same for every world.
struct WorldState {
    /// [Row][Col]. The grid is a torus; readers wrap with Wrap.
    CellTable<Cell> CellGrid;
    /// Agents 1..Agents.
    std::vector<Agent> AgentTable;
    /// Groups in force, 2..MaxGroups once set up; 0 before the first set-up.
    uint8_t GroupCount = 0;
    /// [own group][group on a cell], column 0 for an empty cell.
    std::array<std::array<double, MatrixSize>, MatrixSize> SocialDistance{};
    /// Agents per group at the latest recount, groups 1..MaxGroups.
    std::array<int32_t, MaxGroups + 1> GroupCounts{};
    /// Agents per group at the recount before the latest.
    std::array<int32_t, MaxGroups + 1> PrevGroupCounts{};
    /// Moves of the last five rounds, entry 1 the latest.
    std::array<int32_t, MoveHistoryLength + 1> MoveHistory{};

    WorldState() = default;
    WorldState(int32_t rows, int32_t cols, int32_t agents) { Reshape(rows, cols, agents); }

    /// Sizes the grid and the agent table for a world of rows x cols cells and `agents` agents,
    /// all empty when the size changes; what the tables hold stays when it does not, and the
    /// counts, the matrix and the move history stay either way.
    void Reshape(int32_t rows, int32_t cols, int32_t agents) {
        CellGrid.Resize(rows, cols);
        if (AgentTable.size() != static_cast<std::size_t>(agents) + 1) AgentTable.assign(static_cast<std::size_t>(agents) + 1, {});
    }
    /// Rows and columns of the grid, and the agents on it: the sizes of its tables.
    int32_t Rows() const { return CellGrid.Rows(); }
    int32_t Cols() const { return CellGrid.Cols(); }
    int32_t Agents() const { return AgentTable.empty() ? 0 : static_cast<int32_t>(AgentTable.size()) - 1; }
    int32_t CellCount() const { return Rows() * Cols(); }

    Cell& At(CellPos p) { return CellGrid[p.Row][p.Col]; }
    const Cell& At(CellPos p) const { return CellGrid[p.Row][p.Col]; }

    /// A position that stepped at most one side off the grid, brought back onto it.
    CellPos Wrap(int32_t row, int32_t col) const { return {WrapCoord(row, Rows()), WrapCoord(col, Cols())}; }

    /// Brings a coordinate that stepped at most one side off the edge back into 1..side.
    static constexpr int32_t WrapCoord(int32_t coord, int32_t side) {
        if (coord <= 0) return coord + side;
        if (coord > side) return coord - side;
        return coord;
    }
};

/// The m-th cell (m = 0..r-1) of side s (1..4) of the ring at Manhattan distance r round
/// `centre`, unwrapped. Walking r ascending, then s, then m visits every ring cell once, in the
/// order both the impact sum and the local search rely on.
constexpr CellPos RingOffset(CellPos centre, int32_t r, int32_t side, int32_t m) {
    switch (side) {
        case 1: return {centre.Row - r + m, centre.Col + m};
        case 2: return {centre.Row + m, centre.Col + r - m};
        case 3: return {centre.Row + r - m, centre.Col - m};
        default: return {centre.Row - m, centre.Col - r + m};
    }
}

/// Calls visit(cell, r) for every cell of rings 1..radius round `centre` of `world`, wrapped,
/// in ring order. The radius is at most (side - 1) / 2, so no ring meets itself.
template <typename Visit>
constexpr void ForEachRingCell(const WorldState& world, CellPos centre, int32_t radius, Visit&& visit) {
    assert(2 * radius < world.Rows() && 2 * radius < world.Cols());
    for (int32_t r = 1; r <= radius; ++r) {
        for (int32_t side = 1; side <= 4; ++side) {
            for (int32_t m = 0; m < r; ++m) {
                const CellPos cell = RingOffset(centre, r, side, m);
                visit(world.Wrap(cell.Row, cell.Col), r);
            }
        }
    }
}

}  // namespace vantiro
