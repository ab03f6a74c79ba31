#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <pybind11/pybind11.h>

#include "run_settings.h"

namespace vantiro::python {

/// What the arguments of Simulation() and run() ask for.
struct RunArguments {
    RunSettings Settings;
    /// The run's seed, taken from the clock when the arguments leave it out.
    uint32_t Seed = 0;
};

/// One keyword of Simulation() and run(), as help() shows it: its name, the values it takes and
/// its default, written as Python values, and what it means.
struct SettingKeyword {
    std::string Name;
    std::string Values;
    std::string Default;
    std::string Meaning;
};

/// The keywords in their positional order, made from the settings' tables and RunSettings{}.
const std::vector<SettingKeyword>& SettingKeywords();

/// Reads the arguments of `function` (positional ones too unless `keywordsOnly`). A value of
/// the wrong type raises TypeError, a value outside the choices ValueError, each naming the
/// keyword and the values it takes; an unknown keyword raises TypeError naming the known ones.
RunArguments ReadRunArguments(const char* function, const pybind11::args& args, const pybind11::kwargs& kwargs,
                              bool keywordsOnly);

/// The group number that `group` gives for a run of `groupCount` groups; raises TypeError or
/// ValueError as ReadRunArguments does.
uint8_t ReadGroup(pybind11::handle group, uint8_t groupCount);

}  // namespace vantiro::python
