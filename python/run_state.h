#pragma once

#include <string>
#include <vector>

#include <pybind11/pybind11.h>

#include "model/round_measures.h"
#include "model/run_snapshot.h"
#include "python/setting_arguments.h"
#include "python/simulation.h"

namespace vantiro::python {

/// The form of the state that this module writes; a state of another form is refused.
inline constexpr int RunStateFormat = 1;

/// Everything a pickle or a copy of a run keeps, as a dict of plain values: the form, the
/// settings with the seed (as sim.settings gives them), the log lines and metrics rows so far,
/// and the snapshot of the run with its generator. Taken up by a run of ReadRunState's
/// arguments, the run plays on exactly as the run it was taken from would have, without
/// playing its past again.
pybind11::dict RunStateOf(const Simulation& run);

/// A state that RunStateOf made, read back and checked whole: the run to set up, and what it
/// then takes up (Simulation::TakeUp).
struct LoadedRunState {
    RunArguments Arguments;
    RunSnapshot Snapshot;
    std::vector<std::string> Log;
    std::vector<RoundMeasures> Metrics;
};

/// Reads `state`, checking every field before anything is made of it. A state of another form,
/// or one that is damaged (a field missing, of another type or size, out of range, or one that
/// does not agree with the others or the settings, as no run of them could be), raises
/// ValueError naming the form or the field.
LoadedRunState ReadRunState(pybind11::handle state);

/// Raises ValueError naming the seed when `start`, a run just set up from `loaded`'s seed and
/// settings, is not the start of the run that `loaded` holds: before the first turn its world
/// is not the state's, after it its metrics row of round 0 is not the state's. Called with the
/// run that will take the state up, so that the check costs no set-up of its own.
void CheckStart(const Simulation& start, const LoadedRunState& loaded);

}  // namespace vantiro::python
