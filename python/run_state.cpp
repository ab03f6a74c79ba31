#include "python/run_state.h"

#include <array>
#include <cstring>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include <pybind11/stl.h>

namespace py = pybind11;

namespace vantiro::python {
namespace {

using F = SnapshotField;

// The state is written and read by the names of the fields (SnapshotFieldName): a snapshot's
// in its dict "run", the log's and the metrics' in the state itself.

// Tables go as the bytes of their values, which a state of this form holds on machines of
// this byte order: a pickle made on one is taken up on another of the same kind.
template <typename T>
py::bytes BytesOf(const T* values, std::size_t count) {
    return py::bytes(reinterpret_cast<const char*>(values), count * sizeof(T));
}

[[noreturn]] void Damaged(const std::string& what) {
    throw py::value_error("the run's state is damaged: " + what + "; take it from where it was made again");
}

/// A value as a message shows it: its repr, cut short when long.
std::string Shown(py::handle value) {
    std::string text = py::repr(value);
    constexpr std::size_t Longest = 40;
    if (text.size() > Longest) text = text.substr(0, Longest - 3) + "...";
    return text;
}

py::handle Field(const py::dict& dict, const char* key) {
    // A str key alone: a damaged key of another type must not compare equal by accident.
    const py::str name(key);
    PyObject* value = PyDict_GetItemWithError(dict.ptr(), name.ptr());
    if (value == nullptr) {
        if (PyErr_Occurred()) PyErr_Clear();
        Damaged(std::string("it lacks '") + key + "'");
    }
    return value;
}

/// An int (no bool, though Python counts one as an int) that T holds.
template <typename T>
T WholeOf(py::handle value, const std::string& name) {
    if (!PyLong_Check(value.ptr()) || PyBool_Check(value.ptr())) {
        Damaged(name + " is " + Shown(value) + ", of type " + Py_TYPE(value.ptr())->tp_name + ", not an int");
    }
    int overflow = 0;
    const long long number = PyLong_AsLongLongAndOverflow(value.ptr(), &overflow);
    if (number == -1 && PyErr_Occurred()) PyErr_Clear();
    if (overflow != 0 || number < std::numeric_limits<T>::min() || number > std::numeric_limits<T>::max()) {
        Damaged(name + " is " + Shown(value) + ", beyond what it holds");
    }
    return static_cast<T>(number);
}

template <typename T>
T WholeOf(const py::dict& dict, const char* key) {
    return WholeOf<T>(Field(dict, key), key);
}

bool FlagOf(const py::dict& dict, const char* key) {
    const py::handle value = Field(dict, key);
    if (!PyBool_Check(value.ptr())) Damaged(std::string(key) + " is " + Shown(value) + ", not a bool");
    return value.ptr() == Py_True;
}

double RealOf(py::handle value, const std::string& name) {
    if (!PyFloat_Check(value.ptr())) Damaged(name + " is " + Shown(value) + ", not a float");
    return PyFloat_AS_DOUBLE(value.ptr());
}

/// The values of a table kept as bytes.
template <typename T>
std::vector<T> ValuesOf(py::handle value, const std::string& name) {
    if (!PyBytes_Check(value.ptr())) Damaged(name + " is of type " + Py_TYPE(value.ptr())->tp_name + ", not bytes");
    const auto size = static_cast<std::size_t>(PyBytes_GET_SIZE(value.ptr()));
    if (size % sizeof(T) != 0) Damaged(name + " is cut short");
    std::vector<T> values(size / sizeof(T));
    if (size != 0) std::memcpy(values.data(), PyBytes_AS_STRING(value.ptr()), size);
    return values;
}

template <typename T, std::size_t N>
void FillFrom(py::handle value, const std::string& name, std::array<T, N>& into) {
    const std::vector<T> values = ValuesOf<T>(value, name);
    if (values.size() != N) Damaged(name + " has " + std::to_string(values.size()) + " values, not " + std::to_string(N));
    std::copy(values.begin(), values.end(), into.begin());
}

template <typename T, std::size_t N>
void FillFrom(const py::dict& dict, const char* key, std::array<T, N>& into) {
    FillFrom(Field(dict, key), key, into);
}

// A snapshot's field as the state keeps it: a number or a flag as itself, a cell as a
// (row, col) tuple, a table as the bytes of its values.
py::object StateValue(int32_t number) { return py::int_(number); }
py::object StateValue(uint8_t number) { return py::int_(int{number}); }
py::object StateValue(bool flag) { return py::bool_(flag); }
py::object StateValue(CellPos cell) { return py::make_tuple(cell.Row, cell.Col); }
template <typename T>
py::object StateValue(const std::vector<T>& values) {
    return BytesOf(values.data(), values.size());
}
template <typename T, std::size_t N>
py::object StateValue(const std::array<T, N>& values) {
    return BytesOf(values.data(), values.size());
}
template <std::size_t N>
py::object StateValue(const std::array<std::array<double, N>, N>& matrix) {
    return BytesOf(matrix.data()->data(), N * N);
}

void ReadValue(const py::dict& run, const char* key, int32_t& number) { number = WholeOf<int32_t>(run, key); }
void ReadValue(const py::dict& run, const char* key, uint8_t& number) { number = WholeOf<uint8_t>(run, key); }
void ReadValue(const py::dict& run, const char* key, bool& flag) { flag = FlagOf(run, key); }
void ReadValue(const py::dict& run, const char* key, CellPos& cell) {
    const py::handle value = Field(run, key);
    if (!PyTuple_Check(value.ptr()) || PyTuple_GET_SIZE(value.ptr()) != 2) {
        Damaged(std::string(key) + " is " + Shown(value) + ", not a (row, col) tuple");
    }
    cell = {WholeOf<int32_t>(PyTuple_GET_ITEM(value.ptr(), 0), key), WholeOf<int32_t>(PyTuple_GET_ITEM(value.ptr(), 1), key)};
}
template <typename T>
void ReadValue(const py::dict& run, const char* key, std::vector<T>& values) {
    values = ValuesOf<T>(Field(run, key), key);
}
template <typename T, std::size_t N>
void ReadValue(const py::dict& run, const char* key, std::array<T, N>& values) {
    FillFrom(run, key, values);
}
template <std::size_t N>
void ReadValue(const py::dict& run, const char* key, std::array<std::array<double, N>, N>& matrix) {
    std::array<double, N * N> values{};
    FillFrom(run, key, values);
    std::memcpy(matrix.data(), values.data(), sizeof values);
}

py::dict SnapshotDict(const RunSnapshot& s) {
    py::dict run;
    VisitSnapshotFields(s, [&run](SnapshotField, const char* key, const auto& value) { run[key] = StateValue(value); });
    return run;
}

RunSnapshot ReadSnapshot(const py::dict& run) {
    RunSnapshot s;
    VisitSnapshotFields(s, [&run](SnapshotField, const char* key, auto& value) { ReadValue(run, key, value); });
    return s;
}

py::tuple MeasuresRowOf(const RoundMeasures& m) {
    return py::make_tuple(m.Round, m.Moves, int{m.GroupCount}, BytesOf(m.Counts.data(), m.Counts.size()),
                          m.Measures.Similar, m.Measures.Dissimilarity, m.Measures.Information,
                          BytesOf(m.Measures.Isolation.data(), m.Measures.Isolation.size()));
}

RoundMeasures ReadMeasuresRow(py::handle row, std::size_t index) {
    const std::string name = "metrics row " + std::to_string(index);
    if (!PyTuple_Check(row.ptr()) || PyTuple_GET_SIZE(row.ptr()) != 8) Damaged(name + " is no tuple of 8 fields");
    const auto field = [&row](Py_ssize_t i) { return py::handle(PyTuple_GET_ITEM(row.ptr(), i)); };
    RoundMeasures m;
    m.Round = WholeOf<int32_t>(field(0), name);
    m.Moves = WholeOf<int32_t>(field(1), name);
    m.GroupCount = WholeOf<uint8_t>(field(2), name);
    FillFrom(field(3), name, m.Counts);
    m.Measures.Similar = RealOf(field(4), name);
    m.Measures.Dissimilarity = RealOf(field(5), name);
    m.Measures.Information = RealOf(field(6), name);
    FillFrom(field(7), name, m.Measures.Isolation);
    return m;
}

std::vector<RoundMeasures> ReadMetrics(const py::dict& state) {
    const py::handle rows = Field(state, SnapshotFieldName(F::Metrics));
    if (!PyList_Check(rows.ptr())) Damaged(std::string(SnapshotFieldName(F::Metrics)) + " is no list");
    std::vector<RoundMeasures> metrics;
    // Read by index, whatever the rows are: the list is the state's, and nothing else holds it.
    for (Py_ssize_t i = 0; i < PyList_GET_SIZE(rows.ptr()); ++i) {
        metrics.push_back(ReadMeasuresRow(PyList_GET_ITEM(rows.ptr(), i), static_cast<std::size_t>(i)));
    }
    return metrics;
}

std::vector<std::string> ReadLog(const py::dict& state) {
    const py::handle lines = Field(state, SnapshotFieldName(F::Log));
    if (!PyList_Check(lines.ptr())) Damaged(std::string(SnapshotFieldName(F::Log)) + " is no list");
    std::vector<std::string> log;
    for (Py_ssize_t i = 0; i < PyList_GET_SIZE(lines.ptr()); ++i) {
        PyObject* line = PyList_GET_ITEM(lines.ptr(), i);
        Py_ssize_t size = 0;
        const char* text = PyUnicode_Check(line) ? PyUnicode_AsUTF8AndSize(line, &size) : nullptr;
        if (text == nullptr) {
            if (PyErr_Occurred()) PyErr_Clear();
            Damaged("log line " + std::to_string(i + 1) + " is no str of the log");
        }
        log.emplace_back(text, static_cast<std::size_t>(size));
    }
    return log;
}

void CheckFormat(const py::dict& state) {
    PyObject* format = PyDict_GetItemString(state.ptr(), "format");
    const py::object shown = format ? py::reinterpret_borrow<py::object>(format) : py::none();
    int overflow = 0;
    if (format == nullptr || !PyLong_Check(format) || PyBool_Check(format) ||
        PyLong_AsLongLongAndOverflow(format, &overflow) != RunStateFormat || overflow != 0) {
        if (PyErr_Occurred()) PyErr_Clear();
        throw py::value_error("this run's state is of format " + std::string(py::repr(shown)) +
                              "; this vantiro takes up format " + std::to_string(RunStateFormat) +
                              " alone: load it with the vantiro that saved it");
    }
}

/// The settings and the seed the state names, as Simulation() reads them; what Simulation()
/// would refuse is damage here.
RunArguments ReadArguments(const py::dict& state) {
    const py::handle settings = Field(state, "settings");
    if (!PyDict_Check(settings.ptr())) Damaged("settings is no dict");
    // The state names its seed, which sim.seed tells: none would take one from the clock.
    PyObject* seed = PyDict_GetItemString(settings.ptr(), "seed");
    if (seed == nullptr || seed == Py_None) Damaged("settings names no seed");
    try {
        return ReadRunArguments(py::reinterpret_borrow<py::kwargs>(settings));
    } catch (const py::builtin_exception& error) {
        Damaged(std::string("settings: ") + error.what());
    } catch (const py::error_already_set& error) {
        if (!error.matches(PyExc_TypeError) && !error.matches(PyExc_ValueError)) throw;
        Damaged(std::string("settings: ") + error.what());
    }
}

/// What a Simulation never holds, though a run of the model may: a stop asked for (its runs
/// end by their rules alone), and counts or distances of groups it does not have (its world
/// is its own, so no earlier run with more groups left any there).
std::optional<SnapshotFault> NoSimulationsState(const RunSnapshot& s) {
    if (s.CallerAskedStop) return SnapshotFault{F::CallerAskedStop, "is True; a Simulation is never asked to stop"};
    for (int g = s.GroupCount + 1; g <= MaxGroups; ++g) {
        if (s.GroupCounts[g] != 0) return SnapshotFault{F::GroupCounts, "counts group " + std::to_string(g) + ", which the run does not have"};
        if (s.PrevGroupCounts[g] != 0) {
            return SnapshotFault{F::PrevGroupCounts, "counts group " + std::to_string(g) + ", which the run does not have"};
        }
    }
    for (int i = 0; i < MatrixSize; ++i) {
        for (int j = 0; j < MatrixSize; ++j) {
            if ((i > s.GroupCount || j > s.GroupCount) && s.SocialDistance[i][j] != 0.0) {
                return SnapshotFault{F::SocialDistance, "holds a distance of a group the run does not have"};
            }
        }
    }
    return std::nullopt;
}

}  // namespace

py::dict RunStateOf(const Simulation& run) {
    py::list metrics;
    for (const RoundMeasures& row : run.Metrics()) metrics.append(MeasuresRowOf(row));
    py::dict state;
    state["format"] = RunStateFormat;
    state["settings"] = SettingsDict(run.Settings(), run.Seed());
    state[SnapshotFieldName(F::Log)] = py::cast(run.Log());
    state[SnapshotFieldName(F::Metrics)] = metrics;
    state["run"] = SnapshotDict(run.Snapshot());
    return state;
}

LoadedRunState ReadRunState(py::handle object) {
    if (!PyDict_Check(object.ptr())) {
        throw py::value_error("this run's state is " + Shown(object) + ", of type " + Py_TYPE(object.ptr())->tp_name +
                              ", not the dict that a pickle or a copy of a Simulation keeps");
    }
    const auto state = py::reinterpret_borrow<py::dict>(object);
    CheckFormat(state);
    LoadedRunState loaded;
    loaded.Arguments = ReadArguments(state);
    const py::handle run = Field(state, "run");
    if (!PyDict_Check(run.ptr())) Damaged("run is no dict");
    loaded.Snapshot = ReadSnapshot(py::reinterpret_borrow<py::dict>(run));
    loaded.Log = ReadLog(state);
    loaded.Metrics = ReadMetrics(state);
    auto problem = SnapshotProblem(loaded.Snapshot, loaded.Arguments.Settings);
    if (!problem) problem = NoSimulationsState(loaded.Snapshot);
    if (!problem) problem = RecordsProblem(loaded.Snapshot, loaded.Log, loaded.Metrics);
    if (problem) Damaged(std::string(SnapshotFieldName(problem->Field)) + " " + problem->Reason);
    return loaded;
}

void CheckStart(const Simulation& start, const LoadedRunState& loaded) {
    const RunSnapshot made = start.Snapshot();
    const RunSnapshot& s = loaded.Snapshot;
    // ReadRunState has found the records whole: row 0 is there, and before the first turn it
    // measures the state's own world, so the world itself is what tells.
    const bool beforeFirstTurn = s.RoundNo == made.RoundNo && s.TurnNo == made.TurnNo;
    const bool same = beforeFirstTurn ? s.Agents == made.Agents
                                      : SameMeasuresRow(loaded.Metrics.front(), start.Metrics().front());
    if (!same) {
        Damaged("seed: the state's start is not the start of seed " + std::to_string(start.Seed()) +
                " with these settings");
    }
}

}  // namespace vantiro::python
