#pragma once

#include <algorithm>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "model/decimal_number.h"
#include "model/setting_table.h"

namespace vantiro {

/// A whole number from `least` to `most` in decimal digits only, as ParseDecimal reads it.
CLI::Validator DecimalIn(uint64_t least, uint64_t most);
/// A comma-separated list of `choices`, none listed twice.
CLI::Validator ListOf(const std::vector<std::string>& choices);
/// A comma-separated list of whole numbers from `least` to `most`, none listed twice (by value:
/// "10,010" lists ten twice).
CLI::Validator DecimalListIn(uint64_t least, uint64_t most);

/// A file or folder name that is not an option: "--metrics" after "--grid-out" is far more likely
/// a forgotten name than a file called that, which can still be named "./--metrics".
CLI::Validator FileName();

/// The items of a comma-separated list.
std::vector<std::string> SplitList(const std::string& list);

/// Adds `name`, taking a whole number from `least` to `most` and handing it to `take`; one pair
/// of bounds both checks and reads the number.
template <typename Take>
CLI::Option* AddDecimalOption(CLI::App& app, const std::string& name, uint64_t least, uint64_t most, Take take,
                              const std::string& help) {
    return app
        .add_option_function<std::string>(
            name, [least, most, take](const std::string& text) { take(*ParseDecimal(text, least, most)); }, help)
        ->check(DecimalIn(least, most))
        ->type_name("NUMBER");
}

/// Adds `name`, taking a comma-separated list of values that `parse(item, error)` reads, none
/// twice (by value: "10,010" lists ten twice), and handing them to `take`.
template <typename T, typename Take, typename Parse>
CLI::Option* AddParsedListOption(CLI::App& app, const std::string& name, Take take, Parse parse, const std::string& type,
                                 const std::string& help) {
    const auto read = [parse](const std::string& list, std::vector<T>& into, std::string& error) {
        into.clear();
        for (const std::string& item : SplitList(list)) {
            if (item.empty()) {
                error = "the list '" + list + "' has an empty item";
                return false;
            }
            auto value = parse(item, error);
            if (!value) return false;
            if (std::find(into.begin(), into.end(), *value) != into.end()) {
                error = "the list '" + list + "' names '" + item + "' twice";
                return false;
            }
            into.push_back(*value);
        }
        return true;
    };
    return app
        .add_option_function<std::string>(
            name,
            [take, read](const std::string& list) {
                std::vector<T> values;
                std::string error;
                read(list, values, error);
                take(std::move(values));
            },
            help)
        ->check(CLI::Validator(
            [read](std::string& list) -> std::string {
                std::vector<T> ignored;
                std::string error;
                return read(list, ignored, error) ? std::string() : error;
            },
            ""))
        ->type_name(type);
}

/// The same into `values`, which holds the default.
template <typename T, typename Parse>
CLI::Option* AddParsedListOption(CLI::App& app, const std::string& name, std::vector<T>& values, Parse parse,
                                 const std::string& type, const std::string& help) {
    return AddParsedListOption<T>(
        app, name, [&values](std::vector<T> read) { values = std::move(read); }, parse, type, help);
}

/// A setting as a command line names it: "--size".
inline std::string OptionWord(SettingKey key) { return "--" + std::string(SettingName(key)); }

/// Parses the command line into `app`, which has a --version flag. Returns the exit status
/// when there is nothing more to do: --help or --version written to `out` (Success, or Failed
/// when that write fails), or bad options reported on `err` in one line (Refused).
std::optional<int> ParseOptions(CLI::App& app, int argc, const char* const* argv, std::ostream& out,
                                std::ostream& err);

/// The program's name and version, as --version prints it.
std::string VersionText(const std::string& program);

}  // namespace vantiro
