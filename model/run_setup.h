#pragma once

#include "model/random_source.h"
#include "model/run_settings.h"
#include "model/world_state.h"

namespace vantiro {

/// Builds a fresh start configuration: reseeds, sizes and clears the grid, places and groups the
/// agents (drawn by the world's shares, or taken from its start map without a draw), fills the
/// social-distance matrix and clears the move history. Reads the group count, the
/// discrimination and the world of the settings; leaves the group counts alone.
void DefaultValues(const RunSettings& settings, WorldState& world, RandomSource& random);

/// Writes the block [0..N][0..N] of SocialDistance for N groups; entries outside it are kept.
void FillSocialDistance(WorldState& world, uint8_t groupCount, bool minorityDiscrimination);

}  // namespace vantiro
