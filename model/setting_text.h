#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/run_settings.h"

namespace vantiro {

// The settings of a world as every front end reads them from text: the command line, the
// sweep's lists and record, the window's dialog and the Python module all use these, so a value
// means the same everywhere. Each returns nothing and says why in `error` when the text is not
// such a value; the ranges that depend on other settings (a side and the radius, the agents and
// the cells) are checked afterwards, with SettingsProblem.

/// "least to most", as every range in a message or a help text reads.
std::string RangeText(int64_t least, int64_t most);

/// A size as the command line writes it: "55" for a square, "55x60" otherwise.
std::string SizeText(const std::pair<int32_t, int32_t>& size);

/// "global", or a number of rings from 1 to MaxSearchRings.
std::optional<SearchArea> ParseSearch(std::string_view text, std::string& error);

/// A side's cells, 2 MinRadius + 1 to MaxSide.
std::optional<int32_t> ParseSide(std::string_view text, std::string& error);

/// "N" for a square of N x N cells, or "RxC" for R rows and C columns.
std::optional<std::pair<int32_t, int32_t>> ParseSize(std::string_view text, std::string& error);

/// Agents, 1 to MaxSide x MaxSide - 1.
std::optional<int32_t> ParseAgents(std::string_view text, std::string& error);
/// Why `text`, which is no whole number, gives no agents for a world of `cells` cells: it names
/// that world's range, 1 to the cells less one.
std::string NotAgentsOf(std::string_view text, int64_t cells);

/// A decimal strictly between 0 and 1 ("0.8", "0.125"), kept exactly as written.
std::optional<DecimalFraction> ParseDensity(std::string_view text, std::string& error);
/// The density as it reads back: "0.8".
std::string DensityText(const DecimalFraction& density);

/// Whole percentages with slashes, one per group, MinGroups to MaxGroups of them, each at least
/// 1 and summing to 100 ("60/40", "70/15/15"); `count` is their number.
std::optional<GroupShares> ParseShares(std::string_view text, int& count, std::string& error);

/// The field radius, MinRadius to MaxRadius.
std::optional<int32_t> ParseRadius(std::string_view text, std::string& error);

/// A start map from text in the --grid-out format: one line per row (the last line's end
/// optional, "\r\n" taken as a line end), one digit per cell, 0 for empty, 1 to MaxGroups for a
/// group. Refused, naming the line and column where it can: ragged lines, any other character,
/// a digit above MaxGroups, no empty cell, no agent, fewer than MinGroups groups, a side above
/// MaxSide. `source` becomes the map's Source.
std::shared_ptr<const StartMap> ParseStartMap(std::string_view text, const std::string& source, std::string& error);

/// The same for a map given as `rows` x `cols` groups in reading order (the Python module's
/// array); messages name a cell by its row and column.
std::shared_ptr<const StartMap> MakeStartMap(int32_t rows, int32_t cols, std::vector<uint8_t> groups,
                                             std::string& error);

/// The first cell, in reading order, of a group above `groupCount` on the map: "line 3, column
/// 7" (or "row", for a map not read from text); nothing when there is none.
std::optional<std::string> FirstCellAbove(const StartMap& map, int groupCount, std::string_view lineWord = "line");

/// The most bytes a start map's file can hold: the largest map with "\r\n" line ends.
inline constexpr std::size_t MaxStartMapBytes = static_cast<std::size_t>(MaxSide) * (MaxSide + 2);

}  // namespace vantiro
