#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <pybind11/pybind11.h>

#include "model/setting_key.h"
#include "model/setting_table.h"

namespace vantiro::python {

// Python values read as the values of settings, each refusal a TypeError or ValueError that
// names the keyword and what it takes.

/// A value as a message shows it: its repr, cut short when long.
std::string Shown(pybind11::handle value);
bool IsDigits(std::string_view text);
/// The labels of the setting's choices as the values to pass: quoted when they are strings in
/// Python.
std::string LabelList(SettingKey key, bool quoted);
/// The setting's value that its table reads from `text`, if it is one.
std::optional<SettingValue> ValueOfText(SettingKey key, const std::string& text);
/// TypeError: `value` is not of the type `wanted` names.
[[noreturn]] void WrongType(const std::string& keyword, pybind11::handle value, const std::string& wanted);
/// Whether `value` is a truth value: Python's bool, or numpy's, as a column of a table holds it.
bool IsTruthValue(pybind11::handle value);
/// The whole number that `value` stands for, or nullopt when it lies beyond a long long.
/// Anything that is not an int (a truth value included, though Python counts it as one) raises
/// TypeError.
std::optional<long long> WholeNumber(const std::string& keyword, pybind11::handle value, const std::string& wanted);
/// The whole number from `least` to `most` that `value` is; `alternative` names what else the
/// keyword takes.
long long WholeNumberIn(const std::string& keyword, pybind11::handle value, long long least, long long most,
                        const std::string& alternative = "");
/// The text of a str `value`, or TypeError asking for `wanted`; a str that UTF-8 cannot hold
/// reads as no setting's text.
std::string TextOf(const std::string& keyword, pybind11::handle value, const std::string& wanted);
/// The value of the label that the str `value` holds; `otherTypes` names what else the
/// keyword takes, for the message when `value` is no str.
SettingValue ChoiceOf(SettingKey key, const std::string& keyword, pybind11::handle value,
                      const std::string& otherTypes = "");
/// The value that the table's reader of `key` reads from the text, or ValueError with its message.
SettingValue Parsed(SettingKey key, const std::string& keyword, const std::string& text);

}  // namespace vantiro::python
