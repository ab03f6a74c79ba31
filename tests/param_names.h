#pragma once

#include <cctype>
#include <string>
#include <vector>

namespace vantiro::testing {

/// A test name made of command-line arguments: letters and digits kept, the rest '_'.
inline std::string ArgumentsName(const std::vector<std::string>& args) {
    std::string name;
    for (const auto& arg : args) {
        for (char c : arg) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    }
    return name;
}

}  // namespace vantiro::testing
