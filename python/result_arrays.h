#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include "model/impact_field.h"
#include "model/round_measures.h"
#include "model/segregation_measures.h"
#include "model/world_state.h"

namespace vantiro::python {

/// The grid as --grid-out writes it: [row - 1, col - 1] the group of the cell, 0 when empty.
pybind11::array_t<uint8_t> GridArray(const WorldState& world);

/// [a - 1] the row, column and group of agent a, rows and columns counted from 1.
pybind11::array_t<int32_t> AgentArray(const WorldState& world);

/// [a - 1] the row and column of agent a counted from 0, so that they index GridArray.
pybind11::array_t<int32_t> PositionArray(const WorldState& world);

/// [a - 1] the group of agent a.
pybind11::array_t<uint8_t> GroupArray(const WorldState& world);

/// [row - 1, col - 1] the impact at the cell, the model's exact double.
pybind11::array_t<double> ImpactArray(const ImpactGrid& field);

/// The --metrics rows as a structured array with the CSV's column names, the columns of the
/// run's `groupCount` groups alone: "round", "moves" and the counts int64, the measures
/// float64, the very doubles the CSV writes with %.17g, so they read back bit for bit.
pybind11::array MeasuresArray(std::span<const RoundMeasures> rows, uint8_t groupCount);

/// The measures of `metrics` under their column names, "similar" to "isolation_<groups>".
pybind11::dict MeasuresDict(const RoundMeasures& metrics);

}  // namespace vantiro::python
