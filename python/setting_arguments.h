#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <pybind11/pybind11.h>

#include "model/run_settings.h"
#include "model/setting_key.h"
#include "model/world_request.h"

namespace vantiro::python {

/// What the arguments of Simulation() and run() ask for.
struct RunArguments {
    RunSettings Settings;
    /// The run's seed, taken from the clock when the arguments leave it out.
    uint32_t Seed = 0;
};

/// One keyword of Simulation() and run(), as help() shows it: its name, the values it takes, its
/// default as a Python literal (which the package's signatures read), and what it means.
struct SettingKeyword {
    std::string Name;
    std::string Values;
    std::string Default;
    std::string Meaning;
};

/// How a message names the setting `key`: by its keyword ("size"), as SettingWording words it.
std::string KeywordOf(SettingKey key);

/// The keywords in the order help() lists them: the table's settings (model/setting_table.h) but
/// the size, which a run takes as rows and cols, with the seed before the world's.
const std::vector<SettingKeyword>& SettingKeywords();

/// Reads the settings given as keywords. A value of the wrong type raises TypeError, a value
/// outside the choices ValueError, each naming the keyword and the values it takes; an unknown
/// keyword raises TypeError naming the known ones.
RunArguments ReadRunArguments(const pybind11::kwargs& settings);

/// The value of the keyword of `key` read as ReadRunArguments reads it, over `settings` and
/// `world`: what a sweep's list holds, item by item. Raises as ReadRunArguments does, its
/// messages naming the value `named` (the keyword when empty).
void ReadSettingValue(SettingKey key, pybind11::handle value, RunSettings& settings, WorldRequest& world,
                      std::string_view named = {});

/// Every setting of a run by its keyword, in the form that reads back as the same run: ints
/// for numbers, a bool for the discrimination, the command line's words for the rest; the
/// world's size, agents and shares None where a start map fixes them, and the density always
/// None (the agents tell it).
pybind11::dict SettingsDict(const RunSettings& settings, uint32_t seed);

/// The values each keyword takes on its own, in that form: a tuple of the choices, or a range.
/// The density, the shares and the start map, which are no such list, are left out.
pybind11::dict SettingValues();

/// The table of settings as the package reads it: for each setting, in its order, its name,
/// choices (the labels), whether it is the world's, whether a sweep lists it, and whether
/// a sweep's table holds it as a whole number.
pybind11::tuple SettingRows();

/// The group number that `group` gives for a run of `groupCount` groups; raises TypeError or
/// ValueError as ReadRunArguments does.
uint8_t ReadGroup(pybind11::handle group, uint8_t groupCount);

}  // namespace vantiro::python
