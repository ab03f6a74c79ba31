#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "world_state.h"

namespace vantiro {

/// A log line holds at most this many characters; longer text is cut after every append.
inline constexpr std::size_t LogLineLength = 50;

/// "#<round> : <moves>" followed by two spaces.
std::string LogRoundText(int32_t roundNo, int32_t movesThisRound);

/// "Normal End of Job" and one line per row 0..GroupCount of the social-distance matrix, each
/// value preceded by a space, in fixed point with one decimal and `decimalSeparator`.
std::vector<std::string> FinalReportLines(const WorldState& world, std::string_view decimalSeparator);

}  // namespace vantiro
