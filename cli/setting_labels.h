#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "run_settings.h"

namespace vantiro {

// The command line names each choice by the window's label, in the window's item order.
inline constexpr std::array<std::string_view, 3> GroupLabels{"2", "3", "4"};
inline constexpr std::array<std::string_view, 2> DiscriminationLabels{"none", "exists"};
inline constexpr std::array<std::string_view, 4> SearchLabels{"3", "6", "9", "global"};
inline constexpr std::array<std::string_view, 6> DecayLabels{"nb", "0", "1", "2", "3", "4"};
inline constexpr std::array<std::string_view, 5> ShapeLabels{"d^2", "d", "d^1/2", "d^1/4", "RU"};

template <std::size_t N>
std::vector<std::string> LabelList(const std::array<std::string_view, N>& labels) {
    return {labels.begin(), labels.end()};
}

/// The item number of `label` among `labels`; the label must be one of them.
template <std::size_t N>
int ItemOf(const std::array<std::string_view, N>& labels, std::string_view label) {
    for (std::size_t i = 0; i < N; ++i) {
        if (labels[i] == label) return static_cast<int>(i);
    }
    return -1;
}

/// The chosen labels of one run, as the command line takes them.
struct SettingLabels {
    std::string Groups{"2"};
    std::string Discrimination{"none"};
    std::string Search{"9"};
    std::string Decay{"4"};
    std::string Shape{"d"};
};

/// The settings the window would use for these choices, with `roundLimit` rounds.
RunSettings ToRunSettings(const SettingLabels& labels, int32_t roundLimit);

}  // namespace vantiro
