#pragma once

#include <cstddef>
#include <cstdint>

namespace vantiro {

/// Every setting a front end gives a run, in the order of the table (model/setting_table.h):
/// the run's settings first, then the world's. A problem, a sweep list and a column name a
/// setting by its key; each front end words the key its own way (--size, size=, a field).
enum class SettingKey : uint8_t {
    Groups,
    Discrimination,
    Rounds,
    Search,
    Decay,
    Shape,
    Size,
    Rows,
    Cols,
    Agents,
    Density,
    Shares,
    Radius,
    Start,
};

/// The number of keys.
inline constexpr std::size_t SettingCount = static_cast<std::size_t>(SettingKey::Start) + 1;

}  // namespace vantiro
