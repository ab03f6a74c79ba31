/*
 * Maps slider positions to rounds a second and back on a logarithmic scale, where equal steps
 * multiply the rate equally; full speed, rate 0, lies outside it.
 */
#include "ui/run_pace.h"

#include <algorithm>
#include <cmath>

namespace vantiro {

double RateAt(int position) {
    if (position >= FullSpeedPosition) return 0.0;
    // The curve alone would miss a menu rate: 4 rounds to position 28, where the curve gives about
    // 4.09, and PaceOfRate matches exact rates only.
    for (const PaceChoice& choice : PaceChoices) {
        if (choice.RoundsPerSecond > 0 && PositionOf(choice.RoundsPerSecond) == position) return choice.RoundsPerSecond;
    }
    const double step = std::clamp(position, 0, SliderSteps) / static_cast<double>(SliderSteps);
    return SlowestRate * std::pow(FastestRate / SlowestRate, step);
}

int PositionOf(double roundsPerSecond) {
    if (roundsPerSecond <= 0.0) return FullSpeedPosition;
    const double step = std::log(roundsPerSecond / SlowestRate) / std::log(FastestRate / SlowestRate);
    return std::clamp(static_cast<int>(std::lround(step * SliderSteps)), 0, SliderSteps);
}

std::optional<Pace> PaceOfRate(double roundsPerSecond) {
    for (const PaceChoice& choice : PaceChoices) {
        if (choice.RoundsPerSecond == roundsPerSecond) return choice.Value;
    }
    return std::nullopt;
}

}  // namespace vantiro
