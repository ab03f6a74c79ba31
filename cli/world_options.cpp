/*
 * Declares the command-line options that describe a sweep's or a run's world, and turns the
 * single-run form into settings. Parsing only fills optional fields or lists, so an option that
 * was not given stays recognisable; defaults appear in the help as text. Each value's own form is
 * checked while the command line is parsed, but whether the values fit together is settled
 * afterwards, when ApplyWorldOptions reads the start map and passes the whole request to
 * ApplyWorld.
 */
#include "cli/world_options.h"

#include <algorithm>
#include <limits>
#include <string_view>

#include "cli/command_options.h"
#include "model/decimal_number.h"
#include "io/setting_text.h"
#include "model/setting_table.h"

namespace vantiro {
namespace {

std::string Range(int64_t least, int64_t most) { return std::to_string(least) + " to " + std::to_string(most); }

// Adds one option whose text `parse` turns into an optional value. The same parser serves twice:
// first as the check, which reports its message, then in the callback, which stores the result.
// `into` is captured by reference, so the options object must outlive the parsing of the command
// line.
template <typename T, typename Parse>
void AddParsed(CLI::App& app, const std::string& name, std::optional<T>& into, Parse parse, const std::string& type,
               const std::string& help) {
    app.add_option_function<std::string>(
           name,
           [&into, parse](const std::string& text) {
               std::string error;
               // The check has already accepted this text, so the parse succeeds here and its
               // error can be dropped.
               into = parse(text, error);
           },
           help)
        ->check(ParsedBy(parse))
        ->type_name(type);
}

/// Agents as a command line reads them: any count that fits, 0 too, so that one that the world
/// cannot hold is refused once the world is known, naming that world's range; otherwise as
/// ParseAgents.
std::optional<int32_t> ParseAgentsOption(std::string_view text, std::string& error) {
    // For example, "0" is accepted here and left for the world's check, while text that is no
    // decimal number in range falls through to ParseAgents, which supplies the message.
    if (const auto count = ParseDecimal(text, 0, std::numeric_limits<int32_t>::max())) return static_cast<int32_t>(*count);
    return ParseAgents(text, error);
}

/// The default shares of every number of groups: "90/10, 70/15/15, 70/10/10/10".
std::string DefaultSharesText() {
    std::string text;
    for (int groups = MinGroups; groups <= MaxGroups; ++groups) {
        // The separator is empty while the text is, so the list has no leading comma.
        text.append(text.empty() ? "" : ", ").append(SharesText(DefaultShares(groups), groups));
    }
    return text;
}

}  // namespace

// The bracketed defaults come from a fresh WorldSettings and are only help text. They are not
// stored in the request, where a value would look like one the user gave.
void AddWorldOptions(CLI::App& app, WorldOptions& options) {
    const WorldSettings defaults;
    WorldRequest& request = options.Request;
    AddParsed(app, "--size", request.Size, ParseSize, "N|RxC",
              "N x N cells, or R rows and C columns; each side from 2 x radius + 1 to " + std::to_string(MaxSide) +
                  " [" + std::to_string(defaults.Rows) + "]");
    // --size, --rows and --cols fill separate fields, as do --agents and --density, so parsing
    // their values does not depend on their order on the command line; ApplyWorld receives them
    // together.
    AddParsed(app, "--rows", request.Rows, ParseSide, "NUMBER", "rows of the grid, as --size");
    AddParsed(app, "--cols", request.Cols, ParseSide, "NUMBER", "columns of the grid, as --size");
    AddParsed(app, "--agents", request.Agents, ParseAgentsOption, "NUMBER",
              "agents, 1 to the cells less one [cells x 100 / 121, rounded half up]");
    AddParsed(app, "--density", request.Density, ParseDensity, "DECIMAL",
              "the agents as a share of the cells, a decimal between 0 and 1 (rounded half up); instead of --agents");
    // Not added through AddParsed because one text yields two results: the shares and how many
    // there are, each with its own field in the request.
    app.add_option_function<std::string>(
           "--shares",
           [&request](const std::string& text) {
               std::string error;
               request.Shares = ParseShares(text, request.ShareCount, error);
           },
           "percent of the agents in each group, " + Range(MinGroups, MaxGroups) +
               " whole numbers with slashes summing to 100; their count is the number of groups [" + DefaultSharesText() +
               "]")
        ->check(ParsedBy([](const std::string& text, std::string& error) {
            // Counts into a local, so checking the text leaves the request untouched; the callback
            // above fills it once the text is accepted. "90/10", for instance, then gives a
            // ShareCount of 2.
            int count = 0;
            return ParseShares(text, count, error).has_value();
        }))
        ->type_name("P/P...");
    AddParsed(app, "--radius", request.Radius, ParseRadius, "NUMBER",
              "field radius: the impact sums the cells within this many steps, " + Range(MinRadius, MaxRadius) + " [" +
                  std::to_string(defaults.Radius) + "]");
    // Only the path is kept while parsing; ApplyWorldOptions opens the file later.
    app.add_option("--start", options.StartFile,
                   "start from the map in this file (the --grid-out format) instead of a drawn one; it fixes the size, "
                   "the agents and the groups")
        ->type_name("FILE");
}

// The list counterpart of AddWorldOptions: the same parsers read the single items, so an item is
// held to the same form in both, but the results go to lists.
void AddWorldListOptions(CLI::App& app, WorldListOptions& options) {
    const WorldSettings defaults;
    AddParsedListOption(app, "--size", options.Sizes, ParseSize, "LIST",
                        "sizes, each N or RxC, sides from 2 x radius + 1 to " + std::to_string(MaxSide) + " [" +
                            std::to_string(defaults.Rows) + "]");
    AddParsedListOption(app, "--rows", options.Rows, ParseSide, "LIST", "rows, as --size; every one with every --cols");
    AddParsedListOption(app, "--cols", options.Cols, ParseSide, "LIST", "columns, as --size");
    AddParsedListOption(app, "--agents", options.Agents, ParseAgentsOption, "LIST",
                        "agents, 1 to the cells less one [cells x 100 / 121, rounded half up]");
    AddParsedListOption(app, "--density", options.Densities, ParseDensity, "LIST",
                        "the agents as shares of the cells, decimals between 0 and 1; instead of --agents");
    AddParsedListOption(
        app, "--shares", options.Shares,
        [](const std::string& item, std::string& error) {
            // ParseShares needs somewhere to report the count, but only the shares themselves are
            // kept for the list.
            int count = 0;
            return ParseShares(item, count, error);
        },
        "LIST",
        "group shares, each " + Range(MinGroups, MaxGroups) +
            " percentages with slashes summing to 100 (90/10,80/20), all for the same number of groups");
    AddParsedListOption(app, "--radius", options.Radii, ParseRadius, "LIST",
                        "field radii, " + Range(MinRadius, MaxRadius) + " [" + std::to_string(defaults.Radius) + "]");
    app.add_option("--start", options.StartFile,
                   "every run starts from the map in this file (the --grid-out format); it fixes the size, the agents "
                   "and the groups")
        ->type_name("FILE");
}

// The map must be read before ApplyWorld runs, since the request carries it along with the other
// values. A file that cannot be read ends the work here, before `settings` is passed on.
std::optional<std::string> ApplyWorldOptions(WorldOptions& options, bool groupsGiven, RunSettings& settings) {
    if (options.StartFile) {
        std::string error;
        options.Request.Start = ReadStartMap(*options.StartFile, error);
        if (!options.Request.Start) return "--start: " + error;
    }
    if (const auto problem = ApplyWorld(options.Request, groupsGiven, settings)) {
        // The problem is worded through OptionWord, so that the message names settings as options
        // of the command line.
        return ProblemText(*problem, OptionWord);
    }
    return std::nullopt;
}

}  // namespace vantiro
