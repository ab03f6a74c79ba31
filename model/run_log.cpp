#include "model/run_log.h"

#include <array>
#include <cassert>
#include <charconv>
#include <limits>
#include <system_error>

namespace vantiro {
namespace {

void AppendCut(std::string& text, std::string_view piece) {
    text += piece;
    if (text.size() > LogLineLength) text.resize(LogLineLength);
}

/// The longest fixed-point text of a double with one decimal: a sign, the 309 digits of the
/// largest one, the point and the decimal. Infinities and NaNs ("inf", "-nan") are shorter.
constexpr std::size_t LongestValueText = 1 + std::numeric_limits<double>::max_exponent10 + 1 + 2;

/// As printf's "%.1f" writes `value`, whatever it is: -0.0 as "-0.0", a huge one in all its
/// digits (the line is cut afterwards), infinities and NaNs as "inf", "-inf", "nan", "-nan".
std::string MatrixValueText(double value, std::string_view decimalSeparator) {
    std::array<char, LongestValueText> buffer;
    const auto [end, error] =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed, 1);
    assert(error == std::errc{});
    std::string text(buffer.data(), error == std::errc{} ? end : buffer.data());
    if (const auto point = text.find('.'); point != std::string::npos) {
        text.replace(point, 1, decimalSeparator);
    }
    return text;
}

}  // namespace

std::string LogRoundText(int32_t roundNo, int32_t movesThisRound) {
    std::string round = "#";
    round.append(std::to_string(roundNo)).append(" : ");
    std::string text;
    AppendCut(text, round);
    AppendCut(text, std::to_string(movesThisRound).append("  "));
    return text;
}

std::vector<std::string> FinalReportLines(const WorldState& world, std::string_view decimalSeparator) {
    std::vector<std::string> lines{"Normal End of Job"};
    for (int i = 0; i <= world.GroupCount; ++i) {
        std::string text;
        // Column 0 is printed too. At four characters a value, as in " 2.0", 12 values fit whole
        // into 50.
        for (int j = 0; j <= world.GroupCount; ++j) {
            AppendCut(text, std::string(" ").append(MatrixValueText(world.SocialDistance[i][j], decimalSeparator)));
        }
        lines.push_back(std::move(text));
    }
    return lines;
}

}  // namespace vantiro
