/*
 * Turns a simulation run into a dict of plain Python values and back. On the way out RunStateOf
 * gathers settings, log, metrics rows and a snapshot, with number tables written as raw bytes. On
 * the way back RestoreRunState reads the parts into local variables, checks them against the
 * settings the run already has, and only then hands them over in one call. Writers and readers
 * come in pairs that have to agree on key, position and element type, so a change to one side
 * needs the same change on the other.
 */
#include "run_state.h"

#include <array>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <pybind11/stl.h>

#include "setting_arguments.h"

namespace py = pybind11;

namespace vantiro::python {
namespace {

// Tables go as the bytes of their values, which a state of this form holds on machines of
// this byte order: a pickle made on one is taken up on another of the same kind.
template <typename T>
py::bytes BytesOf(const T* values, std::size_t count) {
    return py::bytes(reinterpret_cast<const char*>(values), count * sizeof(T));
}

[[noreturn]] void Damaged(const std::string& what) {
    throw py::value_error("the run's state is damaged: " + what + "; take it from where it was made again");
}

// Reads a table of whatever length was saved. The byte count has to be a multiple of the element
// size: with doubles of 8 bytes, 24 bytes give 3 values and 20 are refused. A missing key raises
// KeyError here, which RestoreRunState turns into its own message.
template <typename T>
std::vector<T> ValuesOf(const py::dict& state, const char* key) {
    const std::string bytes = state[key].cast<std::string>();
    if (bytes.size() % sizeof(T) != 0) Damaged(std::string(key) + " is cut short");
    std::vector<T> values(bytes.size() / sizeof(T));
    std::memcpy(values.data(), bytes.data(), bytes.size());
    return values;
}

// For tables whose length the type fixes. The count is compared before the copy, since a longer
// table would write past the end of `into` and a shorter one would leave old values in it.
template <typename T, std::size_t N>
void FillFrom(const py::dict& state, const char* key, std::array<T, N>& into) {
    const std::vector<T> values = ValuesOf<T>(state, key);
    if (values.size() != N) Damaged(std::string(key) + " has " + std::to_string(values.size()) + " values");
    std::copy(values.begin(), values.end(), into.begin());
}

py::tuple CellOf(CellPos cell) { return py::make_tuple(cell.Row, cell.Col); }

CellPos ReadCell(const py::handle cell) {
    const auto pair = cell.cast<std::pair<int32_t, int32_t>>();
    return {pair.first, pair.second};
}

py::dict SnapshotDict(const RunSnapshot& s) {
    py::dict run;
    run["rows"] = s.Rows;
    run["cols"] = s.Cols;
    run["agents"] = BytesOf(s.Agents.data(), s.Agents.size());
    run["group_count"] = int{s.GroupCount};
    // The rows lie one after another in memory, so the address of the first value reaches the
    // whole table; the count is rows times MatrixSize.
    run["social_distance"] = BytesOf(s.SocialDistance.data()->data(), s.SocialDistance.size() * MatrixSize);
    run["group_counts"] = BytesOf(s.GroupCounts.data(), s.GroupCounts.size());
    run["previous_group_counts"] = BytesOf(s.PrevGroupCounts.data(), s.PrevGroupCounts.size());
    run["move_history"] = BytesOf(s.MoveHistory.data(), s.MoveHistory.size());
    run["started"] = s.Started;
    run["finished"] = s.Finished;
    run["stop_asked"] = s.StopAsked;
    run["stop_requested"] = s.StopRequested;
    run["round"] = s.RoundNo;
    run["turn"] = s.TurnNo;
    run["moves_this_round"] = s.MovesThisRound;
    run["visit_order"] = BytesOf(s.VisitOrder.data(), s.VisitOrder.size());
    run["turn_agent"] = s.TurnAgent;
    run["current_cell"] = CellOf(s.CurrentCell);
    run["destination"] = CellOf(s.Destination);
    run["rounds_played"] = s.RoundsPlayed;
    run["moves_last_round"] = s.MovesLastRound;
    run["reason"] = s.Reason;
    run["generator"] = BytesOf(s.Generator.Words.data(), s.Generator.Words.size());
    run["generator_taken"] = s.Generator.Taken;
    return run;
}

// Checks only the shape of the data: types, number ranges and the lengths of fixed tables. Whether
// the values fit together is left to SnapshotProblem, called later by RestoreRunState.
RunSnapshot ReadSnapshot(const py::dict& run) {
    RunSnapshot s;
    s.Rows = run["rows"].cast<int32_t>();
    s.Cols = run["cols"].cast<int32_t>();
    s.Agents = ValuesOf<Agent>(run, "agents");
    s.GroupCount = run["group_count"].cast<uint8_t>();
    // Read flat first, because FillFrom takes a single array; the bytes are then copied into the
    // nested one, which has the same layout.
    std::array<double, MatrixSize * MatrixSize> distances{};
    FillFrom(run, "social_distance", distances);
    std::memcpy(s.SocialDistance.data(), distances.data(), sizeof distances);
    FillFrom(run, "group_counts", s.GroupCounts);
    FillFrom(run, "previous_group_counts", s.PrevGroupCounts);
    FillFrom(run, "move_history", s.MoveHistory);
    s.Started = run["started"].cast<bool>();
    s.Finished = run["finished"].cast<bool>();
    s.StopAsked = run["stop_asked"].cast<bool>();
    s.StopRequested = run["stop_requested"].cast<bool>();
    s.RoundNo = run["round"].cast<int32_t>();
    s.TurnNo = run["turn"].cast<int32_t>();
    s.MovesThisRound = run["moves_this_round"].cast<int32_t>();
    s.VisitOrder = ValuesOf<int32_t>(run, "visit_order");
    s.TurnAgent = run["turn_agent"].cast<int32_t>();
    s.CurrentCell = ReadCell(run["current_cell"]);
    s.Destination = ReadCell(run["destination"]);
    s.RoundsPlayed = run["rounds_played"].cast<int32_t>();
    s.MovesLastRound = run["moves_last_round"].cast<int32_t>();
    s.Reason = run["reason"].cast<int32_t>();
    FillFrom(run, "generator", s.Generator.Words);
    s.Generator.Taken = run["generator_taken"].cast<int32_t>();
    return s;
}

py::tuple MetricsRowOf(const RoundMetrics& m) {
    return py::make_tuple(m.Round, m.Moves, int{m.GroupCount}, BytesOf(m.Counts.data(), m.Counts.size()),
                          m.Measures.Similar, m.Measures.Dissimilarity, m.Measures.Information,
                          BytesOf(m.Measures.Isolation.data(), m.Measures.Isolation.size()));
}

RoundMetrics ReadMetricsRow(const py::handle row) {
    const auto fields = row.cast<py::tuple>();
    // Tested before a field is taken: an index past the end would raise IndexError, which
    // RestoreRunState passes on instead of reporting a damaged state.
    if (fields.size() != 8) Damaged("a metrics row has " + std::to_string(fields.size()) + " fields");
    py::dict tables;
    tables["counts"] = fields[3];
    tables["isolation"] = fields[7];
    RoundMetrics m;
    m.Round = fields[0].cast<int32_t>();
    m.Moves = fields[1].cast<int32_t>();
    m.GroupCount = fields[2].cast<uint8_t>();
    FillFrom(tables, "counts", m.Counts);
    m.Measures.Similar = fields[4].cast<double>();
    m.Measures.Dissimilarity = fields[5].cast<double>();
    m.Measures.Information = fields[6].cast<double>();
    FillFrom(tables, "isolation", m.Measures.Isolation);
    return m;
}

}  // namespace

py::dict RunStateOf(const Simulation& run) {
    py::list metrics;
    for (const RoundMetrics& row : run.Metrics()) metrics.append(MetricsRowOf(row));
    py::dict state;
    state["format"] = RunStateFormat;
    state["settings"] = SettingsDict(run.Settings(), run.Seed());
    state["log"] = py::cast(run.Log());
    state["metrics"] = metrics;
    state["run"] = SnapshotDict(run.Snapshot());
    return state;
}

void CheckRunStateFormat(const py::dict& state) {
    // A state without the key counts as format None, so it gets the same message instead of a
    // KeyError.
    const py::object format = state.contains("format") ? py::object(state["format"]) : py::none();
    if (!py::isinstance<py::int_>(format) || format.cast<long long>() != RunStateFormat) {
        throw py::value_error("this run's state is of format " + std::string(py::repr(format)) +
                              "; this vantiro takes up format " + std::to_string(RunStateFormat) +
                              " alone: load it with the vantiro that saved it");
    }
}

// The run is not touched until TakeUp, so a state refused on the way leaves it as it was. What
// Damaged raises inside the try is neither of the caught types and goes straight out.
void RestoreRunState(const py::dict& state, Simulation& run) {
    RunSnapshot snapshot;
    std::vector<std::string> log;
    std::vector<RoundMetrics> metrics;
    try {
        snapshot = ReadSnapshot(state["run"].cast<py::dict>());
        log = state["log"].cast<std::vector<std::string>>();
        for (const py::handle row : state["metrics"].cast<py::list>()) metrics.push_back(ReadMetricsRow(row));
    } catch (const py::cast_error& error) {
        Damaged(error.what());
    } catch (const py::error_already_set& error) {
        // Only a missing key says something about the state; another Python error goes on
        // unchanged.
        if (!error.matches(PyExc_KeyError)) throw;
        Damaged(std::string("it lacks ") + error.what());
    }
    if (const auto problem = SnapshotProblem(snapshot, run.Settings())) Damaged(*problem);
    // At least one metrics row has to be there, and the last may not lie ahead of the snapshot: at
    // round 5, a last row of round 5 passes and one of round 6 does not.
    if (metrics.empty() || metrics.back().Round > snapshot.RoundNo) Damaged("its metrics are not those of its rounds");
    run.TakeUp(snapshot, std::move(log), std::move(metrics));
}

}  // namespace vantiro::python
