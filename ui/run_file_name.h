#pragma once

#include <cstdint>
#include <string>

#include "model/run_settings.h"

namespace vantiro {

/// The name, without extension, that a save proposes for what shows the run of `settings` and
/// `seed` after `rounds` rounds: seed, groups, search and rounds (vantiro-seed12345-g3-global-r20,
/// or -s9 for a search of nine rings), and the world's size and agents when it is not the
/// default one (-110x110-a6050), so that files of different runs do not take each other's names.
std::string RunFileStem(const RunSettings& settings, uint32_t seed, int32_t rounds);

}  // namespace vantiro
