#include "python/setting_arguments.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <utility>

#include <pybind11/numpy.h>

#include "model/random_source.h"
#include "model/setting_choices.h"
#include "model/setting_text.h"
#include "model/world_request.h"
#include "model/setting_table.h"
#include "python/python_values.h"

namespace py = pybind11;

namespace vantiro::python {
namespace {

constexpr long long MostSeed = std::numeric_limits<uint32_t>::max();

/// What the arguments have given so far.
struct Reading {
    RunSettings Settings;
    // GroupCount has a default, so its value alone cannot tell whether the caller chose it;
    // ApplyWorld is told through this flag.
    bool GroupsGiven = false;
    std::optional<uint32_t> Seed;
    WorldRequest World;
};

/// Gives the run the value of `key`: a world's setting to the world, which is checked once it is
/// whole (ApplyWorld), any other to the settings.
void Put(SettingKey key, const SettingValue& value, Reading& reading) {
    if (Describe(key).World) {
        Give(reading.World, key, value);
    } else {
        Describe(key).Put(value, reading.Settings);
    }
}

/// A keyword as help() shows it, how its value is read, and what CHOICES lists for it.
struct KeywordRule {
    /// The setting it gives; none for the seed, which the run takes beside its settings.
    std::optional<SettingKey> Key;
    SettingKeyword Keyword;
    /// Reads `value`, naming it `keyword` in messages: a sweep's size reads its sides as rows.
    std::function<void(const std::string& keyword, py::handle value, Reading& reading)> Read;
    /// Null where the values are no list of choices or a range.
    std::function<py::object()> Values;
};

py::object RangeOf(long long least, long long most) {
    return py::module_::import("builtins").attr("range")(least, most + 1);
}

/// The default of `key` as a Python literal: the table's text, a number unquoted; None where the
/// setting has none or may not apply (a start map fixes it).
std::string DefaultLiteral(SettingKey key) {
    const SettingDescription& setting = Describe(key);
    const auto value = setting.Default(RunSettings{});
    if (!value || setting.Applies != nullptr) return "None";
    if (const bool* truth = std::get_if<bool>(&*value)) return *truth ? "True" : "False";
    const std::string text = setting.Write(*value);
    return IsDigits(text) ? text : "'" + text + "'";
}

/// The keyword of `setting` with these values: a world's takes None too, for its default.
SettingKeyword KeywordOfRow(const SettingDescription& setting, const std::string& values) {
    return {std::string(setting.Name), values + (setting.World ? ", or None" : ""), DefaultLiteral(setting.Key),
            setting.KeywordHelp};
}

/// A whole-number keyword: an int from `least` to `most`.
KeywordRule WholeNumberRule(const SettingDescription& setting, long long least, long long most) {
    const SettingKey key = setting.Key;
    return {key, KeywordOfRow(setting, RangeText(least, most)),
            [key, least, most](const std::string& keyword, py::handle value, Reading& reading) {
                if (value.is_none() && Describe(key).World) return;
                Put(key, static_cast<int32_t>(WholeNumberIn(keyword, value, least, most)), reading);
            },
            [least, most] { return RangeOf(least, most); }};
}

/// A choice whose labels are truth values' words: a bool, or one of the labels.
KeywordRule TruthRule(const SettingDescription& setting) {
    const SettingKey key = setting.Key;
    return {key, KeywordOfRow(setting, "False, True, or " + LabelList(key, true)),
            [key](const std::string& keyword, py::handle value, Reading& reading) {
                if (value.is_none() && Describe(key).World) return;
                const bool truth = IsTruthValue(value) ? PyObject_IsTrue(value.ptr()) == 1
                                                       : std::get<bool>(ChoiceOf(key, keyword, value, "a bool or "));
                Put(key, truth, reading);
            },
            [key] {
                py::list truths;
                for (const std::string& label : Describe(key).Choices) {
                    truths.append(py::bool_(std::get<bool>(*ValueOfText(key, label))));
                }
                return py::tuple(truths);
            }};
}

/// A choice: a str of its labels, or, where labels are whole numbers ('0' to '4'), an int
/// between the least and the most of them.
KeywordRule ChoiceRule(const SettingDescription& setting) {
    const SettingKey key = setting.Key;
    std::vector<long long> numbers;
    std::string words;
    for (const std::string& label : setting.Choices) {
        if (IsDigits(label)) {
            numbers.push_back(std::stoll(label));
        } else {
            words.append(words.empty() ? "" : ", ").append("'" + label + "'");
        }
    }
    std::sort(numbers.begin(), numbers.end());
    if (numbers.empty()) {
        return {key, KeywordOfRow(setting, LabelList(key, true)),
                [key](const std::string& keyword, py::handle value, Reading& reading) {
                    if (value.is_none() && Describe(key).World) return;
                    Put(key, ChoiceOf(key, keyword, value), reading);
                },
                [key] {
                    py::list labels;
                    for (const std::string& label : Describe(key).Choices) labels.append(py::str(label));
                    return py::tuple(labels);
                }};
    }
    const long long least = numbers.front(), most = numbers.back();
    const std::string alternative = words.empty() ? "" : ", or " + words;
    return {key, KeywordOfRow(setting, RangeText(least, most) + alternative),
            [key, least, most, alternative](const std::string& keyword, py::handle value, Reading& reading) {
                if (value.is_none() && Describe(key).World) return;
                if (PyUnicode_Check(value.ptr())) {
                    Put(key, ChoiceOf(key, keyword, value), reading);
                    return;
                }
                const long long number = WholeNumberIn(keyword, value, least, most, alternative);
                const auto chosen = ValueOfText(key, std::to_string(number));
                if (!chosen) {
                    throw py::value_error(keyword + ": " + Shown(value) + " is not one of " + LabelList(key, false));
                }
                Put(key, *chosen, reading);
            },
            [key, numbers] {
                py::list values;
                for (const long long number : numbers) values.append(py::int_(number));
                for (const std::string& label : Describe(key).Choices) {
                    if (!IsDigits(label)) values.append(py::str(label));
                }
                return py::tuple(values);
            }};
}

/// Any other setting: a str that its table reads.
KeywordRule TextRule(const SettingDescription& setting) {
    const SettingKey key = setting.Key;
    if (setting.Read == nullptr) {
        throw std::logic_error("the setting " + std::string(setting.Name) + " is read from no text: give it a keyword");
    }
    return {key, KeywordOfRow(setting, "a str: " + setting.Range),
            [key](const std::string& keyword, py::handle value, Reading& reading) {
                if (value.is_none() && Describe(key).World) return;
                Put(key, Parsed(key, keyword, TextOf(keyword, value, "a str")), reading);
            },
            nullptr};
}

/// The keyword that the row of `key` makes: a choice, a whole number in its bounds, or a text.
KeywordRule TableRule(SettingKey key) {
    const SettingDescription& setting = Describe(key);
    const auto initial = setting.Default(RunSettings{});
    if (!setting.Choices.empty()) {
        return initial && std::holds_alternative<bool>(*initial) ? TruthRule(setting) : ChoiceRule(setting);
    }
    if (setting.Most != 0) return WholeNumberRule(setting, setting.Least, setting.Most);
    return TextRule(setting);
}

// How the keywords that the table's rows do not tell read their values.

/// A number in {2, 3, 4}, or None, so that shares or a start map can give the groups.
void ReadGroups(const std::string& keyword, py::handle value, Reading& reading) {
    if (value.is_none()) return;
    const std::string values = "{" + LabelList(SettingKey::Groups, false) + "}";
    const auto number = WholeNumber(keyword, value, "an int in " + values + ", or None");
    const auto count = number ? ValueOfText(SettingKey::Groups, std::to_string(*number)) : std::nullopt;
    if (!count) throw py::value_error(keyword + ": " + Shown(value) + " not in " + values);
    Put(SettingKey::Groups, *count, reading);
    reading.GroupsGiven = true;
}

py::object GroupValues() {
    py::list groups;
    for (const std::string& label : Describe(SettingKey::Groups).Choices) groups.append(py::int_(std::stoi(label)));
    return py::tuple(groups);
}

/// Rings as an int, or the command line's words: "global", and the text of a number ('9').
void ReadSearch(const std::string& keyword, py::handle value, Reading& reading) {
    if (PyUnicode_Check(value.ptr())) {
        Put(SettingKey::Search, Parsed(SettingKey::Search, keyword, TextOf(keyword, value, "")), reading);
        return;
    }
    const long long rings = WholeNumberIn(keyword, value, 1, MaxSearchRings, ", or 'global'");
    Put(SettingKey::Search, SearchArea{static_cast<int32_t>(rings)}, reading);
}

py::object SearchValues() {
    py::list rings;
    for (int32_t ring = 1; ring <= MaxSearchRings; ++ring) rings.append(py::int_(ring));
    rings.append(py::str(SearchLabel(GlobalSearch)));
    return py::tuple(rings);
}

/// As the command lines read it: any count that fits, 0 too, so that one the world cannot hold
/// is refused once the world is known (ApplyWorld), naming that world's range.
KeywordRule AgentsRule() {
    KeywordRule agents = WholeNumberRule(Describe(SettingKey::Agents), 1, int64_t{MaxSide} * MaxSide - 1);
    agents.Read = [inRange = agents.Read](const std::string& keyword, py::handle value, Reading& reading) {
        if (!value.is_none()) {
            const auto count = WholeNumber(keyword, value, "an int from 1 to the cells less one");
            if (count && *count >= 0 && *count <= std::numeric_limits<int32_t>::max()) {
                Give(reading.World, SettingKey::Agents, static_cast<int32_t>(*count));
                return;
            }
        }
        inRange(keyword, value, reading);
    };
    return agents;
}

void ReadDensity(const std::string& keyword, py::handle value, Reading& reading) {
    if (value.is_none()) return;
    // The decimal that the float's repr writes, read exactly: 0.8 is 0.8.
    const std::string text = PyFloat_Check(value.ptr()) ? std::string(py::repr(value))
                                                        : TextOf(keyword, value, "a float or str such as 0.8");
    Give(reading.World, SettingKey::Density, Parsed(SettingKey::Density, keyword, text));
}

void ReadShares(const std::string& keyword, py::handle value, Reading& reading) {
    if (value.is_none()) return;
    const std::string wanted = "a list or tuple of ints such as [60, 40]";
    if (!PyList_Check(value.ptr()) && !PyTuple_Check(value.ptr())) WrongType(keyword, value, wanted);
    std::string text;
    for (const py::handle share : value) {
        const auto number = WholeNumber(keyword, share, wanted);
        // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) on "literal" + std::string.
        if (!text.empty()) text += '/';
        text += number ? std::to_string(*number) : std::string("?");
    }
    std::string error;
    int count = 0;
    const auto shares = ParseShares(text, count, error);
    if (!shares) throw py::value_error(keyword + ": " + error);
    Give(reading.World, SettingKey::Shares, *shares);
}

void ReadStart(const std::string& keyword, py::handle value, Reading& reading) {
    if (value.is_none()) return;
    const auto array = py::reinterpret_borrow<py::object>(value);
    if (!py::isinstance<py::array_t<uint8_t>>(array) || py::array(array).ndim() != 2) {
        WrongType(keyword, value, "a 2-D numpy array of dtype uint8");
    }
    const auto map = py::array_t<uint8_t, py::array::c_style | py::array::forcecast>::ensure(array);
    const auto rows = map.shape(0), cols = map.shape(1);
    if (rows > MaxSide || cols > MaxSide) {
        throw py::value_error(keyword + ": the array has shape (" + std::to_string(rows) + ", " + std::to_string(cols) +
                              "); a side holds at most " + std::to_string(MaxSide));
    }
    std::vector<uint8_t> groups(map.data(), map.data() + map.size());
    std::string error;
    auto made = MakeStartMap(static_cast<int32_t>(rows), static_cast<int32_t>(cols), std::move(groups), error);
    if (!made) throw py::value_error(keyword + ": " + error);
    Give(reading.World, SettingKey::Start, std::move(made));
}

/// The rule of the keyword that gives `key`: the one its row makes (TableRule), but for the
/// settings whose keywords take more than a row tells; none for the size, which a run takes as
/// its rows and cols (a sweep's list takes sizes: sweep_call.cpp).
std::optional<KeywordRule> RuleOf(SettingKey key) {
    const SettingDescription& setting = Describe(key);
    switch (key) {
        case SettingKey::Groups:
            return KeywordRule{key, {std::string(setting.Name), LabelList(key, false) + ", or None", "None", setting.KeywordHelp},
                               ReadGroups, GroupValues};
        case SettingKey::Search:
            return KeywordRule{key, KeywordOfRow(setting, RangeText(1, MaxSearchRings) + ", or 'global'"), ReadSearch,
                               SearchValues};
        case SettingKey::Size: return std::nullopt;
        case SettingKey::Agents: return AgentsRule();
        case SettingKey::Density:
            return KeywordRule{key, KeywordOfRow(setting, "a float or str between 0 and 1"), ReadDensity, nullptr};
        case SettingKey::Shares:
            return KeywordRule{
                key, KeywordOfRow(setting, "a sequence of " + RangeText(MinGroups, MaxGroups) + " ints summing to 100"),
                ReadShares, nullptr};
        case SettingKey::Start:
            return KeywordRule{key, KeywordOfRow(setting, "a 2-D numpy uint8 array"), ReadStart, nullptr};
        default: return TableRule(key);
    }
}

KeywordRule SeedRule() {
    return {std::nullopt,
            {"seed", RangeText(0, MostSeed) + ", or None", "None",
             "the run's seed; None takes one from the clock, which sim.seed then tells"},
            [](const std::string& keyword, py::handle value, Reading& reading) {
                if (value.is_none()) return;
                reading.Seed = static_cast<uint32_t>(WholeNumberIn(keyword, value, 0, MostSeed, ", or None"));
            },
            [] { return RangeOf(0, MostSeed); }};
}

/// The keywords in the table's order, the seed after the run's settings: the world's come after
/// the settings that vantiro-run had before it.
const std::vector<KeywordRule>& Rules() {
    static const std::vector<KeywordRule> rules = [] {
        std::vector<KeywordRule> made;
        for (const SettingDescription& setting : SettingTable()) {
            if (setting.World && std::none_of(made.begin(), made.end(), [](const KeywordRule& r) { return !r.Key; })) {
                made.push_back(SeedRule());
            }
            if (auto rule = RuleOf(setting.Key)) made.push_back(std::move(*rule));
        }
        return made;
    }();
    return rules;
}

std::string KeywordNames() {
    std::string names;
    for (const KeywordRule& rule : Rules()) names += (names.empty() ? "" : ", ") + rule.Keyword.Name;
    return names;
}

/// A setting's value as sim.settings holds it: a bool for the discrimination, a tuple for the
/// shares, an array for a start map, and otherwise the command line's word, as an int where it
/// is a number.
py::object PythonValue(SettingKey key, const SettingValue& value) {
    if (const bool* truth = std::get_if<bool>(&value)) return py::bool_(*truth);
    if (const auto* shares = std::get_if<GroupShares>(&value)) {
        py::list listed;
        for (std::size_t g = 1; g < shares->size(); ++g) {
            if ((*shares)[g] != 0) listed.append(py::int_((*shares)[g]));
        }
        return py::tuple(listed);
    }
    if (const auto* start = std::get_if<std::shared_ptr<const StartMap>>(&value)) {
        const StartMap& map = **start;
        py::array_t<uint8_t> array({map.Rows, map.Cols});
        std::copy(map.Groups.begin(), map.Groups.end(), array.mutable_data());
        return array;
    }
    const std::string text = Describe(key).Write(value);
    if (IsDigits(text)) return py::int_(std::stoll(text));
    return py::str(text);
}

}  // namespace

std::string KeywordOf(SettingKey key) { return std::string(SettingName(key)); }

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
        if (given[i]) rules[i].Read(rules[i].Keyword.Name, given[i], reading);
    }
    if (const auto problem = ApplyWorld(reading.World, reading.GroupsGiven, reading.Settings)) {
        throw py::value_error(ProblemText(*problem, KeywordOf));
    }
    RunArguments arguments;
    arguments.Settings = reading.Settings;
    // One seed for the whole run, so that sim.seed repeats it.
    arguments.Seed = reading.Seed ? *reading.Seed : MersenneSource::ClockSeed();
    return arguments;
}

void ReadSettingValue(SettingKey key, py::handle value, RunSettings& settings, WorldRequest& world,
                      std::string_view named) {
    for (const KeywordRule& rule : Rules()) {
        if (rule.Key != key) continue;
        Reading reading;
        reading.Settings = settings;
        reading.World = world;
        rule.Read(named.empty() ? rule.Keyword.Name : std::string(named), value, reading);
        settings = reading.Settings;
        world = reading.World;
        return;
    }
    throw std::logic_error("no keyword gives " + std::string(SettingName(key)));
}

py::dict SettingsDict(const RunSettings& settings, uint32_t seed) {
    py::dict named;
    for (const KeywordRule& rule : Rules()) {
        if (!rule.Key) {
            named[rule.Keyword.Name.c_str()] = py::int_(seed);
            continue;
        }
        const SettingDescription& setting = Describe(*rule.Key);
        // Those a start map fixes read back as None beside it.
        const bool applies = setting.Applies == nullptr || setting.Applies(settings);
        const auto value = applies ? setting.Get(settings) : std::nullopt;
        named[rule.Keyword.Name.c_str()] = value ? PythonValue(setting.Key, *value) : py::none();
    }
    return named;
}

py::dict SettingValues() {
    py::dict values;
    for (const KeywordRule& rule : Rules()) {
        if (rule.Values) values[rule.Keyword.Name.c_str()] = rule.Values();
    }
    return values;
}

py::tuple SettingRows() {
    py::list rows;
    for (const SettingDescription& setting : SettingTable()) {
        py::list choices;
        for (const std::string& label : setting.Choices) choices.append(py::str(label));
        const auto initial = setting.Default(RunSettings{});
        py::dict row;
        row["name"] = py::str(std::string(setting.Name));
        row["choices"] = py::tuple(choices);
        row["world"] = py::bool_(setting.World);
        row["swept"] = py::bool_(setting.Swept);
        // What a column of the setting holds in a sweep's table.
        row["whole"] = py::bool_(initial && std::holds_alternative<int32_t>(*initial));
        rows.append(std::move(row));
    }
    return py::tuple(rows);
}

// Checks a group number against the run's own count: with 3 groups, 1 to 3 pass, while 0 and 4
// raise ValueError and True raises TypeError. The cast at the end loses nothing, because the upper
// bound is itself a uint8_t.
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
