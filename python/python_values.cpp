/*
 * Reads Python objects as setting values and words the exceptions for those that do not fit.
 * Numbers pass through WholeNumber, which settles type and overflow, then WholeNumberIn, which
 * adds the range. Labels become UTF-8 text and go to the reader that Describe gives for the
 * setting, as written values do in Parsed.
 */
#include "python/python_values.h"

#include <algorithm>

#include "model/setting_table.h"
#include "model/setting_text.h"

namespace py = pybind11;

namespace vantiro::python {

std::string Shown(py::handle value) {
    std::string text = py::repr(value);
    constexpr std::size_t Longest = 40;
    if (text.size() > Longest) text = text.substr(0, Longest - 3) + "...";
    return text;
}

bool IsDigits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string LabelList(SettingKey key, bool quoted) {
    std::string list;
    for (const std::string& label : Describe(key).Choices) {
        if (!list.empty()) list += ", ";
        list.append(quoted ? "'" : "").append(label).append(quoted ? "'" : "");
    }
    return list;
}

std::optional<SettingValue> ValueOfText(SettingKey key, const std::string& text) {
    // ChoiceOf words its refusal from the labels, so the reader's message is dropped here; Parsed
    // passes it on.
    std::string ignored;
    return Describe(key).Read(text, ignored);
}

[[noreturn]] void WrongType(const std::string& keyword, py::handle value, const std::string& wanted) {
    throw py::type_error(keyword + ": " + Shown(value) + " is of type " + Py_TYPE(value.ptr())->tp_name + "; give " +
                         wanted);
}

bool IsTruthValue(py::handle value) {
    if (PyBool_Check(value.ptr())) return true;
    // numpy's bool_ does not derive from Python's bool, so the check above misses it.
    return py::isinstance(value, py::module_::import("numpy").attr("bool_"));
}

std::optional<long long> WholeNumber(const std::string& keyword, py::handle value, const std::string& wanted) {
    // Python's bool is a subclass of int and passes PyIndex_Check, so without the first test True
    // would read as 1.
    if (IsTruthValue(value) || !PyIndex_Check(value.ptr())) WrongType(keyword, value, wanted);
    const auto number = py::reinterpret_steal<py::object>(PyNumber_Index(value.ptr()));
    if (!number) throw py::error_already_set();
    int overflow = 0;
    const long long result = PyLong_AsLongLongAndOverflow(number.ptr(), &overflow);
    // -1 is both a legal result and the error mark, and only a pending exception tells them apart.
    // Overflow also returns -1, but sets no exception, so it falls through to the next test.
    if (result == -1 && PyErr_Occurred()) throw py::error_already_set();
    if (overflow != 0) return std::nullopt;
    return result;
}

long long WholeNumberIn(const std::string& keyword, py::handle value, long long least, long long most,
                        const std::string& alternative) {
    const auto number = WholeNumber(keyword, value, "an int from " + RangeText(least, most) + alternative);
    // An int too large for long long comes back empty and gets the same ValueError as one just
    // outside the range.
    if (!number || *number < least || *number > most) {
        throw py::value_error(keyword + ": " + Shown(value) + " is not a whole number from " + RangeText(least, most) +
                              alternative);
    }
    return *number;
}

std::string TextOf(const std::string& keyword, py::handle value, const std::string& wanted) {
    if (!PyUnicode_Check(value.ptr())) WrongType(keyword, value, wanted);
    Py_ssize_t size = 0;
    const char* text = PyUnicode_AsUTF8AndSize(value.ptr(), &size);
    if (text == nullptr) {
        PyErr_Clear();  // a str that UTF-8 cannot hold is no setting either
        // The byte 0xFF occurs in no UTF-8 text, so no str that converts can give this result.
        return "\xff";
    }
    return std::string(text, static_cast<std::size_t>(size));
}

SettingValue ChoiceOf(SettingKey key, const std::string& keyword, py::handle value, const std::string& otherTypes) {
    const std::string values = "{" + LabelList(key, true) + "}";
    if (const auto chosen = ValueOfText(key, TextOf(keyword, value, otherTypes + "a str in " + values))) return *chosen;
    throw py::value_error(keyword + ": " + Shown(value) + " not in " + values);
}

SettingValue Parsed(SettingKey key, const std::string& keyword, const std::string& text) {
    std::string error;
    auto value = Describe(key).Read(text, error);
    if (!value) throw py::value_error(keyword + ": " + error);
    return *value;
}

}  // namespace vantiro::python
