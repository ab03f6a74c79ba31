#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace vantiro {

/// The number that `text` writes in decimal digits, if it is one from `least` to `most`.
/// Only the digits 0 to 9 are taken: no sign, space, base prefix or exponent, and a leading
/// zero is just a zero ("010" is ten), so every front end reads a number the same way.
std::optional<uint64_t> ParseDecimal(std::string_view text, uint64_t least, uint64_t most);

}  // namespace vantiro
