#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <CLI/CLI.hpp>

#include "model/run_settings.h"
#include "sweep/sweep_plan.h"
#include "sweep/sweep_world_lists.h"
#include "model/world_request.h"

namespace vantiro {

/// The world's options of a command line: what they give, and the start map's file.
struct WorldOptions {
    WorldRequest Request;
    std::optional<std::string> StartFile;
};

/// Adds the options of the run's rules, --groups to --shape, to `app`, read into `settings`,
/// whose values they show as the defaults.
void AddRuleOptions(CLI::App& app, RunSettings& settings);

/// Adds the list forms of the rules' options to `app`, read into `plan`.
void AddRuleListOptions(CLI::App& app, SweepPlan& plan);

/// Adds --size, --rows, --cols, --agents, --density, --shares, --radius and --start to `app`,
/// read into `options`; their help names the ranges that check them.
void AddWorldOptions(CLI::App& app, WorldOptions& options);

/// Reads the start map's file, puts the world into `settings` and checks it with every other
/// setting (ApplyWorld). The message when something does not fit, naming the option
/// ("--shares: ...").
std::optional<std::string> ApplyWorldOptions(WorldOptions& options, bool groupsGiven, RunSettings& settings);


/// Adds the list forms of the world's options to `app`: --size, --rows, --cols, --agents,
/// --density, --shares, --radius, and --start with one file.
void AddWorldListOptions(CLI::App& app, WorldListOptions& options);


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
