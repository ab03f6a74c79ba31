#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

namespace vantiro {

/// A whole number from `least` to `most` in decimal digits only, as ParseDecimal reads it.
CLI::Validator DecimalIn(uint64_t least, uint64_t most);
/// A comma-separated list of `choices`, none listed twice.
CLI::Validator ListOf(const std::vector<std::string>& choices);
/// A comma-separated list of whole numbers from `least` to `most`, none listed twice (by value:
/// "10,010" lists ten twice).
CLI::Validator DecimalListIn(uint64_t least, uint64_t most);

/// The items of a comma-separated list.
std::vector<std::string> SplitList(const std::string& list);

/// Parses the command line into `app`, which has a --version flag. Returns the exit status
/// when there is nothing more to do: --help or --version written to `out` (Success, or Failed
/// when that write fails), or bad options reported on `err` in one line (Refused).
std::optional<int> ParseOptions(CLI::App& app, int argc, const char* const* argv, std::ostream& out,
                                std::ostream& err);

/// The program's name and version, as --version prints it.
std::string VersionText(const std::string& program);

}  // namespace vantiro
