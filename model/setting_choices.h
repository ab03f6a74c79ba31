#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/run_settings.h"

namespace vantiro {

/// One item of a setting: how the command line, the files and Python name it, how the window
/// captions it, and what it means to the model.
template <typename T>
struct Choice {
    std::string_view Label;
    std::string_view Caption;
    T Value;
};

// One table per setting, in the window's item order. Every front end is made from these.

inline constexpr std::array<Choice<uint8_t>, 3> GroupChoices{{{"2", "2", 2}, {"3", "3", 3}, {"4", "4", 4}}};

inline constexpr std::array<Choice<bool>, 2> DiscriminationChoices{{{"none", "None", false}, {"exists", "Exists", true}}};

/// The window's round limits; the command line takes any from 1 to 2147483647.
inline constexpr std::array<Choice<int32_t>, 4> RoundChoices{
    {{"50", "50", 50}, {"100", "100", 100}, {"150", "150", 150}, {"500", "500", 500}}};

/// The window's search areas; the command line takes any number of rings the world allows, or
/// "global".
inline constexpr std::array<Choice<SearchArea>, 4> SearchChoices{{{"3", "3", SearchArea{3}},
                                                                  {"6", "6", SearchArea{6}},
                                                                  {"9", "9", SearchArea{9}},
                                                                  {"global", "Global", GlobalSearch}}};

inline constexpr std::array<Choice<Decay>, 6> DecayChoices{{{"nb", "nb", Decay::Nb},
                                                            {"0", "0", Decay::Power0},
                                                            {"1", "1", Decay::Power1},
                                                            {"2", "2", Decay::Power2},
                                                            {"3", "3", Decay::Power3},
                                                            {"4", "4", Decay::Power4}}};

inline constexpr std::array<Choice<ImpactShape>, 5> ShapeChoices{{{"d^2", "d^2", ImpactShape::Squared},
                                                                  {"d", "d", ImpactShape::Linear},
                                                                  {"d^1/2", "d^1/2", ImpactShape::SquareRoot},
                                                                  {"d^1/4", "d^1/4", ImpactShape::FourthRoot},
                                                                  {"RU", "R U", ImpactShape::RiseAndFall}}};

/// How the command line, the files and Python name a search area: its rings, or "global".
inline std::string SearchLabel(SearchArea area) { return area.Global() ? "global" : std::to_string(area.Rings); }

/// The value labelled `label`, if the table has one.
template <typename T, std::size_t N>
constexpr std::optional<T> ValueOfLabel(const std::array<Choice<T>, N>& table, std::string_view label) {
    for (const Choice<T>& choice : table) {
        if (choice.Label == label) return choice.Value;
    }
    return std::nullopt;
}

/// The item of `value` in the table (its position), if the table has it.
template <typename T, std::size_t N>
constexpr std::optional<int> ItemOfValue(const std::array<Choice<T>, N>& table, T value) {
    for (std::size_t i = 0; i < N; ++i) {
        if (table[i].Value == value) return static_cast<int>(i);
    }
    return std::nullopt;
}

/// The label of `value`, which the table must hold.
template <typename T, std::size_t N>
constexpr std::string_view LabelOf(const std::array<Choice<T>, N>& table, T value) {
    return table[static_cast<std::size_t>(*ItemOfValue(table, value))].Label;
}

/// Every label of the table, in its order.
template <typename T, std::size_t N>
std::vector<std::string> Labels(const std::array<Choice<T>, N>& table) {
    std::vector<std::string> labels;
    for (const Choice<T>& choice : table) labels.emplace_back(choice.Label);
    return labels;
}

}  // namespace vantiro
