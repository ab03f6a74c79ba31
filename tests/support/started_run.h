#pragma once

#include <cstdint>

#include "model/random_source.h"
#include "model/run_display.h"
#include "model/run_driver.h"
#include "model/run_settings.h"
#include "model/world_state.h"

namespace vantiro::testing {

/// A run of `settings` from `seed` with a world and a generator of its own and no display,
/// started: its prepared start made, ready to be played turn by turn or round by round.
struct StartedRun {
    StartedRun(const RunSettings& settings, uint32_t seed) : random(seed), run(settings, world, random, display) {
        run.Start();
    }
    WorldState world;
    MersenneSource random;
    RunDisplay display;
    RunDriver run;
};

}  // namespace vantiro::testing
