#include "python/setting_arguments.h"

#include <algorithm>
#include <array>
#include <functional>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <utility>

#include <pybind11/numpy.h>

#include "model/random_source.h"
#include "model/setting_choices.h"
#include "io/setting_text.h"
#include "model/world_request.h"
#include "model/setting_table.h"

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

/// Whether `value` is a truth value: Python's bool, or numpy's, as a column of a table holds it.
bool IsTruthValue(py::handle value) {
    if (PyBool_Check(value.ptr())) return true;
    return py::isinstance(value, py::module_::import("numpy").attr("bool_"));
}

/// The whole number that `value` stands for, or nullopt when it lies beyond a long long.
/// Anything that is not an int (a truth value included, though Python counts it as one) raises
/// TypeError.
std::optional<long long> WholeNumber(const std::string& keyword, py::handle value, const std::string& wanted) {
    if (IsTruthValue(value) || !PyIndex_Check(value.ptr())) WrongType(keyword, value, wanted);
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

/// The value of the label that the str `value` holds; `otherTypes` names what else the
/// keyword takes, for the message when `value` is no str.
template <typename T, std::size_t N>
T ChoiceOf(const std::string& keyword, py::handle value, const std::array<Choice<T>, N>& table,
           const std::string& otherTypes = "") {
    const std::string values = "{" + LabelList(table, true) + "}";
    if (!PyUnicode_Check(value.ptr())) WrongType(keyword, value, otherTypes + "a str in " + values);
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

/// The powers of the decay, 0 to this, follow "nb" in its table.
constexpr long long HighestDecayPower = static_cast<long long>(DecayChoices.size()) - 2;

/// What the arguments have given so far.
struct Reading {
    RunSettings Settings;
    bool GroupsGiven = false;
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
    return {{std::move(name), Range(least, most) + ", or None", std::move(defaultText), std::move(meaning)},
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
        // None, so that shares or a start map can give the groups.
        made.push_back({{"groups", LabelList(GroupChoices, false) + ", or None", "None",
                         "number of groups, group 1 the majority; None: " + std::to_string(int{initial.GroupCount}) +
                             ", or as many as shares or start give"},
                        [](py::handle value, Reading& reading) {
                            if (value.is_none()) return;
                            const std::string values = "{" + LabelList(GroupChoices, false) + "}";
                            const auto number = WholeNumber("groups", value, "an int in " + values + ", or None");
                            const auto count =
                                number ? ValueOfLabel(GroupChoices, std::to_string(*number)) : std::nullopt;
                            if (!count) throw py::value_error("groups: " + Shown(value) + " not in " + values);
                            reading.Settings.GroupCount = *count;
                            reading.GroupsGiven = true;
                        }});
        made.push_back({{"discrimination", "False, True, or " + LabelList(DiscriminationChoices, true),
                         initial.MinorityDiscrimination ? "True" : "False",
                         "True ('exists'): minorities see group 1 at distance 4 instead of 2"},
                        [](py::handle value, Reading& reading) {
                            reading.Settings.MinorityDiscrimination =
                                IsTruthValue(value) ? PyObject_IsTrue(value.ptr()) == 1
                                                    : ChoiceOf("discrimination", value, DiscriminationChoices,
                                                               "a bool or ");
                        }});
        made.push_back({{"rounds", Range(1, MostRounds), std::to_string(initial.RoundLimit),
                         "rounds after which the run ends at the latest"},
                        [](py::handle value, Reading& reading) {
                            reading.Settings.RoundLimit =
                                static_cast<int32_t>(WholeNumberIn("rounds", value, 1, MostRounds));
                        }});
        // Numbers as ints, the other values as the command line's words; the command line's
        // text of a number ('9') is read too.
        made.push_back({{"search", Range(1, MaxSearchRings) + ", or 'global'",
                         initial.Search.Global() ? "'global'" : SearchLabel(initial.Search),
                         "rings searched round the agent (at most (the smaller side - 1) / 2), or the whole grid"},
                        [](py::handle value, Reading& reading) {
                            if (PyUnicode_Check(value.ptr())) {
                                reading.Settings.Search = Parsed(
                                    "search", TextOf("search", value, ""),
                                    [](const std::string& text, std::string& error) { return ParseSearch(text, error); });
                                return;
                            }
                            const long long rings = WholeNumberIn("search", value, 1, MaxSearchRings, ", or 'global'");
                            reading.Settings.Search = SearchArea{static_cast<int32_t>(rings)};
                        }});
        made.push_back({{"decay", Range(0, HighestDecayPower) + ", or 'nb'",
                         initial.DecayOption == Decay::Nb ? "'nb'" : std::string(LabelOf(DecayChoices, initial.DecayOption)),
                         "'nb' and 0: no decay; k: a neighbour at distance r weighs 1/r^k"},
                        [](py::handle value, Reading& reading) {
                            const std::string keyword = "decay";
                            if (PyUnicode_Check(value.ptr())) {
                                reading.Settings.DecayOption = ChoiceOf(keyword, value, DecayChoices);
                                return;
                            }
                            const long long power = WholeNumberIn(keyword, value, 0, HighestDecayPower, ", or 'nb'");
                            reading.Settings.DecayOption = *ValueOfLabel(DecayChoices, std::to_string(power));
                        }});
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
        // None, so that a start map can give the size.
        made.push_back(WorldNumber("rows", &WorldRequest::Rows, minSide, MaxSide, "None",
                                   "rows of the grid, at least 2 x radius + 1; None: " + std::to_string(world.Rows) +
                                       ", or the start map's"));
        made.push_back(WorldNumber("cols", &WorldRequest::Cols, minSide, MaxSide, "None",
                                   "columns of the grid, at least 2 x radius + 1; None: " + std::to_string(world.Cols) +
                                       ", or the start map's"));
        KeywordRule agents = WorldNumber("agents", &WorldRequest::Agents, 1, int64_t{MaxSide} * MaxSide - 1, "None",
                                         "agents, fewer than the cells; None: cells x 100 / 121, rounded half up");
        // As the command lines read it: any count that fits, 0 too, so that one the world cannot
        // hold is refused once the world is known (ApplyWorld), naming that world's range.
        agents.Read = [parserRange = agents.Read](py::handle value, Reading& reading) {
            if (!value.is_none()) {
                const auto count = WholeNumber("agents", value, "an int from 1 to the cells less one");
                if (count && *count >= 0 && *count <= std::numeric_limits<int32_t>::max()) {
                    reading.World.Agents = static_cast<int32_t>(*count);
                    return;
                }
            }
            parserRange(value, reading);
        };
        made.push_back(std::move(agents));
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

RunArguments ReadRunArguments(const py::kwargs& settings) {
    const std::vector<KeywordRule>& rules = Rules();
    std::vector<py::handle> given(rules.size());
    for (const auto& [key, value] : settings) {
        const std::string name = py::str(key);
        std::size_t i = 0;
        while (i < rules.size() && rules[i].Keyword.Name != name) ++i;
        if (i == rules.size()) {
            throw py::type_error("got an unexpected keyword argument '" + name + "'; the keywords are " +
                                 KeywordNames());
        }
        given[i] = value;
    }

    Reading reading;
    for (std::size_t i = 0; i < rules.size(); ++i) {
        if (given[i]) rules[i].Read(given[i], reading);
    }
    if (const auto problem = ApplyWorld(reading.World, reading.GroupsGiven, reading.Settings)) {
        throw py::value_error(std::string(SettingName(problem->Key)) + ": " + problem->Reason);
    }
    RunArguments arguments;
    arguments.Settings = reading.Settings;
    // One seed for the whole run, so that sim.seed repeats it.
    arguments.Seed = reading.Seed ? *reading.Seed : MersenneSource::ClockSeed();
    return arguments;
}

void ReadSettingValue(const std::string& keyword, py::handle value, RunSettings& settings, WorldRequest& world) {
    for (const KeywordRule& rule : Rules()) {
        if (rule.Keyword.Name != keyword) continue;
        Reading reading;
        reading.Settings = settings;
        reading.World = world;
        rule.Read(value, reading);
        settings = reading.Settings;
        world = reading.World;
        return;
    }
    throw std::logic_error("no setting " + keyword);
}

py::dict SettingsDict(const RunSettings& settings, uint32_t seed) {
    const WorldSettings& world = settings.World;
    const auto ifDrawn = [&world](py::object value) { return world.Start ? py::none() : std::move(value); };
    py::tuple shares(settings.GroupCount);
    const GroupShares groupShares = SharesOf(settings);
    for (int g = 1; g <= settings.GroupCount; ++g) shares[static_cast<std::size_t>(g - 1)] = py::int_(groupShares[g]);
    const std::string_view decay = LabelOf(DecayChoices, settings.DecayOption);
    py::object start = py::none();
    if (world.Start) {
        py::array_t<uint8_t> map({world.Start->Rows, world.Start->Cols});
        std::copy(world.Start->Groups.begin(), world.Start->Groups.end(), map.mutable_data());
        start = std::move(map);
    }

    py::dict named;
    named["groups"] = py::int_(settings.GroupCount);
    named["discrimination"] = py::bool_(settings.MinorityDiscrimination);
    named["rounds"] = py::int_(settings.RoundLimit);
    named["search"] =
        settings.Search.Global() ? py::object(py::str("global")) : py::object(py::int_(settings.Search.Rings));
    named["decay"] = settings.DecayOption == Decay::Nb ? py::object(py::str(std::string(decay)))
                                                        : py::object(py::int_(std::stoi(std::string(decay))));
    named["shape"] = py::str(std::string(LabelOf(ShapeChoices, settings.Shape)));
    named["seed"] = py::int_(seed);
    named["rows"] = ifDrawn(py::int_(RowsOf(settings)));
    named["cols"] = ifDrawn(py::int_(ColsOf(settings)));
    named["agents"] = ifDrawn(py::int_(AgentsOf(settings)));
    named["density"] = py::none();
    named["shares"] = ifDrawn(std::move(shares));
    named["radius"] = py::int_(world.Radius);
    named["start"] = std::move(start);
    return named;
}

py::dict SettingValues() {
    const auto rangeOf = [](long long least, long long most) {
        return py::module_::import("builtins").attr("range")(least, most + 1);
    };
    const auto labelsAnd = [](py::list values, const char* word) {
        values.append(py::str(word));
        return py::tuple(values);
    };
    py::list groups, rings, powers;
    for (const auto& choice : GroupChoices) groups.append(py::int_(int{choice.Value}));
    for (int32_t ring = 1; ring <= MaxSearchRings; ++ring) rings.append(py::int_(ring));
    for (long long power = 0; power <= HighestDecayPower; ++power) powers.append(py::int_(power));
    py::list shapes;
    for (const auto& choice : ShapeChoices) shapes.append(py::str(std::string(choice.Label)));

    py::dict values;
    values["groups"] = py::tuple(groups);
    values["discrimination"] = py::make_tuple(false, true);
    values["rounds"] = rangeOf(1, MostRounds);
    values["search"] = labelsAnd(rings, "global");
    values["decay"] = labelsAnd(powers, "nb");
    values["shape"] = py::tuple(shapes);
    values["seed"] = rangeOf(0, MostSeed);
    values["rows"] = rangeOf(2 * MinRadius + 1, MaxSide);
    values["cols"] = rangeOf(2 * MinRadius + 1, MaxSide);
    values["agents"] = rangeOf(1, int64_t{MaxSide} * MaxSide - 1);
    values["radius"] = rangeOf(MinRadius, MaxRadius);
    return values;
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
