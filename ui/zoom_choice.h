#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace vantiro {

/// How large View > Zoom shows the form: at a fixed factor, or as large as the screen allows.
enum class Zoom { Natural, OneAndAHalf, Double, Fit };

struct ZoomChoice {
    Zoom Value;
    /// The menu item's text, & before its key letter.
    std::string_view Caption;
    /// What the settings file keeps for it.
    std::string_view Key;
    /// Times the form's size at 100 %; 0 for Fit, which the screen decides.
    double Factor;
};

/// In the menu's order; zooming in and out steps through those with a factor.
inline constexpr std::array<ZoomChoice, 4> ZoomChoices{{{Zoom::Natural, "&100 %", "100", 1.0},
                                                       {Zoom::OneAndAHalf, "1&50 %", "150", 1.5},
                                                       {Zoom::Double, "&200 %", "200", 2.0},
                                                       {Zoom::Fit, "&Fit", "fit", 0.0}}};

constexpr const ZoomChoice& ChoiceOf(Zoom zoom) { return ZoomChoices[static_cast<std::size_t>(zoom)]; }

}  // namespace vantiro
