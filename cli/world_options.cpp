#include "world_options.h"

#include "setting_text.h"

namespace vantiro {
namespace {

std::string Range(int64_t least, int64_t most) { return std::to_string(least) + " to " + std::to_string(most); }

template <typename T, typename Parse>
void AddParsed(CLI::App& app, const std::string& name, std::optional<T>& into, Parse parse, const std::string& type,
               const std::string& help) {
    app.add_option_function<std::string>(
           name,
           [&into, parse](const std::string& text) {
               std::string error;
               into = parse(text, error);
           },
           help)
        ->check(ParsedBy(parse))
        ->type_name(type);
}

}  // namespace

void AddWorldOptions(CLI::App& app, WorldOptions& options) {
    const WorldSettings defaults;
    WorldRequest& request = options.Request;
    AddParsed(app, "--size", request.Size, ParseSize, "N|RxC",
              "N x N cells, or R rows and C columns; each side from 2 x radius + 1 to " + std::to_string(MaxSide) +
                  " [" + std::to_string(defaults.Rows) + "]");
    AddParsed(app, "--rows", request.Rows, ParseSide, "NUMBER", "rows of the grid, as --size");
    AddParsed(app, "--cols", request.Cols, ParseSide, "NUMBER", "columns of the grid, as --size");
    AddParsed(app, "--agents", request.Agents, ParseAgents, "NUMBER",
              "agents, 1 to the cells less one [cells x 100 / 121, rounded half up]");
    AddParsed(app, "--density", request.Density, ParseDensity, "DECIMAL",
              "the agents as a share of the cells, a decimal between 0 and 1 (rounded half up); instead of --agents");
    app.add_option_function<std::string>(
           "--shares",
           [&request](const std::string& text) {
               std::string error;
               request.Shares = ParseShares(text, request.ShareCount, error);
           },
           "percent of the agents in each group, " + Range(MinGroups, MaxGroups) +
               " whole numbers with slashes summing to 100; their count is the number of groups "
               "[90/10, 70/15/15, 70/10/10/10]")
        ->check(ParsedBy([](const std::string& text, std::string& error) {
            int count = 0;
            return ParseShares(text, count, error).has_value();
        }))
        ->type_name("P/P...");
    AddParsed(app, "--radius", request.Radius, ParseRadius, "NUMBER",
              "field radius: the impact sums the cells within this many steps, " + Range(MinRadius, MaxRadius) + " [" +
                  std::to_string(defaults.Radius) + "]");
    app.add_option("--start", options.StartFile,
                   "start from the map in this file (the --grid-out format) instead of a drawn one; it fixes the size, "
                   "the agents and the groups")
        ->type_name("FILE");
}

std::optional<std::string> ApplyWorldOptions(WorldOptions& options, bool groupsGiven, RunSettings& settings) {
    if (options.StartFile) {
        std::string error;
        options.Request.Start = ReadStartMap(*options.StartFile, error);
        if (!options.Request.Start) return "--start: " + error;
    }
    if (const auto problem = ApplyWorld(options.Request, groupsGiven, settings)) {
        return "--" + problem->Setting + ": " + problem->Reason;
    }
    return std::nullopt;
}

}  // namespace vantiro
