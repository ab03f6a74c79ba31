#pragma once

#include <pybind11/pybind11.h>

namespace vantiro::python {

/// Adds _vantiro.sweep, the compiled half of vantiro.sweep: it reads the sweep's lists as
/// Simulation() reads one value of each, and carries the sweep out in a folder exactly as
/// vantiro-sweep does, with the same code.
void AddSweep(pybind11::module_& module);

}  // namespace vantiro::python
