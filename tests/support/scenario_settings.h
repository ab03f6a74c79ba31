#pragma once

#include <cstdint>

#include "model/run_settings.h"
#include "model/world_settings.h"

namespace vantiro::testing {

/// A search of `rings` rings, or of the whole grid for 0: the way tables of cases name a search.
inline constexpr SearchArea SearchOfRings(int32_t rings) { return rings == 0 ? GlobalSearch : SearchArea{rings}; }

/// A square world of `side` cells a side at density 0.8, the default shares and radius: the
/// large worlds the measurements of rounds and of the window are made on.
inline WorldSettings DenseSquareWorld(int32_t side) {
    WorldSettings world;
    world.Rows = world.Cols = side;
    world.Agents = static_cast<int32_t>(*AgentsOfDensity({8, 1}, int64_t{side} * side));
    return world;
}

}  // namespace vantiro::testing
