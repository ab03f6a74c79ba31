/*
 * Copies a world, its impacts and its measures into newly made Python objects, so that later
 * rounds do not change results already handed out. The model's tables count from 1 and the arrays
 * from 0, so the loops over cells and agents shift the index by one. MeasuresArray first lists its
 * columns, then writes the rows as raw bytes; both passes must visit the same fields in the same
 * order.
 */
#include "python/result_arrays.h"

#include <cassert>
#include <cstring>
#include <limits>
#include <string>

namespace py = pybind11;

namespace vantiro::python {
py::array_t<uint8_t> GridArray(const WorldState& world) {
    py::array_t<uint8_t> grid({world.Rows(), world.Cols()});
    auto cells = grid.mutable_unchecked<2>();
    for (int32_t row = 1; row <= world.Rows(); ++row) {
        for (int32_t col = 1; col <= world.Cols(); ++col) {
            cells(row - 1, col - 1) = static_cast<uint8_t>(world.CellGrid[row][col].Group);
        }
    }
    return grid;
}

py::array_t<int32_t> AgentArray(const WorldState& world) {
    py::array_t<int32_t> agents({world.Agents(), 3});
    auto table = agents.mutable_unchecked<2>();
    for (int32_t a = 1; a <= world.Agents(); ++a) {
        const Agent& agent = world.AgentTable[static_cast<std::size_t>(a)];
        table(a - 1, 0) = agent.Row;
        table(a - 1, 1) = agent.Col;
        table(a - 1, 2) = agent.Group;
    }
    return agents;
}

py::array_t<int32_t> PositionArray(const WorldState& world) {
    py::array_t<int32_t> positions({world.Agents(), 2});
    auto table = positions.mutable_unchecked<2>();
    for (int32_t a = 1; a <= world.Agents(); ++a) {
        const Agent& agent = world.AgentTable[static_cast<std::size_t>(a)];
        // An agent in cell (1, 1) gives (0, 0) here, while AgentArray keeps (1, 1).
        table(a - 1, 0) = agent.Row - 1;
        table(a - 1, 1) = agent.Col - 1;
    }
    return positions;
}

py::array_t<uint8_t> GroupArray(const WorldState& world) {
    py::array_t<uint8_t> groups(world.Agents());
    auto table = groups.mutable_unchecked<1>();
    for (int32_t a = 1; a <= world.Agents(); ++a) {
        table(a - 1) = static_cast<uint8_t>(world.AgentTable[static_cast<std::size_t>(a)].Group);
    }
    return groups;
}

py::array_t<double> ImpactArray(const ImpactGrid& field) {
    py::array_t<double> impacts({field.Rows(), field.Cols()});
    auto cells = impacts.mutable_unchecked<2>();
    for (int32_t row = 1; row <= field.Rows(); ++row) {
        for (int32_t col = 1; col <= field.Cols(); ++col) cells(row - 1, col - 1) = field[row][col];
    }
    return impacts;
}

py::array MeasuresArray(std::span<const RoundMeasures> rows, uint8_t groupCount) {
    py::list fields;
    std::size_t count = 0;
    ForEachMeasureField(MeasureFields::All, [&](const MeasureField& field) {
        if (!field.In(groupCount)) return;
        fields.append(py::make_tuple(field.Name(), field.Column->Whole ? "<i8" : "<f8"));
        ++count;
    });
    static_assert(sizeof(int64_t) == sizeof(double));
    // With no rows this is an array of length 0 that still has its named columns.
    py::array table(py::dtype::from_args(fields), std::vector<py::ssize_t>{static_cast<py::ssize_t>(rows.size())});
    // The byte cursor below relies on records without padding: 10 fields of 8 bytes must make 80.
    assert(static_cast<std::size_t>(table.itemsize()) == count * sizeof(double));
    auto* bytes = static_cast<char*>(table.mutable_data());
    for (const RoundMeasures& round : rows) {
        ForEachMeasureField(MeasureFields::All, [&](const MeasureField& field) {
            // This must stay the same test as in the column pass, or values would land under the
            // wrong names.
            if (!field.In(groupCount)) return;
            const double value = field.Column->Value(round, field.Group);
            if (field.Column->Whole) {
                // Counts arrive as doubles too and need converting: the bits of 2.0 copied into an
                // int64 column would read as 4611686018427387904.
                const auto whole = static_cast<int64_t>(value);
                std::memcpy(bytes, &whole, sizeof whole);
            } else {
                std::memcpy(bytes, &value, sizeof value);
            }
            // The cursor is not reset between rounds; after a row's last field it stands at the
            // first field of the next.
            bytes += sizeof(double);
        });
    }
    return table;
}

py::dict MeasuresDict(const RoundMeasures& metrics) {
    py::dict named;
    ForEachMeasureField(MeasureFields::MeasuresOnly, [&](const MeasureField& field) {
        // A field that In refuses gets no key at all, rather than a zero.
        if (field.In(metrics.GroupCount)) named[py::str(field.Name())] = field.Column->Value(metrics, field.Group);
    });
    return named;
}

}  // namespace vantiro::python
