#include "setting_arguments.h"

#include <array>
#include <functional>
#include <limits>
#include <optional>
#include <string_view>
#include <utility>

#include "random_source.h"
#include "setting_choices.h"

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

/// A keyword as help() shows it, and how its value is read.
struct KeywordRule {
    SettingKeyword Keyword;
    std::function<void(py::handle value, RunSettings& settings, std::optional<uint32_t>& seed)> Read;
};

template <typename T, std::size_t N>
KeywordRule ChoiceKeyword(std::string name, const std::array<Choice<T>, N>& table, T initial, std::string meaning,
                          std::function<void(RunSettings&, T)> take) {
    const std::string keyword = name;
    return {{std::move(name), LabelList(table, true), "'" + std::string(LabelOf(table, initial)) + "'",
             std::move(meaning)},
            [keyword, &table, take](py::handle value, RunSettings& settings, std::optional<uint32_t>&) {
                take(settings, ChoiceOf(keyword, value, table));
            }};
}

const std::vector<KeywordRule>& Rules() {
    static const std::vector<KeywordRule> rules = [] {
        const RunSettings initial;
        std::vector<KeywordRule> made;
        made.push_back({{"groups", LabelList(GroupChoices, false), std::to_string(int{initial.GroupCount}),
                         "number of groups; group 1 is the majority"},
                        [](py::handle value, RunSettings& settings, std::optional<uint32_t>&) {
                            const std::string values = "{" + LabelList(GroupChoices, false) + "}";
                            const auto number = WholeNumber("groups", value, "an int in " + values);
                            const auto count =
                                number ? ValueOfLabel(GroupChoices, std::to_string(*number)) : std::nullopt;
                            if (!count) throw py::value_error("groups: " + Shown(value) + " not in " + values);
                            settings.GroupCount = *count;
                        }});
        made.push_back(ChoiceKeyword<bool>("discrimination", DiscriminationChoices, initial.MinorityDiscrimination,
                                           "'exists': minorities see group 1 at distance 4 instead of 2",
                                           [](RunSettings& settings, bool v) { settings.MinorityDiscrimination = v; }));
        made.push_back({{"rounds", Range(1, MostRounds), std::to_string(initial.RoundLimit),
                         "rounds after which the run ends at the latest"},
                        [](py::handle value, RunSettings& settings, std::optional<uint32_t>&) {
                            settings.RoundLimit = static_cast<int32_t>(WholeNumberIn("rounds", value, 1, MostRounds));
                        }});
        made.push_back(ChoiceKeyword<SearchArea>("search", SearchChoices, SearchAreaOf(initial),
                                                 "rings searched round the agent, or the whole grid",
                                                 [](RunSettings& settings, SearchArea v) { SetSearchArea(settings, v); }));
        made.push_back(ChoiceKeyword<Decay>("decay", DecayChoices, initial.DecayOption,
                                            "'nb' and '0': no decay; 'k': a neighbour at distance r weighs 1/r^k",
                                            [](RunSettings& settings, Decay v) { settings.DecayOption = v; }));
        made.push_back(ChoiceKeyword<ImpactShape>("shape", ShapeChoices, initial.Shape,
                                                  "how a social distance d turns into a weight",
                                                  [](RunSettings& settings, ImpactShape v) { settings.Shape = v; }));
        made.push_back({{"seed", Range(0, MostSeed) + ", or None", "None",
                         "the run's seed; None takes one from the clock, which sim.seed then tells"},
                        [](py::handle value, RunSettings&, std::optional<uint32_t>& seed) {
                            if (value.is_none()) return;
                            seed = static_cast<uint32_t>(WholeNumberIn("seed", value, 0, MostSeed, ", or None"));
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

    RunArguments arguments;
    std::optional<uint32_t> seed;
    for (std::size_t i = 0; i < rules.size(); ++i) {
        if (given[i]) rules[i].Read(given[i], arguments.Settings, seed);
    }
    // One seed for the whole run, so that sim.seed repeats it.
    arguments.Seed = seed ? *seed : MersenneSource::ClockSeed();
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
