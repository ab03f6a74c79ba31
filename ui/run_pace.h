#pragma once

#include <array>
#include <optional>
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

// The speed slider: positions 0 to SliderSteps stand for rounds a second from SlowestRate to
// FastestRate on a logarithmic scale, and one position more for Full speed. The menu's paces
// are points on it.
inline constexpr double SlowestRate = 0.25;
inline constexpr double FastestRate = 100.0;
inline constexpr int SliderSteps = 60;
inline constexpr int FullSpeedPosition = SliderSteps + 1;

/// The rounds a second at a slider position: the menu's own rate where a menu pace stands, 0
/// for Full speed.
double RateAt(int position);
/// The slider position nearest to `roundsPerSecond` (0 for Full speed).
int PositionOf(double roundsPerSecond);
/// The menu pace of exactly `roundsPerSecond`, if one has it.
std::optional<Pace> PaceOfRate(double roundsPerSecond);

}  // namespace vantiro
