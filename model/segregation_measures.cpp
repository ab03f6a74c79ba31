/*
 * Measures how far the groups on a grid live apart, reading no more than the group of each cell.
 * One pass looks at the neighbours of every agent; a second counts groups per block, and the block
 * counts are then weighed against the shares of the whole grid. Sums are gathered undivided and
 * scaled at the end, where a zero divisor gives 0 instead of a NaN.
 */
#include "model/segregation_measures.h"

#include <cmath>
#include <cstdlib>
#include <vector>

namespace vantiro {
namespace {

/// Group numbers the grid can hold, the empty cell's 0 aside.
constexpr int Groups = MaxGroups;

/// Blocks along a side: the last one holds the 1 to 4 rows or columns left where the side is
/// not a multiple of the block's.
int32_t BlocksAlong(int32_t side) { return (side + BlockSide - 1) / BlockSide; }

// Pools the neighbours of all agents before dividing, so it is no mean of per-agent ratios: one
// agent with 1 of 1 alike and another with 0 of 3 give 1/4, not 1/2.
double Similar(const WorldState& world) {
    int64_t same = 0;
    int64_t occupied = 0;
    for (int32_t row = 1; row <= world.Rows(); ++row) {
        for (int32_t col = 1; col <= world.Cols(); ++col) {
            const int32_t group = world.CellGrid[row][col].Group;
            if (group == 0) continue;
            for (int32_t dr = -1; dr <= 1; ++dr) {
                for (int32_t dc = -1; dc <= 1; ++dc) {
                    if (dr == 0 && dc == 0) continue;
                    const int32_t neighbour = world.At(world.Wrap(row + dr, col + dc)).Group;
                    occupied += neighbour != 0;
                    same += neighbour == group;
                }
            }
        }
    }
    return occupied == 0 ? 0.0 : static_cast<double>(same) / static_cast<double>(occupied);
}

/// The entropy of the group shares: minus the sum over groups of share * ln(share), with
/// 0 ln 0 = 0.
double Entropy(const std::array<int32_t, Groups + 1>& counts, int32_t total) {
    double entropy = 0.0;
    for (int m = 1; m <= Groups; ++m) {
        // A share of 0 would give 0 times minus infinity, a NaN that spreads through the sum.
        if (counts[m] == 0) continue;
        const double share = static_cast<double>(counts[m]) / total;
        entropy -= share * std::log(share);
    }
    return entropy;
}

}  // namespace

SegregationMeasures MeasureSegregation(const WorldState& world) {
    SegregationMeasures measures;
    measures.Similar = Similar(world);

    const int32_t blocksPerRow = BlocksAlong(world.Cols());
    const auto blockCount = static_cast<std::size_t>(BlocksAlong(world.Rows()) * blocksPerRow);
    // Both vectors start at zero, as their elements are value-initialised.
    std::vector<std::array<int32_t, Groups + 1>> inBlock(blockCount);  // x_mi
    std::vector<int32_t> blockTotal(blockCount);                       // t_i
    std::array<int32_t, Groups + 1> overall{};                         // X_m
    int32_t total = 0;                                                 // T
    for (int32_t row = 1; row <= world.Rows(); ++row) {
        for (int32_t col = 1; col <= world.Cols(); ++col) {
            const auto group = static_cast<uint8_t>(world.CellGrid[row][col].Group);
            if (group == 0 || group > Groups) continue;
            // Rows and columns count from 1, blocks from 0. With 12 columns there are 3 blocks per
            // row, so row 6, column 11 falls in block 1 * 3 + 2 = 5.
            const auto block = static_cast<std::size_t>(((row - 1) / BlockSide) * blocksPerRow + (col - 1) / BlockSide);
            ++inBlock[block][group];
            ++blockTotal[block];
            ++overall[group];
            ++total;
        }
    }
    if (total == 0) return measures;

    double interaction = 0.0;  // I
    for (int m = 1; m <= Groups; ++m) {
        const double share = static_cast<double>(overall[m]) / total;
        interaction += share * (1.0 - share);
    }
    const double entropy = Entropy(overall, total);

    double dissimilarity = 0.0;
    double information = 0.0;
    for (std::size_t i = 0; i < blockCount; ++i) {
        const int32_t t = blockTotal[i];
        // A block without agents has no shares: dividing by its total would give NaN.
        if (t == 0) continue;
        for (int m = 1; m <= Groups; ++m) {
            const double share = static_cast<double>(overall[m]) / total;
            const double blockShare = static_cast<double>(inBlock[i][m]) / t;
            dissimilarity += t * std::fabs(blockShare - share);
        }
        // A block more mixed than the whole grid adds a negative term: at 90/10 overall the
        // entropy is 0.325, in a 50/50 block 0.693.
        information += t * (entropy - Entropy(inBlock[i], t));
        for (int g = 1; g <= MaxGroups; ++g) {
            if (overall[g] == 0) continue;
            measures.Isolation[g] += (static_cast<double>(inBlock[i][g]) / overall[g]) *
                                     (static_cast<double>(inBlock[i][g]) / t);
        }
    }
    // With a single group present its share is exactly 1, so interaction and entropy are exactly 0
    // and the comparisons with 0.0 hold.
    measures.Dissimilarity = interaction == 0.0 ? 0.0 : dissimilarity / (2.0 * total * interaction);
    measures.Information = entropy == 0.0 ? 0.0 : information / (total * entropy);
    return measures;
}

}  // namespace vantiro
