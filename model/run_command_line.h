#pragma once

#include <cstdint>
#include <string>

#include "model/run_settings.h"

namespace vantiro {

/// The vantiro-run command that carries out the run of `settings` with `seed` again: every run
/// option given, and the world's where they differ from the defaults (--size, --agents, --shares,
/// --radius, or --start with the map's file); each value as the command line takes it and quoted
/// for the shell where it needs to be ('d^2', 'd^1/2', 'd^1/4').
std::string ReproducingCommand(const RunSettings& settings, uint32_t seed);

}  // namespace vantiro
