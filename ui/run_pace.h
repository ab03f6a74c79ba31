#pragma once

#include <array>
#include <string_view>

namespace vantiro {

/// How fast the window plays a run.
enum class Pace { Slow, Normal, Fast, FullSpeed };

struct PaceChoice {
    Pace Value;
    std::string_view Caption;
    /// Rounds played a second; 0 for as fast as the machine can.
    int RoundsPerSecond;
};

/// In the menu's order; Ctrl+1 to Ctrl+4 choose them.
inline constexpr std::array<PaceChoice, 4> PaceChoices{{{Pace::Slow, "Slow", 1},
                                                        {Pace::Normal, "Normal", 4},
                                                        {Pace::Fast, "Fast", 20},
                                                        {Pace::FullSpeed, "Full speed", 0}}};

constexpr const PaceChoice& ChoiceOf(Pace pace) { return PaceChoices[static_cast<std::size_t>(pace)]; }

}  // namespace vantiro
