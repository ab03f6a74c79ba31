#include "result_arrays.h"

#include <cassert>
#include <charconv>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

namespace py = pybind11;

namespace vantiro::python {
namespace {

/// The fields of one CSV line, empty ones included.
std::vector<std::string_view> Fields(std::string_view line) {
    std::vector<std::string_view> fields;
    for (std::size_t start = 0;;) {
        const std::size_t comma = line.find(',', start);
        fields.push_back(line.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
        if (comma == std::string_view::npos) return fields;
        start = comma + 1;
    }
}

/// A field as a double: NaN when empty, and otherwise the value its %.17g text names exactly.
double RealOf(std::string_view field) {
    if (field.empty()) return std::numeric_limits<double>::quiet_NaN();
    double value = 0.0;
    [[maybe_unused]] const auto result = std::from_chars(field.data(), field.data() + field.size(), value);
    assert(result.ec == std::errc() && result.ptr == field.data() + field.size());
    return value;
}

int64_t IntegerOf(std::string_view field) {
    int64_t value = 0;
    [[maybe_unused]] const auto result = std::from_chars(field.data(), field.data() + field.size(), value);
    assert(result.ec == std::errc() && result.ptr == field.data() + field.size());
    return value;
}

/// Counts that every round has, whatever its groups: the only columns that are never empty.
bool IsIntegerColumn(std::string_view column) { return column == "round" || column == "moves"; }

}  // namespace

py::array_t<uint8_t> GridArray(const WorldState& world) {
    py::array_t<uint8_t> grid({GridSize, GridSize});
    auto cells = grid.mutable_unchecked<2>();
    for (int32_t row = 1; row <= GridSize; ++row) {
        for (int32_t col = 1; col <= GridSize; ++col) {
            cells(row - 1, col - 1) = static_cast<uint8_t>(world.CellGrid[row][col].Group);
        }
    }
    return grid;
}

py::array_t<int32_t> AgentArray(const WorldState& world) {
    py::array_t<int32_t> agents({AgentCount, 3});
    auto table = agents.mutable_unchecked<2>();
    for (int32_t a = 1; a <= AgentCount; ++a) {
        const Agent& agent = world.AgentTable[a];
        table(a - 1, 0) = agent.Row;
        table(a - 1, 1) = agent.Col;
        table(a - 1, 2) = agent.Group;
    }
    return agents;
}

py::array_t<double> ImpactArray(const ImpactGrid& field) {
    py::array_t<double> impacts({GridSize, GridSize});
    auto cells = impacts.mutable_unchecked<2>();
    for (int32_t row = 1; row <= GridSize; ++row) {
        for (int32_t col = 1; col <= GridSize; ++col) cells(row - 1, col - 1) = field[row][col];
    }
    return impacts;
}

py::array MetricsArray(const std::vector<RoundMetrics>& rows) {
    const std::vector<std::string_view> columns = Fields(MetricsHeader);
    py::list fields;
    for (std::string_view column : columns) {
        fields.append(py::make_tuple(py::str(column.data(), column.size()), IsIntegerColumn(column) ? "<i8" : "<f8"));
    }
    static_assert(sizeof(int64_t) == sizeof(double));
    py::array table(py::dtype::from_args(fields), std::vector<py::ssize_t>{static_cast<py::ssize_t>(rows.size())});
    assert(static_cast<std::size_t>(table.itemsize()) == columns.size() * sizeof(double));
    auto* bytes = static_cast<char*>(table.mutable_data());
    for (const RoundMetrics& round : rows) {
        const std::string row = MetricsRow(round);
        const std::vector<std::string_view> values = Fields(row);
        assert(values.size() == columns.size());
        for (std::size_t i = 0; i < columns.size(); ++i, bytes += sizeof(double)) {
            if (IsIntegerColumn(columns[i])) {
                const int64_t value = IntegerOf(values[i]);
                std::memcpy(bytes, &value, sizeof value);
            } else {
                const double value = RealOf(values[i]);
                std::memcpy(bytes, &value, sizeof value);
            }
        }
    }
    return table;
}

py::dict MeasuresDict(const SegregationMeasures& measures, uint8_t groupCount) {
    const std::vector<std::string_view> columns = Fields(MetricsHeader);
    const std::string text = MeasuresColumns(measures, groupCount);
    const std::vector<std::string_view> values = Fields(text);
    // The measures are the header's last columns.
    const std::size_t first = columns.size() - values.size();
    assert(columns[first] == "similar");
    py::dict named;
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (values[i].empty()) continue;  // a group the run does not have
        named[py::str(columns[first + i].data(), columns[first + i].size())] = RealOf(values[i]);
    }
    return named;
}

}  // namespace vantiro::python
