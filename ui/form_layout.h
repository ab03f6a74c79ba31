#pragma once

#include <QRect>

#include <array>
#include <optional>
#include <string_view>

namespace vantiro {

/// The faces the form names; fonts.h maps each to what this machine has.
enum class FormFace { ProportionalGothic, MonospacedGothic, Georgia, ArialBlack };

/// Where one control of the form stands and what it says, at 100 % (96 pixels per inch).
struct ControlPlace {
    /// The control's object name, which is also its member's name in MainForm.
    std::string_view Name;
    /// The control it lies in; the form itself when empty.
    std::string_view Parent;
    QRect Bounds;
    /// Its title, text or caption; empty for the boxes that show a picture or a number.
    std::string_view Caption;
    FormFace Face;
    int Pixels;
    bool Bold;
};

/// The form's client area at 100 %.
inline constexpr QSize FormNaturalSize(764, 698);
/// The form's own face, which its items and texts without a face of their own take.
inline constexpr ControlPlace FormFont{"mainForm", "", QRect(QPoint(0, 0), FormNaturalSize), "", FormFace::ProportionalGothic, 16, true};

/// The form's controls in the order they are stacked: a later control lies above an earlier one
/// where they meet. A thin strip (the four inert option groups of a few pixels' height) is a
/// group whose items the form never had room to show.
inline constexpr std::array<ControlPlace, 22> FormLayout{{
    {"turnCaption", "", {608, 76, 66, 16}, "Iteration", FormFace::Georgia, 13, true},
    {"mapBox", "", {30, 46, 440, 440}, "", FormFace::ArialBlack, 11, false},
    {"evolutionChart", "", {486, 142, 251, 352}, "", FormFace::ProportionalGothic, 11, false},
    {"roundCaption", "", {608, 46, 48, 16}, "Round", FormFace::Georgia, 13, true},
    {"optionPanel", "", {198, 507, 497, 182}, "", FormFace::ProportionalGothic, 16, true},
    {"discriminationChoice", "optionPanel", {14, 90, 125, 69}, "Minority Discr", FormFace::MonospacedGothic, 13, true},
    {"variableThresholdBox", "optionPanel", {257, 160, 128, 17}, "variable thrs", FormFace::ProportionalGothic, 16, true},
    {"tFactorChoice", "optionPanel", {147, 167, 89, 3}, "t_factor", FormFace::ProportionalGothic, 13, true},
    {"startButton", "", {590, 600, 72, 24}, "Start", FormFace::MonospacedGothic, 13, true},
    {"endButton", "", {590, 636, 72, 24}, "End", FormFace::MonospacedGothic, 13, true},
    {"roundCounter", "", {692, 40, 40, 21}, "", FormFace::ProportionalGothic, 13, false},
    {"turnCounter", "", {692, 72, 40, 21}, "", FormFace::ProportionalGothic, 13, false},
    {"runLog", "", {30, 520, 160, 152}, "", FormFace::ProportionalGothic, 13, false},
    {"roundLimitChoice", "", {212, 529, 125, 60}, "Rounds", FormFace::MonospacedGothic, 13, true},
    {"titleCaption", "", {30, 9, 371, 34}, "Vantiro 2021 move model", FormFace::ArialBlack, 21, false},
    {"versionCaption", "", {429, 11, 213, 27}, "Demo Ver.4  2021.07.09", FormFace::ArialBlack, 16, false},
    {"groupCountChoice", "", {345, 529, 133, 60}, "N Groups", FormFace::ProportionalGothic, 13, true},
    {"dFactorChoice", "", {345, 662, 89, 4}, "d_factor", FormFace::ProportionalGothic, 13, true},
    {"decayChoice", "", {486, 529, 156, 63}, "Distance Par", FormFace::ProportionalGothic, 13, true},
    {"shapeChoice", "", {455, 648, 127, 5}, "impact(dist)", FormFace::ProportionalGothic, 13, true},
    {"thresholdChoice", "", {454, 622, 88, 5}, "Threshold", FormFace::ProportionalGothic, 13, true},
    {"searchChoice", "", {345, 600, 133, 60}, "SearchDist", FormFace::ProportionalGothic, 13, true},
}};

/// The place of the control named `name`, if the form has one.
constexpr std::optional<ControlPlace> PlaceOf(std::string_view name) {
    for (const ControlPlace& place : FormLayout) {
        if (place.Name == name) return place;
    }
    return std::nullopt;
}

}  // namespace vantiro
