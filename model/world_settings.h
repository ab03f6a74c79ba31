#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vantiro {

// The ranges of a world's settings: every front end checks and describes them from here.

/// Groups a run can have. Colours, the measures' columns and the social-distance matrix are
/// made for this many.
inline constexpr int MinGroups = 2;
inline constexpr int MaxGroups = 4;
/// The field radius r: the impact sums the 2r(r + 1) cells within r steps.
inline constexpr int32_t MinRadius = 1;
inline constexpr int32_t MaxRadius = 30;
/// The longest side of a grid; the shortest is 2r + 1, so that a field never wraps onto itself.
inline constexpr int32_t MaxSide = 2048;
/// The widest local search, in rings; no wider than (the smaller side - 1) / 2 either.
inline constexpr int32_t MaxSearchRings = 30;

/// Percent of the agents per group, [g] for g = 1..N, each at least 1 and summing to 100; all
/// zero for the defaults of the run's group count.
using GroupShares = std::array<int32_t, MaxGroups + 1>;

/// A decimal fraction as it was written: Units / 10^Digits, so that nothing is lost to binary.
struct DecimalFraction {
    uint64_t Units = 0;
    int32_t Digits = 0;
    friend bool operator==(const DecimalFraction&, const DecimalFraction&) = default;
    /// An order of the written forms (not of the numbers), for sets of them.
    friend auto operator<=>(const DecimalFraction&, const DecimalFraction&) = default;
};

/// A start configuration given as a map: the group of every cell, 0 for empty.
struct StartMap {
    int32_t Rows = 0;
    int32_t Cols = 0;
    /// Row by row, columns left to right: [(row - 1) * Cols + col - 1].
    std::vector<uint8_t> Groups;
    /// The file it was read from, as the user named it: what a command that repeats the run
    /// names. Not part of what the map is.
    std::string Source;

    /// The cells that hold an agent.
    int32_t Agents() const {
        return static_cast<int32_t>(std::count_if(Groups.begin(), Groups.end(), [](uint8_t g) { return g != 0; }));
    }
    /// The highest group on the map: the run's number of groups.
    uint8_t HighestGroup() const { return Groups.empty() ? uint8_t{0} : *std::max_element(Groups.begin(), Groups.end()); }

    uint8_t At(int32_t row, int32_t col) const {
        return Groups[static_cast<std::size_t>(row - 1) * static_cast<std::size_t>(Cols) + static_cast<std::size_t>(col - 1)];
    }
    friend bool operator==(const StartMap& a, const StartMap& b) {
        return a.Rows == b.Rows && a.Cols == b.Cols && a.Groups == b.Groups;
    }
};

/// The world a run takes: the size of its grid, its agents and their groups' shares, and how
/// far the impact reaches. Where Start is given, it fixes the size, the agents and the groups.
struct WorldSettings {
    /// Rows and columns, each 2 Radius + 1 to MaxSide.
    int32_t Rows = 55;
    int32_t Cols = 55;
    /// 1 to Rows x Cols - 1; 0 for the default, Rows x Cols x 100 / 121 rounded half up.
    int32_t Agents = 0;
    /// All zero for the defaults of the run's group count.
    GroupShares Shares{};
    /// The field radius, MinRadius to MaxRadius.
    int32_t Radius = 15;
    /// The start configuration, when one is given instead of drawn.
    std::shared_ptr<const StartMap> Start;

    friend bool operator==(const WorldSettings& a, const WorldSettings& b) {
        const bool sameStart = a.Start == b.Start || (a.Start && b.Start && *a.Start == *b.Start);
        return a.Rows == b.Rows && a.Cols == b.Cols && a.Agents == b.Agents && a.Shares == b.Shares &&
               a.Radius == b.Radius && sameStart;
    }
};

/// Rows x cols x 100 / 121, rounded half up: 2,500 agents on 55 x 55 cells.
constexpr int32_t DefaultAgents(int32_t rows, int32_t cols) {
    const int64_t scaled = int64_t{rows} * cols * 100;
    return static_cast<int32_t>((2 * scaled + 121) / 242);
}

/// 90/10, 70/15/15 or 70/10/10/10.
constexpr GroupShares DefaultShares(int groupCount) {
    switch (groupCount) {
        case 2: return {0, 90, 10, 0, 0};
        case 3: return {0, 70, 15, 15, 0};
        default: return {0, 70, 10, 10, 10};
    }
}

/// density x cells rounded half up, exactly; nothing when Digits is beyond what is exact here.
std::optional<int64_t> AgentsOfDensity(const DecimalFraction& density, int64_t cells);

/// The shares written with slashes, "90/10".
std::string SharesText(const GroupShares& shares, int groupCount);

}  // namespace vantiro
