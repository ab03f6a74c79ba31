/*
 * Builds command-line options from the setting table, so that a setting has one name and one
 * reader whether a command takes a single value or a list. The table's World flag splits the work:
 * rule settings go straight into a run's settings or a sweep plan, while world settings are
 * gathered during the parse. For a single run, ApplyWorldOptions must then be called to put them
 * into effect. The callbacks hold references to the table's rows and to their target, so both must
 * outlive the parse.
 */
#include "cli/setting_options.h"

#include <string>
#include <utility>
#include <vector>

#include "cli/command_options.h"
#include "io/setting_text.h"
#include "model/setting_table.h"

namespace vantiro {
namespace {

/// A validator that accepts what the setting's Read reads, with its message otherwise.
CLI::Validator ReadBy(const SettingDescription& setting, const std::string& description = "") {
    return ParsedBy([&setting](const std::string& text, std::string& error) { return setting.Read(text, error); },
                    description);
}

}  // namespace

void AddRuleOptions(CLI::App& app, RunSettings& settings) {
    for (const SettingDescription& setting : SettingTable()) {
        if (setting.World) continue;
        CLI::Option* option = app.add_option_function<std::string>(
            "--" + std::string(setting.Name),
            [&setting, &settings](const std::string& text) {
                std::string error;
                // CLI11 runs an option's check before its callback, so the text has been accepted
                // by now; that is why the result is used untested and the error dropped. Each of a
                // setting's Choices must be one that Read accepts, or this would dereference an
                // empty optional.
                setting.Put(*setting.Read(text, error), settings);
            },
            setting.Help);
        if (!setting.Choices.empty()) {
            option->check(CLI::IsMember(setting.Choices));
        } else {
            // A Most of 0 marks a setting without a plain range of numbers, so the help then
            // describes none.
            option->check(ReadBy(setting, setting.Most != 0 ? RangeText(setting.Least, setting.Most) : ""));
        }
        option->type_name(std::string(setting.TypeName))->default_str(SettingText(setting.Key, settings));
    }
}

void AddRuleListOptions(CLI::App& app, SweepPlan& plan) {
    for (const SettingDescription& setting : SettingTable()) {
        if (setting.World) continue;
        const auto take = [&setting, &plan](std::vector<SettingValue> values) { plan.Give(setting.Key, std::move(values)); };
        // Choices and plain numbers are checked as lists, with their own messages; the rest item
        // by item, as the table reads them.
        const auto readList = [&setting, take](const std::string& list) {
            // A list such as "3,6,9" becomes three items, read in order and handed over as one
            // vector. The list check has run before, hence the untested reads.
            std::vector<SettingValue> values;
            std::string error;
            for (const std::string& item : SplitList(list)) values.push_back(*setting.Read(item, error));
            take(std::move(values));
        };
        CLI::Option* option = nullptr;
        if (!setting.Choices.empty()) {
            option = app.add_option_function<std::string>("--" + std::string(setting.Name), readList, setting.ListHelp)
                         ->check(ListOf(setting.Choices));
        } else if (setting.Most != 0) {
            option = app.add_option_function<std::string>("--" + std::string(setting.Name), readList, setting.ListHelp)
                         ->check(DecimalListIn(static_cast<uint64_t>(setting.Least), static_cast<uint64_t>(setting.Most)));
        } else {
            // This helper splits, reads and checks the list itself, so it is given take and not
            // readList.
            option = AddParsedListOption<SettingValue>(
                app, "--" + std::string(setting.Name), take,
                [&setting](const std::string& item, std::string& error) { return setting.Read(item, error); }, "LIST",
                setting.ListHelp);
        }
        // A plan's lists hold the defaults of a run.
        option->type_name("LIST")->default_str(SettingText(setting.Key, RunSettings{}));
    }
}

void AddWorldOptions(CLI::App& app, WorldOptions& options) {
    for (const SettingDescription& setting : SettingTable()) {
        // The start map has its own option below, as its text is the name of a file and not a
        // value to read.
        if (!setting.World || setting.Key == SettingKey::Start) continue;
        app.add_option_function<std::string>(
               "--" + std::string(setting.Name),
               [&setting, &options](const std::string& text) {
                   std::string error;
                   Give(options.Request, setting.Key, *setting.Read(text, error));
               },
               setting.Help)
            ->check(ReadBy(setting))
            ->type_name(std::string(setting.TypeName));
    }
    // Only the name is stored. ApplyWorldOptions reads the file after the parse, so bad options
    // are reported without touching it.
    app.add_option("--start", options.StartFile, Describe(SettingKey::Start).Help)->type_name("FILE");
}

void AddWorldListOptions(CLI::App& app, WorldListOptions& options) {
    for (const SettingDescription& setting : SettingTable()) {
        if (!setting.World || setting.Key == SettingKey::Start) continue;
        AddParsedListOption<SettingValue>(
            app, "--" + std::string(setting.Name),
            [&setting, &options](std::vector<SettingValue> values) { Give(options, setting.Key, values); },
            [&setting](const std::string& item, std::string& error) { return setting.Read(item, error); }, "LIST",
            setting.ListHelp);
    }
    app.add_option("--start", options.StartFile, Describe(SettingKey::Start).ListHelp)->type_name("FILE");
}

std::optional<std::string> ApplyWorldOptions(WorldOptions& options, bool groupsGiven, RunSettings& settings) {
    if (options.StartFile) {
        std::string error;
        auto map = ReadStartMap(*options.StartFile, error);
        if (!map) return "--start: " + error;
        // The map joins the request before ApplyWorld sees it, so that it is weighed together with
        // the other world options.
        Give(options.Request, SettingKey::Start, std::move(map));
    }
    if (const auto problem = ApplyWorld(options.Request, groupsGiven, settings)) {
        // OptionWord makes the message name settings as they are typed, such as "--size".
        return ProblemText(*problem, OptionWord);
    }
    return std::nullopt;
}

}  // namespace vantiro
