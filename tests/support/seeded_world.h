#pragma once

#include <cstdint>
#include <memory>

#include "model/random_source.h"
#include "model/run_settings.h"
#include "model/run_setup.h"
#include "model/world_state.h"

namespace vantiro::testing {

/// The start configuration that a run with `settings` and `seed` begins from.
inline std::unique_ptr<WorldState> SeededStartWorld(const RunSettings& settings, uint32_t seed) {
    auto world = std::make_unique<WorldState>();
    MersenneSource random(seed);
    DefaultValues(settings, *world, random);
    return world;
}

}  // namespace vantiro::testing
