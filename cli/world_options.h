#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <CLI/CLI.hpp>

#include "run_settings.h"
#include "sweep_plan.h"
#include "world_request.h"

namespace vantiro {

/// The world's options of a command line: what they give, and the start map's file.
struct WorldOptions {
    WorldRequest Request;
    std::optional<std::string> StartFile;
};

/// Adds --size, --rows, --cols, --agents, --density, --shares, --radius and --start to `app`,
/// read into `options`; their help names the ranges that check them.
void AddWorldOptions(CLI::App& app, WorldOptions& options);

/// Reads the start map's file, puts the world into `settings` and checks it with every other
/// setting (ApplyWorld). The message when something does not fit, naming the option
/// ("--shares: ...").
std::optional<std::string> ApplyWorldOptions(WorldOptions& options, bool groupsGiven, RunSettings& settings);

/// The world's options of a sweep: lists of each, as the command line gives them.
struct WorldListOptions {
    std::vector<std::pair<int32_t, int32_t>> Sizes;
    std::vector<int32_t> Rows;
    std::vector<int32_t> Cols;
    std::vector<int32_t> Agents;
    std::vector<DecimalFraction> Densities;
    std::vector<GroupShares> Shares;
    std::vector<int32_t> Radii;
    std::optional<std::string> StartFile;
};

/// Adds the list forms of the world's options to `app`: --size, --rows, --cols, --agents,
/// --density, --shares, --radius, and --start with one file.
void AddWorldListOptions(CLI::App& app, WorldListOptions& options);

/// Puts the world's lists into `plan` (all but the start map, which the caller reads): sizes
/// from --size or from --rows and --cols, agents as counts or densities, shares, whose groups
/// become the plan's one number of groups. The message when they do not fit one another,
/// naming the option. `groupsGiven` tells whether --groups was given.
std::optional<std::string> ApplyWorldListOptions(const WorldListOptions& options, bool groupsGiven, SweepPlan& plan);

/// A validator that accepts what `parse(text, error)` reads, with its message otherwise.
template <typename Parse>
CLI::Validator ParsedBy(Parse parse, const std::string& description = "") {
    return CLI::Validator(
        [parse](std::string& text) -> std::string {
            std::string error;
            return parse(text, error) ? std::string() : error;
        },
        description);
}

}  // namespace vantiro
