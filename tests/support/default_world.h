#pragma once

#include <cstdint>

namespace vantiro {

/// The default world that many tests are written for: 55 x 55 cells, 2,500 agents.
inline constexpr int32_t GridSize = 55;
inline constexpr int32_t AgentCount = 2500;

}  // namespace vantiro
