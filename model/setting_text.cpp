/*
 * Reads single settings and start maps from text, and writes sizes, densities and ranges back as
 * text. A reader returns the value, or nothing with the reason in `error`. Start maps come in as
 * lines of digits or as ready cells; both ways end in Finish, which makes the shared checks and
 * hands out a read-only map. Bounds here are the widest that hold for any run; NotAgentsOf and
 * FirstCellAbove word the narrower problems for callers that know the grid or the number of
 * groups.
 */
#include "model/setting_text.h"

#include "model/decimal_number.h"
#include "model/error_text.h"

namespace vantiro {
namespace {

std::string NotWhole(std::string_view text, int64_t least, int64_t most) {
    return ErrorText({"'", text, "' is not a whole number from ", RangeText(least, most), " in decimal digits"});
}

// `least` must not be negative, since it is cast to unsigned, and `most` must fit int32_t, since
// the result is narrowed to it. `error` is left alone on success.
std::optional<int32_t> Whole(std::string_view text, int64_t least, int64_t most, std::string& error) {
    const auto value = ParseDecimal(text, static_cast<uint64_t>(least), static_cast<uint64_t>(most));
    if (!value) {
        error = NotWhole(text, least, most);
        return std::nullopt;
    }
    return static_cast<int32_t>(*value);
}

/// What a map's character at (line, column) is, as a message.
std::string At(std::string_view lineWord, int64_t line, int64_t column) {
    return ErrorText({lineWord, " ", std::to_string(line), ", column ", std::to_string(column)});
}

/// Checks what a run needs of the map: its groups, its size, an agent and an empty cell.
std::shared_ptr<const StartMap> Finish(StartMap map, std::string_view lineWord, std::string& error) {
    for (int32_t row = 1; row <= map.Rows; ++row) {
        for (int32_t col = 1; col <= map.Cols; ++col) {
            const uint8_t group = map.At(row, col);
            // ParseStartMap lets through every digit 0 to 9, so a digit above MaxGroups is caught
            // here, as is a cell given to MakeStartMap.
            if (group > MaxGroups) {
                error = At(lineWord, row, col) + ": " + std::to_string(group) + " is not a group: write 0 for an empty cell or 1 to " +
                        std::to_string(MaxGroups) + " for a group";
                return nullptr;
            }
        }
    }
    // Must come before the product of rows and columns below, which is then taken only of sides up
    // to MaxSide.
    if (map.Rows > MaxSide || map.Cols > MaxSide) {
        error = "the map has " + std::to_string(map.Rows) + " rows and " + std::to_string(map.Cols) +
                " columns; a side holds at most " + std::to_string(MaxSide);
        return nullptr;
    }
    const int32_t agents = map.Agents();
    if (agents == 0) {
        error = "the map holds no agent; a run needs at least one";
        return nullptr;
    }
    if (agents == map.Rows * map.Cols) {
        error = "the map holds no empty cell; a run needs at least one";
        return nullptr;
    }
    if (map.HighestGroup() < MinGroups) {
        error = "the map holds only group 1; a run needs " + RangeText(MinGroups, MaxGroups) + " groups";
        return nullptr;
    }
    return std::make_shared<const StartMap>(std::move(map));
}

}  // namespace

std::string RangeText(int64_t least, int64_t most) { return std::to_string(least) + " to " + std::to_string(most); }

// A square size is written as one number: 55 by 55 gives "55", 55 by 60 gives "55x60". ParseSize
// reads both forms.
std::string SizeText(const std::pair<int32_t, int32_t>& size) {
    return size.first == size.second ? std::to_string(size.first)
                                     : std::to_string(size.first) + "x" + std::to_string(size.second);
}

std::optional<SearchArea> ParseSearch(std::string_view text, std::string& error) {
    if (text == "global") return GlobalSearch;
    const auto rings = ParseDecimal(text, 1, MaxSearchRings);
    if (!rings) {
        error = ErrorText({"'", text, "' is neither a number of rings from ", RangeText(1, MaxSearchRings), " nor global"});
        return std::nullopt;
    }
    return SearchArea{static_cast<int32_t>(*rings)};
}

std::optional<int32_t> ParseSide(std::string_view text, std::string& error) {
    // The least side, 2 * MinRadius + 1, is the width of a square that reaches MinRadius cells to
    // each side of its middle cell.
    return Whole(text, 2 * MinRadius + 1, MaxSide, error);
}

std::optional<std::pair<int32_t, int32_t>> ParseSize(std::string_view text, std::string& error) {
    const std::size_t x = text.find('x');
    // Takes the messages about a single side, which are dropped because the one below quotes the
    // whole text.
    std::string ignored;
    const auto rows = ParseSide(text.substr(0, x), ignored);
    // Without an "x" the text before it is the whole text, so "55" gives 55 rows and as many
    // columns.
    const auto cols = x == std::string_view::npos ? rows : ParseSide(text.substr(x + 1), ignored);
    if (!rows || !cols) {
        error = ErrorText({"'", text, "' is neither N nor RxC with sides from ", RangeText(2 * MinRadius + 1, MaxSide),
                           " in decimal digits"});
        return std::nullopt;
    }
    return std::pair{*rows, *cols};
}

std::optional<int32_t> ParseAgents(std::string_view text, std::string& error) {
    // The upper bound is the largest grid with one cell left empty; the product is taken in 64
    // bits.
    return Whole(text, 1, int64_t{MaxSide} * MaxSide - 1, error);
}

// One cell must stay empty: for 55 by 60, 3300 cells, the message says 1 to 3299.
std::string NotAgentsOf(std::string_view text, int64_t cells) { return NotWhole(text, 1, cells - 1); }

std::optional<DecimalFraction> ParseDensity(std::string_view text, std::string& error) {
    // Set before any check because it fits nearly every failure below; the digit limit replaces it
    // and success clears it.
    error = ErrorText({"'", text, "' is not a decimal between 0 and 1 such as 0.8"});
    const std::size_t point = text.find('.');
    if (point == std::string_view::npos) return std::nullopt;
    const std::string_view whole = text.substr(0, point);
    std::string_view fraction = text.substr(point + 1);
    // Nothing or zeros may stand before the point, so ".8" passes this test and "1.0" does not.
    if (whole.find_first_not_of('0') != std::string_view::npos) return std::nullopt;
    while (!fraction.empty() && fraction.back() == '0') fraction.remove_suffix(1);
    // With its trailing zeros gone, "0.80" is held as "0.8" is, with Units 8 and Digits 1. A
    // density of zero has no digits left and is refused.
    if (fraction.empty()) return std::nullopt;
    // Beyond 18 digits a density no longer tells one agent from the next on any grid.
    constexpr std::size_t MostDigits = 18;
    if (fraction.size() > MostDigits) {
        error = ErrorText({"'", text, "' has more than 18 digits after its point, more than a density can tell apart"});
        return std::nullopt;
    }
    // At most 18 digits remain, so the number fits 64 bits. Digits keeps the leading zeros that
    // Units loses: "0.05" gives Units 5 and Digits 2.
    const auto units = ParseDecimal(fraction, 1, UINT64_MAX);
    if (!units) return std::nullopt;
    error.clear();
    return DecimalFraction{*units, static_cast<int32_t>(fraction.size())};
}

std::string DensityText(const DecimalFraction& density) {
    std::string digits = std::to_string(density.Units);
    if (digits.size() < static_cast<std::size_t>(density.Digits)) {
        // Puts back the zeros after the point: Units 5 with Digits 2 becomes "05", hence "0.05".
        digits.insert(0, static_cast<std::size_t>(density.Digits) - digits.size(), '0');
    }
    return "0." + digits;
}

// Shares are stored from index 1, by group number, and index 0 stays 0. "60/30/10" fills 1 to 3
// and sets `count` to 3. `count` is changed on failure too.
std::optional<GroupShares> ParseShares(std::string_view text, int& count, std::string& error) {
    GroupShares shares{};
    count = 0;
    int32_t sum = 0;
    std::size_t start = 0;
    for (;;) {
        const std::size_t slash = text.find('/', start);
        const std::string_view item = text.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        const auto share = ParseDecimal(item, 1, 100);
        if (!share) {
            error = ErrorText({"'", item, "' in '", text, "' is not a whole percentage from 1 to 100"});
            return std::nullopt;
        }
        // Leaves before the store, so that no index above MaxGroups is written; the message can
        // then only say "more than".
        if (++count > MaxGroups) break;
        shares[count] = static_cast<int32_t>(*share);
        sum += shares[count];
        if (slash == std::string_view::npos) break;
        // After a trailing slash `start` equals the text's length, so "60/40/" is read as having
        // an empty third share.
        start = slash + 1;
    }
    if (count < MinGroups || count > MaxGroups) {
        error = ErrorText({"'", text, "' gives ", count > MaxGroups ? "more than " + std::to_string(MaxGroups) : std::to_string(count),
                           count == 1 ? " share" : " shares", "; give one per group, ", RangeText(MinGroups, MaxGroups),
                           " of them, with slashes (60/40)"});
        return std::nullopt;
    }
    if (sum != 100) {
        error = ErrorText({"'", text, "' sums to ", std::to_string(sum), ", not 100"});
        return std::nullopt;
    }
    return shares;
}

std::optional<int32_t> ParseRadius(std::string_view text, std::string& error) {
    return Whole(text, MinRadius, MaxRadius, error);
}

std::shared_ptr<const StartMap> ParseStartMap(std::string_view text, const std::string& source, std::string& error) {
    StartMap map;
    map.Source = source;
    // Checked first, so that an oversized file is refused before any cell is stored.
    if (text.size() > MaxStartMapBytes) {
        error = "the file is larger than any start map (" + std::to_string(MaxSide) + " x " + std::to_string(MaxSide) + " cells)";
        return nullptr;
    }
    int64_t line = 0;
    for (std::size_t start = 0; start < text.size();) {
        ++line;
        std::size_t end = text.find('\n', start);
        // A newline ends a line rather than starting another, so a file may end with one or
        // without.
        const std::size_t next = end == std::string_view::npos ? text.size() : end + 1;
        if (end == std::string_view::npos) end = text.size();
        // Drops the carriage return of a "\r\n" ending, which would otherwise count as a cell.
        if (end > start && text[end - 1] == '\r') --end;
        const std::string_view cells = text.substr(start, end - start);
        for (std::size_t i = 0; i < cells.size(); ++i) {
            if (cells[i] < '0' || cells[i] > '9') {
                // Unsigned, so that bytes from 0x80 up print as 128 to 255 and not as negative
                // numbers. Unprintable ones are shown by number, a tab as "byte 9".
                const auto c = static_cast<unsigned char>(cells[i]);
                const std::string shown = c >= 0x20 && c < 0x7f ? ErrorText({"'", std::string_view(&cells[i], 1), "'"})
                                                                : "byte " + std::to_string(c);
                error = At("line", line, static_cast<int64_t>(i) + 1) + ": " + shown + " is not a digit 0 to " +
                        std::to_string(MaxGroups);
                return nullptr;
            }
            map.Groups.push_back(static_cast<uint8_t>(cells[i] - '0'));
        }
        if (line == 1) {
            map.Cols = static_cast<int32_t>(cells.size());
        } else if (static_cast<int32_t>(cells.size()) != map.Cols) {
            error = "line " + std::to_string(line) + " has " + std::to_string(cells.size()) + " cells and line 1 has " +
                    std::to_string(map.Cols) + "; every line needs the same number";
            return nullptr;
        }
        if (map.Cols == 0) {
            error = "line " + std::to_string(line) + " is empty; every line needs a digit per cell";
            return nullptr;
        }
        start = next;
    }
    if (line == 0) {
        error = "the start map is empty";
        return nullptr;
    }
    map.Rows = static_cast<int32_t>(line);
    return Finish(std::move(map), "line", error);
}

// `groups` must hold rows * cols cells, row after row, as ParseStartMap stores them. Source is not
// set, and messages count in rows instead of lines.
std::shared_ptr<const StartMap> MakeStartMap(int32_t rows, int32_t cols, std::vector<uint8_t> groups, std::string& error) {
    StartMap map;
    map.Rows = rows;
    map.Cols = cols;
    map.Groups = std::move(groups);
    return Finish(std::move(map), "row", error);
}

// Finish tests cells against MaxGroups only; this tests them against a given number of groups.
// Returns the place of the first cell above it, row by row, or nothing when all fit.
std::optional<std::string> FirstCellAbove(const StartMap& map, int groupCount, std::string_view lineWord) {
    for (int32_t row = 1; row <= map.Rows; ++row) {
        for (int32_t col = 1; col <= map.Cols; ++col) {
            if (map.At(row, col) > groupCount) return At(lineWord, row, col);
        }
    }
    return std::nullopt;
}

}  // namespace vantiro
