/*
 * Turns a run's progress and its final matrix into log lines. Text is built piece by piece through
 * AppendCut, so a line stays within LogLineLength however many pieces it gets.
 */
#include "run_log.h"

#include <charconv>

namespace vantiro {
namespace {

void AppendCut(std::string& text, std::string_view piece) {
    text += piece;
    if (text.size() > LogLineLength) text.resize(LogLineLength);
}

std::string MatrixValueText(double value, std::string_view decimalSeparator) {
    // std::to_chars writes a point whatever the locale, so replacing that one character is enough:
    // 2.0 with "," gives "2,0".
    char buffer[64];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 1).ptr;
    std::string text(buffer, end);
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
