#pragma once

#include <array>

#include "model/world_state.h"

namespace vantiro {

/// Side of the square blocks that dissimilarity, information and isolation compare; they start
/// at row 1, column 1.
inline constexpr int32_t BlockSide = 5;

/// How segregated a configuration is. T is the number of agents on the grid; the grid is cut
/// into 5 x 5 blocks (the last along a side holds what is left), and blocks without agents are
/// left out.
struct SegregationMeasures {
    /// Share of occupied neighbours (the 8 round each agent, wrapping) that are of the agent's
    /// own group; 0 when no agent has an occupied neighbour.
    double Similar = 0.0;
    /// Index of dissimilarity across the groups: sum_i sum_m t_i |pi_im - pi_m| / (2 T I),
    /// I = sum_m pi_m (1 - pi_m); 0 when I is 0.
    double Dissimilarity = 0.0;
    /// Theil's information index: sum_i t_i (E - E_i) / (T E), E the entropy of the group
    /// shares; 0 when E is 0.
    double Information = 0.0;
    /// [g], g = 1..MaxGroups: sum_i (x_gi / X_g) (x_gi / t_i); 0 when group g is absent.
    std::array<double, MaxGroups + 1> Isolation{};
};

/// The measures of the configuration on the grid (only the cells' groups are read).
SegregationMeasures MeasureSegregation(const WorldState& world);

}  // namespace vantiro
