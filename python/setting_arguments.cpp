#include "setting_arguments.h"

#include <array>
#include <functional>
#include <limits>
#include <optional>
#include <string_view>
#include <utility>

#include <pybind11/numpy.h>

#include "random_source.h"
#include "setting_choices.h"
#include "setting_text.h"
#include "world_request.h"

namespace py = pybind11;

namespace vantiro::python {
namespace {

constexpr long long MostRounds = std::numeric_limits<int32_t>::max();
constexpr long long MostSeed = std::numeric_limits<uint32_t>::max();

/// A value as a message shows it: its repr, cut short when long.
std::string Shown(py::handle value) {
    std::string text = py::repr(value);
    constexpr std::size_t Longest = 40;
    if (text.size() > Longest) text = text.substr(0, Longest - 3) + "...";
    return text;
}

std::string Range(long long least, long long most) { return std::to_string(least) + " to " + std::to_string(most); }

/// The labels of `table` as the values to pass: quoted when they are strings in Python.
template <typename T, std::size_t N>
std::string LabelList(const std::array<Choice<T>, N>& table, bool quoted) {
    std::string list;
    for (const Choice<T>& choice : table) {
        if (!list.empty()) list += ", ";
        list.append(quoted ? "'" : "").append(choice.Label).append(quoted ? "'" : "");
    }
    return list;
}

[[noreturn]] void WrongType(const std::string& keyword, py::handle value, const std::string& wanted) {
    throw py::type_error(keyword + ": " + Shown(value) + " is of type " + Py_TYPE(value.ptr())->tp_name + "; give " +
                         wanted);
}

/// The whole number that `value` stands for, or nullopt when it lies beyond a long long.
/// Anything that is not an int (a bool included) raises TypeError.
std::optional<long long> WholeNumber(const std::string& keyword, py::handle value, const std::string& wanted) {
    if (PyBool_Check(value.ptr()) || !PyIndex_Check(value.ptr())) WrongType(keyword, value, wanted);
    const auto number = py::reinterpret_steal<py::object>(PyNumber_Index(value.ptr()));
    if (!number) throw py::error_already_set();
    int overflow = 0;
    const long long result = PyLong_AsLongLongAndOverflow(number.ptr(), &overflow);
    if (result == -1 && PyErr_Occurred()) throw py::error_already_set();
    if (overflow != 0) return std::nullopt;
    return result;
}

long long WholeNumberIn(const std::string& keyword, py::handle value, long long least, long long most,
                        const std::string& alternative = "") {
    const auto number = WholeNumber(keyword, value, "an int from " + Range(least, most) + alternative);
    if (!number || *number < least || *number > most) {
        throw py::value_error(keyword + ": " + Shown(value) + " is not a whole number from " + Range(least, most) +
                              alternative);
    }
    return *number;
}

/// The value of the label that the str `value` holds.
template <typename T, std::size_t N>
T ChoiceOf(const std::string& keyword, py::handle value, const std::array<Choice<T>, N>& table) {
    const std::string values = "{" + LabelList(table, true) + "}";
    if (!PyUnicode_Check(value.ptr())) WrongType(keyword, value, "a str in " + values);
    Py_ssize_t size = 0;
    const char* text = PyUnicode_AsUTF8AndSize(value.ptr(), &size);
    if (text == nullptr) PyErr_Clear();  // a str that UTF-8 cannot hold is no label either
    if (text != nullptr) {
        if (const auto chosen = ValueOfLabel(table, std::string_view(text, static_cast<std::size_t>(size)))) {
            return *chosen;
        }
    }
    throw py::value_error(keyword + ": " + Shown(value) + " not in " + values);
}

/// What the arguments have given so far.
struct Reading {
    RunSettings Settings;
    std::optional<uint32_t> Seed;
    WorldRequest World;
};

/// A keyword as help() shows it, and how its value is read.
struct KeywordRule {
    SettingKeyword Keyword;
    std::function<void(py::handle value, Reading& reading)> Read;
};

/// The text of a str `value`, or TypeError asking for `wanted`.
std::string TextOf(const std::string& keyword, py::handle value, const std::string& wanted) {
    if (!PyUnicode_Check(value.ptr())) WrongType(keyword, value, wanted);
    Py_ssize_t size = 0;
    const char* text = PyUnicode_AsUTF8AndSize(value.ptr(), &size);
    if (text == nullptr) {
        PyErr_Clear();  // a str that UTF-8 cannot hold is no setting either
        return "\xff";
    }
    return std::string(text, static_cast<std::size_t>(size));
}

/// The value that `parse` reads from the text, or ValueError with its message.
template <typename Parse>
auto Parsed(const std::string& keyword, const std::string& text, Parse parse) {
    std::string error;
    auto value = parse(text, error);
    if (!value) throw py::value_error(keyword + ": " + error);
    return *value;
}

/// A whole-number keyword of the world, or None for the default.
KeywordRule WorldNumber(std::string name, std::optional<int32_t> WorldRequest::*field, long long least, long long most,
                        std::string defaultText, std::string meaning) {
    const std::string keyword = name;
    return {{std::move(name), Range(least, most) + (defaultText == "None" ? ", or None" : ""), std::move(defaultText),
             std::move(meaning)},
            [keyword, field, least, most](py::handle value, Reading& reading) {
                if (value.is_none()) return;
                reading.World.*field = static_cast<int32_t>(WholeNumberIn(keyword, value, least, most));
            }};
}

template <typename T, std::size_t N>
KeywordRule ChoiceKeyword(std::string name, const std::array<Choice<T>, N>& table, T initial, std::string meaning,
                          std::function<void(RunSettings&, T)> take) {
    const std::string keyword = name;
    return {{std::move(name), LabelList(table, true), "'" + std::string(LabelOf(table, initial)) + "'",
             std::move(meaning)},
            [keyword, &table, take](py::handle value, Reading& reading) {
                take(reading.Settings, ChoiceOf(keyword, value, table));
            }};
}

const std::vector<KeywordRule>& Rules() {
    static const std::vector<KeywordRule> rules = [] {
        const RunSettings initial;
        std::vector<KeywordRule> made;
        made.push_back({{"groups", LabelList(GroupChoices, false), std::to_string(int{initial.GroupCount}),
                         "number of groups; group 1 is the majority"},
                        [](py::handle value, Reading& reading) {
                            const std::string values = "{" + LabelList(GroupChoices, false) + "}";
                            const auto number = WholeNumber("groups", value, "an int in " + values);
                            const auto count =
                                number ? ValueOfLabel(GroupChoices, std::to_string(*number)) : std::nullopt;
                            if (!count) throw py::value_error("groups: " + Shown(value) + " not in " + values);
                            reading.Settings.GroupCount = *count;
                        }});
        made.push_back(ChoiceKeyword<bool>("discrimination", DiscriminationChoices, initial.MinorityDiscrimination,
                                           "'exists': minorities see group 1 at distance 4 instead of 2",
                                           [](RunSettings& settings, bool v) { settings.MinorityDiscrimination = v; }));
        made.push_back({{"rounds", Range(1, MostRounds), std::to_string(initial.RoundLimit),
                         "rounds after which the run ends at the latest"},
                        [](py::handle value, Reading& reading) {
                            reading.Settings.RoundLimit =
                                static_cast<int32_t>(WholeNumberIn("rounds", value, 1, MostRounds));
                        }});
        made.push_back({{"search", "'1' to '" + std::to_string(MaxSearchRings) + "', 'global'",
                         "'" + SearchLabel(initial.Search) + "'",
                         "rings searched round the agent (at most (the smaller side - 1) / 2), or the whole grid"},
                        [](py::handle value, Reading& reading) {
                            reading.Settings.Search = Parsed(
                                "search",
                                TextOf("search", value, "a str: a number of rings from '1' to '" +
                                                            std::to_string(MaxSearchRings) + "', or 'global'"),
                                [](const std::string& text, std::string& error) { return ParseSearch(text, error); });
                        }});
        made.push_back(ChoiceKeyword<Decay>("decay", DecayChoices, initial.DecayOption,
                                            "'nb' and '0': no decay; 'k': a neighbour at distance r weighs 1/r^k",
                                            [](RunSettings& settings, Decay v) { settings.DecayOption = v; }));
        made.push_back(ChoiceKeyword<ImpactShape>("shape", ShapeChoices, initial.Shape,
                                                  "how a social distance d turns into a weight",
                                                  [](RunSettings& settings, ImpactShape v) { settings.Shape = v; }));
        made.push_back({{"seed", Range(0, MostSeed) + ", or None", "None",
                         "the run's seed; None takes one from the clock, which sim.seed then tells"},
                        [](py::handle value, Reading& reading) {
                            if (value.is_none()) return;
                            reading.Seed = static_cast<uint32_t>(WholeNumberIn("seed", value, 0, MostSeed, ", or None"));
                        }});
        // The world, after the settings that vantiro-run had before it.
        const WorldSettings world;
        const long long minSide = 2 * MinRadius + 1;
        made.push_back(WorldNumber("rows", &WorldRequest::Rows, minSide, MaxSide, std::to_string(world.Rows),
                                   "rows of the grid, at least 2 x radius + 1"));
        made.push_back(WorldNumber("cols", &WorldRequest::Cols, minSide, MaxSide, std::to_string(world.Cols),
                                   "columns of the grid, at least 2 x radius + 1"));
        made.push_back(WorldNumber("agents", &WorldRequest::Agents, 1, int64_t{MaxSide} * MaxSide - 1, "None",
                                   "agents, fewer than the cells; None: cells x 100 / 121, rounded half up"));
        made.push_back({{"density", "a float or str between 0 and 1, or None", "None",
                         "the agents as a share of the cells, rounded half up; instead of agents"},
                        [](py::handle value, Reading& reading) {
                            if (value.is_none()) return;
                            // The decimal that the float's repr writes, read exactly: 0.8 is 0.8.
                            const bool isFloat = PyFloat_Check(value.ptr());
                            const std::string text = isFloat ? std::string(py::repr(value))
                                                             : TextOf("density", value, "a float or str such as 0.8");
                            reading.World.Density = Parsed("density", text, [](const std::string& t, std::string& error) {
                                return ParseDensity(t, error);
                            });
                        }});
        made.push_back({{"shares", "a sequence of " + Range(MinGroups, MaxGroups) + " ints summing to 100, or None",
                         "None", "percent of the agents in each group; their count is the number of groups"},
                        [](py::handle value, Reading& reading) {
                            if (value.is_none()) return;
                            const std::string wanted = "a list or tuple of ints such as [60, 40]";
                            if (!PyList_Check(value.ptr()) && !PyTuple_Check(value.ptr())) WrongType("shares", value, wanted);
                            std::string text;
                            for (const py::handle share : value) {
                                const auto number = WholeNumber("shares", share, wanted);
                                // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) on "literal" + std::string.
                                if (!text.empty()) text += '/';
                                text += number ? std::to_string(*number) : std::string("?");
                            }
                            reading.World.Shares = Parsed("shares", text, [&reading](const std::string& t, std::string& error) {
                                return ParseShares(t, reading.World.ShareCount, error);
                            });
                        }});
        made.push_back(WorldNumber("radius", &WorldRequest::Radius, MinRadius, MaxRadius, std::to_string(world.Radius),
                                   "field radius: the impact sums the cells within this many steps"));
        made.push_back({{"start", "a 2-D numpy uint8 array, or None", "None",
                         "the start configuration, [row - 1, col - 1] the group of a cell, 0 empty; it fixes the "
                         "size, the agents and the groups"},
                        [](py::handle value, Reading& reading) {
                            if (value.is_none()) return;
                            const auto array = py::reinterpret_borrow<py::object>(value);
                            if (!py::isinstance<py::array_t<uint8_t>>(array) || py::array(array).ndim() != 2) {
                                WrongType("start", value, "a 2-D numpy array of dtype uint8");
                            }
                            const auto map = py::array_t<uint8_t, py::array::c_style | py::array::forcecast>::ensure(array);
                            const auto rows = map.shape(0), cols = map.shape(1);
                            if (rows > MaxSide || cols > MaxSide) {
                                throw py::value_error("start: the array has shape (" + std::to_string(rows) + ", " +
                                                      std::to_string(cols) + "); a side holds at most " +
                                                      std::to_string(MaxSide));
                            }
                            std::vector<uint8_t> groups(map.data(), map.data() + map.size());
                            std::string error;
                            reading.World.Start = MakeStartMap(static_cast<int32_t>(rows), static_cast<int32_t>(cols),
                                                               std::move(groups), error);
                            if (!reading.World.Start) throw py::value_error("start: " + error);
                        }});
        return made;
    }();
    return rules;
}

std::string KeywordNames() {
    std::string names;
    for (const KeywordRule& rule : Rules()) names += (names.empty() ? "" : ", ") + rule.Keyword.Name;
    return names;
}

}  // namespace

const std::vector<SettingKeyword>& SettingKeywords() {
    static const std::vector<SettingKeyword> keywords = [] {
        std::vector<SettingKeyword> made;
        for (const KeywordRule& rule : Rules()) made.push_back(rule.Keyword);
        return made;
    }();
    return keywords;
}

RunArguments ReadRunArguments(const char* function, const py::args& args, const py::kwargs& kwargs,
                              bool keywordsOnly) {
    const std::vector<KeywordRule>& rules = Rules();
    const std::string called = std::string(function) + "()";
    if (keywordsOnly && !args.empty()) {
        throw py::type_error(called + " takes keyword arguments only: " + KeywordNames());
    }
    if (args.size() > rules.size()) {
        throw py::type_error(called + " takes at most " + std::to_string(rules.size()) + " positional arguments (" +
                             std::to_string(args.size()) + " given)");
    }
    std::vector<py::handle> given(rules.size());
    for (std::size_t i = 0; i < args.size(); ++i) given[i] = args[i];
    for (const auto& [key, value] : kwargs) {
        const std::string name = py::str(key);
        std::size_t i = 0;
        while (i < rules.size() && rules[i].Keyword.Name != name) ++i;
        if (i == rules.size()) {
            throw py::type_error(called + " got an unexpected keyword argument '" + name + "'; the keywords are " +
                                 KeywordNames());
        }
        if (given[i]) throw py::type_error(called + " got multiple values for argument '" + name + "'");
        given[i] = value;
    }

    Reading reading;
    bool groupsGiven = false;
    for (std::size_t i = 0; i < rules.size(); ++i) {
        if (!given[i]) continue;
        rules[i].Read(given[i], reading);
        groupsGiven = groupsGiven || rules[i].Keyword.Name == "groups";
    }
    if (const auto problem = ApplyWorld(reading.World, groupsGiven, reading.Settings)) {
        throw py::value_error(problem->Setting + ": " + problem->Reason);
    }
    RunArguments arguments;
    arguments.Settings = reading.Settings;
    // One seed for the whole run, so that sim.seed repeats it.
    arguments.Seed = reading.Seed ? *reading.Seed : MersenneSource::ClockSeed();
    return arguments;
}

uint8_t ReadGroup(py::handle group, uint8_t groupCount) {
    const std::string groups = std::to_string(int{groupCount});
    const auto number = WholeNumber("group", group, "an int from 1 to " + groups);
    if (!number || *number < 1 || *number > groupCount) {
        throw py::value_error("group: " + Shown(group) + ": the run has " + groups + " groups; name one from 1 to " +
                              groups);
    }
    return static_cast<uint8_t>(*number);
}

}  // namespace vantiro::python
