#include "python/sweep_call.h"

#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <limits>
#include <optional>
#include <sstream>
#include <algorithm>
#include <concepts>
#include <functional>
#include <set>
#include <type_traits>
#include <variant>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <pybind11/stl.h>

#include "python/python_values.h"
#include "python/setting_arguments.h"
#include "sweep/sweep_job.h"
#include "sweep/sweep_world_lists.h"
#include "model/setting_table.h"

namespace py = pybind11;

namespace vantiro::python {
namespace {

/// A message of the shared sweep code, which names the command line's options, as Python names
/// them: by their keywords. An option word begins the message or follows a space or a bracket,
/// outside the quotes that enclose a path, which keeps its dashes.
std::string AsKeywords(const std::string& text) {
    std::string spoken;
    bool quoted = false;
    for (std::size_t at = 0; at < text.size(); ++at) {
        const char c = text[at];
        const bool wordStarts = at == 0 || text[at - 1] == ' ' || text[at - 1] == '\n' || text[at - 1] == '(';
        // A quote that opens a path stands where a word starts; one in a word ("map's") is no
        // quote, and the path ends at a quote that a word could follow.
        const bool wordFollows = at + 1 == text.size() || std::string_view(" :,)\n").find(text[at + 1]) != std::string_view::npos;
        if (c == '\'' && (quoted ? wordFollows : wordStarts)) quoted = !quoted;
        if (!quoted && wordStarts && text.compare(at, 2, "--") == 0 && at + 2 < text.size() &&
            std::islower(static_cast<unsigned char>(text[at + 2]))) {
            ++at;
            continue;
        }
        spoken += c;
    }
    return spoken;
}

/// The sweep's messages without the speaker before each line, for an exception's text.
std::string Unspoken(const std::string& notes) {
    constexpr std::string_view Speaker = "vantiro.sweep: ";
    std::string text;
    std::istringstream lines(notes);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind(Speaker, 0) == 0) line.erase(0, Speaker.size());
        if (!text.empty()) text += '\n';
        text += line;
    }
    return AsKeywords(text);
}

/// The items of `list` as `read` reads each, refusing None and repeats, as vantiro-sweep
/// refuses a value given twice.
template <typename T, typename Read>
std::vector<T> ReadList(SettingKey key, py::handle list, Read read) {
    const std::string keyword(SettingName(key));
    std::vector<T> values;
    // Repeats found in n log n where the values are ordered: a list may be a range of a
    // million rounds. Settings without an order have a few values only, so any long list of
    // them meets a repeat soon.
    constexpr bool ordered = !std::is_same_v<T, SettingValue> && std::totally_ordered<T>;
    std::conditional_t<ordered, std::set<T>, std::monostate> seen;
    for (const py::handle item : list) {
        if (item.is_none()) throw py::type_error(keyword + ": None in a list; give only values");
        T value = read(item);
        bool repeated = false;
        if constexpr (ordered) {
            repeated = !seen.insert(value).second;
        } else {
            repeated = std::find(values.begin(), values.end(), value) != values.end();
        }
        if (repeated) {
            throw py::value_error(keyword + ": " + std::string(py::repr(item)) + " is listed twice; list each value once");
        }
        values.push_back(std::move(value));
    }
    if (values.empty()) throw py::value_error(keyword + ": an empty list; give at least one value, or leave it out");
    return values;
}

/// A list of one setting that Simulation() takes, each item read as Simulation() reads it.
template <typename T, typename Take>
std::vector<T> SettingList(SettingKey key, py::handle list, Take take) {
    return ReadList<T>(key, list, [&](py::handle item) {
        RunSettings settings;
        WorldRequest world;
        ReadSettingValue(key, item, settings, world);
        return take(settings, world);
    });
}

/// A size: N for N x N, (rows, cols), or the command line's "RxC"; each side read as rows are.
std::pair<int32_t, int32_t> SizeOf(py::handle item) {
    const std::string size(SettingName(SettingKey::Size));
    if (PyUnicode_Check(item.ptr())) {
        std::string error;
        const auto read = Describe(SettingKey::Size).Read(TextOf(size, item, "a str"), error);
        if (!read) throw py::value_error(size + ": " + error);
        return std::get<std::pair<int32_t, int32_t>>(*read);
    }
    RunSettings settings;
    WorldRequest world;
    if (PyTuple_Check(item.ptr()) && py::len(item) == 2) {
        const std::string shown = size + ": " + std::string(py::repr(item)) + ": ";
        try {
            ReadSettingValue(SettingKey::Rows, item[py::int_(0)], settings, world);
            ReadSettingValue(SettingKey::Cols, item[py::int_(1)], settings, world);
        } catch (const py::type_error& e) {
            throw py::type_error(shown + e.what());
        } catch (const py::value_error& e) {
            throw py::value_error(shown + e.what());
        }
        return {*world.Given<int32_t>(SettingKey::Rows), *world.Given<int32_t>(SettingKey::Cols)};
    }
    try {
        ReadSettingValue(SettingKey::Rows, item, settings, world, size);
    } catch (const py::type_error&) {
        throw py::type_error(size + ": " + std::string(py::repr(item)) + " is of type " + Py_TYPE(item.ptr())->tp_name +
                             "; give an int N (N x N), a tuple (rows, cols) or a str 'RxC'");
    }
    const int32_t side = *world.Given<int32_t>(SettingKey::Rows);
    return {side, side};
}

/// Shares as Simulation() takes them, or the command line's "60/40".
GroupShares SharesOf(py::handle item) {
    if (PyUnicode_Check(item.ptr())) {
        std::string error;
        const auto shares = Describe(SettingKey::Shares).Read(TextOf(std::string(SettingName(SettingKey::Shares)), item, "a str"), error);
        if (!shares) throw py::value_error(std::string(SettingName(SettingKey::Shares)) + ": " + error);
        return std::get<GroupShares>(*shares);
    }
    RunSettings settings;
    WorldRequest world;
    ReadSettingValue(SettingKey::Shares, item, settings, world);
    return *world.Given<GroupShares>(SettingKey::Shares);
}

/// The items of `list` as the table's values, each as `value` makes it.
template <typename T, typename Value = std::identity>
std::vector<SettingValue> Values(const std::vector<T>& list, Value value = {}) {
    std::vector<SettingValue> values;
    for (const auto& item : list) values.emplace_back(value(T{item}));
    return values;
}

/// The list of the rule `key`, each item read as Simulation() reads it, as the table's values
/// (of type `T`).
template <typename T>
std::vector<SettingValue> RuleList(SettingKey key, py::handle list) {
    return Values(SettingList<T>(key, list, [key](const RunSettings& settings, const WorldRequest&) {
        return std::get<T>(*Describe(key).Get(settings));
    }));
}

/// Reads the list of the setting `key` into the plan's list of it, or the world's.
void ReadSettingList(SettingKey key, py::handle list, SweepPlan& plan, WorldListOptions& world) {
    using Run = const RunSettings&;
    using World = const WorldRequest&;
    switch (key) {
        // Lists that may be long (a range of a million rounds) find their repeats in order.
        case SettingKey::Groups: plan.Give(key, RuleList<int32_t>(key, list)); return;
        case SettingKey::Rounds: plan.Give(key, RuleList<int32_t>(key, list)); return;
        case SettingKey::Size:
            Give(world, key, Values(ReadList<std::pair<int32_t, int32_t>>(key, list, SizeOf)));
            return;
        case SettingKey::Shares: Give(world, key, Values(ReadList<GroupShares>(key, list, SharesOf))); return;
        case SettingKey::Rows:
        case SettingKey::Cols:
        case SettingKey::Agents:
        case SettingKey::Radius:
            Give(world, key,
                 Values(SettingList<int32_t>(key, list, [key](Run, World w) { return *w.Given<int32_t>(key); })));
            return;
        case SettingKey::Density:
            Give(world, key, Values(SettingList<DecimalFraction>(key, list, [key](Run, World w) {
                     return *w.Given<DecimalFraction>(key);
                 })));
            return;
        // One file for every run: the sweep's start argument, which no list gives.
        case SettingKey::Start: return;
        // Every other setting, those added later too: each item read as Simulation() reads it.
        default:
            if (Describe(key).World) {
                Give(world, key, SettingList<SettingValue>(key, list, [key](Run, World w) {
                         return *w.Values[static_cast<std::size_t>(key)];
                     }));
            } else {
                plan.Give(key, SettingList<SettingValue>(key, list, [key](Run s, World) { return *Describe(key).Get(s); }));
            }
            return;
    }
}

/// Reads the lists and the rest into `job`; TypeError or ValueError for what vantiro-sweep
/// would refuse.
void ReadJob(const py::dict& lists, long long replicates, std::optional<long long> seed, long long jobs,
             std::optional<std::string> start, SweepJob& job) {
    for (const auto& [key, value] : lists) {
        const std::string name = py::str(key);
        const auto setting = SettingNamed(name);
        if (!setting || !Describe(*setting).Swept) throw py::type_error("got an unexpected keyword argument '" + name + "'");
    }
    const auto given = [&lists](SettingKey key) -> std::optional<py::handle> {
        const std::string name(SettingName(key));
        if (!lists.contains(name)) return std::nullopt;
        return py::handle(lists[name.c_str()]);
    };
    SweepPlan& plan = job.Plan;
    WorldListOptions world;
    for (const SettingDescription& setting : SettingTable()) {
        if (const auto list = given(setting.Key)) ReadSettingList(setting.Key, *list, plan, world);
    }
    world.StartFile = start;
    job.GroupsGiven = given(SettingKey::Groups).has_value();
    if (const auto problem = ApplyWorldListOptions(world, job.GroupsGiven, plan, KeywordOf)) throw py::value_error(*problem);
    job.StartFile = start;

    if (replicates < 1 || replicates > MaxReplicates) {
        throw py::value_error("replicates: " + std::to_string(replicates) + " is not a whole number from 1 to " +
                              std::to_string(MaxReplicates));
    }
    plan.Replicates = static_cast<int32_t>(replicates);
    if (seed) {
        if (*seed < 0 || *seed > std::numeric_limits<uint32_t>::max()) {
            throw py::value_error("seed: " + std::to_string(*seed) + " is not a whole number from 0 to " +
                                  std::to_string(std::numeric_limits<uint32_t>::max()) + ", or None");
        }
        job.Seed = static_cast<uint32_t>(*seed);
    }
    if (jobs < 1 || jobs > MaxJobs) {
        throw py::value_error("jobs: " + std::to_string(jobs) + " is not a whole number from 1 to " + std::to_string(MaxJobs) +
                              ", or None");
    }
    job.Jobs = static_cast<int>(jobs);
    if (const auto problem = JobProblem(job, KeywordOf, "replicates")) throw py::value_error(*problem);
}

/// An exception raised in Python while the sweep ran (KeyboardInterrupt from Ctrl+C, or one
/// from the progress callable), kept until the sweep has stopped and raised then.
class PendingError {
public:
    ~PendingError() {
        if (type_ == nullptr) return;
        // Dropped unraised only when another exception is on its way.
        py::gil_scoped_acquire held;
        Py_XDECREF(type_);
        Py_XDECREF(value_);
        Py_XDECREF(trace_);
    }
    /// Takes the exception now set in the interpreter; with the lock held.
    void Take() { PyErr_Fetch(&type_, &value_, &trace_); }
    bool Held() const { return type_ != nullptr; }
    /// Raises it; with the lock held.
    [[noreturn]] void Raise() {
        PyErr_Restore(type_, value_, trace_);
        type_ = value_ = trace_ = nullptr;
        throw py::error_already_set();
    }

private:
    PyObject* type_ = nullptr;
    PyObject* value_ = nullptr;
    PyObject* trace_ = nullptr;
};

/// How often the sweep's own thread takes the interpreter lock to look for Ctrl+C: often enough
/// to feel prompt, seldom enough to cost nothing beside a run.
constexpr auto SignalLook = std::chrono::milliseconds(20);

std::string Sweep(const py::dict& lists, long long replicates, std::optional<long long> seed, std::optional<long long> jobs,
                  const std::string& out, std::optional<std::string> start, const py::object& progress) {
    SweepJob job;
    ReadJob(lists, replicates, seed,
            jobs ? *jobs : static_cast<long long>(std::max(1u, std::thread::hardware_concurrency())), start, job);
    job.Out = out;

    PendingError pending;
    std::atomic<bool> stopping{false};
    const std::thread::id caller = std::this_thread::get_id();
    auto lookedAt = std::chrono::steady_clock::now();
    // Workers only read the mark; the calling thread sets it, from what the interpreter says.
    const auto stopRequested = [&]() -> bool {
        if (stopping) return true;
        if (std::this_thread::get_id() != caller) return false;
        const auto now = std::chrono::steady_clock::now();
        if (now - lookedAt < SignalLook) return false;
        lookedAt = now;
        py::gil_scoped_acquire held;
        if (PyErr_CheckSignals() != 0) {
            pending.Take();
            stopping = true;
        }
        return stopping.load();
    };
    int64_t shownDone = -1;
    std::ostringstream notes;
    const SweepVoice voice{"vantiro.sweep", notes, [&](int64_t done, int64_t total, bool last) {
                               if (progress.is_none() || stopping || (done == shownDone && !last)) return;
                               shownDone = done;
                               py::gil_scoped_acquire held;
                               try {
                                   progress(done, total, last);
                               } catch (py::error_already_set& e) {
                                   e.restore();
                                   pending.Take();
                                   stopping = true;
                               }
                           }};
    SweepEnd end = SweepEnd::Failed;
    {
        py::gil_scoped_release released;
        end = CarryOutSweep(job, SingleProcess(), voice, stopRequested);
    }
    if (pending.Held()) pending.Raise();
    switch (end) {
        case SweepEnd::Done: break;
        case SweepEnd::Stopped:
            PyErr_SetNone(PyExc_KeyboardInterrupt);
            throw py::error_already_set();
        case SweepEnd::Refused: throw py::value_error(Unspoken(notes.str()));
        case SweepEnd::Failed: throw std::runtime_error(Unspoken(notes.str()));
    }
    return notes.str();
}

}  // namespace

void AddSweep(py::module_& module) {
    module.def("sweep", &Sweep, py::arg("lists"), py::arg("replicates"), py::arg("seed"), py::arg("jobs"),
               py::arg("out"), py::arg("start"), py::arg("progress"),
               "sweep(lists, replicates, seed, jobs, out, start, progress) -> str\n\n"
               "Carries out a sweep in the folder out, as vantiro-sweep does; returns its notes. "
               "vantiro.sweep is the documented front.");
}

}  // namespace vantiro::python
