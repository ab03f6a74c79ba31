#pragma once

#include <pybind11/pybind11.h>

#include "simulation.h"

namespace vantiro::python {

/// The form of the state that this module writes; a state of another form is refused.
inline constexpr int RunStateFormat = 1;

/// Everything a pickle or a copy of a run keeps, as a dict of plain values: the form, the
/// settings with the seed (as sim.settings gives them), the log lines and metrics rows so far,
/// and the snapshot of the run with its generator. Taken up by RestoreRunState, the run plays on
/// exactly as the run it was taken from would have, without playing its past again.
pybind11::dict RunStateOf(const Simulation& run);

/// Raises ValueError, saying which form it is, unless `state` is of the form this module writes.
void CheckRunStateFormat(const pybind11::dict& state);

/// Takes `run`, set up with the settings of `state`, on to the rest of `state`. A state of
/// another form, or one that is no run of its settings, raises ValueError saying so.
void RestoreRunState(const pybind11::dict& state, Simulation& run);

}  // namespace vantiro::python
