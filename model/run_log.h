#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/run_display.h"
#include "model/world_state.h"

namespace vantiro {

/// A log line holds at most this many characters; longer text is cut after every append.
inline constexpr std::size_t LogLineLength = 50;

/// "#<round> : <moves>" followed by two spaces.
std::string LogRoundText(int32_t roundNo, int32_t movesThisRound);

/// "Normal End of Job" and one line per row 0..GroupCount of the social-distance matrix, each
/// value preceded by a space, in fixed point with one decimal and `decimalSeparator`.
std::vector<std::string> FinalReportLines(const WorldState& world, std::string_view decimalSeparator);

/// A display that hands each log line of a run, as the window's log receives it, to a sink.
class RunLogLines : public RunDisplay {
public:
    using Sink = std::function<void(const std::string& line)>;
    explicit RunLogLines(Sink sink, std::string decimalSeparator = ".")
        : sink_(std::move(sink)), decimalSeparator_(std::move(decimalSeparator)) {}

    void LogRound(int32_t roundNo, int32_t movesThisRound) override {
        sink_(LogRoundText(roundNo, movesThisRound));
    }
    void FinalReport(const WorldState& world) override {
        for (const std::string& line : FinalReportLines(world, decimalSeparator_)) sink_(line);
    }

private:
    Sink sink_;
    std::string decimalSeparator_;
};

}  // namespace vantiro
