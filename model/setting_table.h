#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "model/run_settings.h"
#include "model/setting_key.h"
#include "model/setting_text.h"

namespace vantiro {

/// One setting's value as read from its text, before it is put into RunSettings: groups and
/// every other whole number as int32_t, discrimination as bool, the search area, the decay, the
/// shape, a size as rows and columns, a density as written, shares, a start map.
using SettingValue = std::variant<int32_t, bool, SearchArea, Decay, ImpactShape, std::pair<int32_t, int32_t>,
                                  DecimalFraction, GroupShares, std::shared_ptr<const StartMap>>;

/// A list of values of each setting, by key: a sweep's lists, the worlds a front end gives.
using SettingLists = std::array<std::vector<SettingValue>, SettingCount>;

/// When runs.csv holds a column of a setting.
enum class RunsColumn : uint8_t {
    /// Never: other columns hold it (the size's rows and cols, the density's agents).
    None,
    /// In every sweep: the settings it has always had.
    Always,
    /// Where the sweep lists a value other than its default: a setting added later, so that the
    /// files of sweeps that do not vary it keep their bytes.
    WhereListed,
};

/// Everything every front end needs to know of one setting: how it is named, captioned, read,
/// written and checked, and where it belongs. The command line's options, the sweep's lists,
/// sweep.json's keys, runs.csv's columns, the command that repeats a run and the Python keywords
/// are made from these rows.
struct SettingDescription {
    SettingKey Key{};
    /// The one word every front end names it by: the option --NAME, the keyword NAME=, the key of
    /// sweep.json, the column of runs.csv.
    std::string_view Name{};
    /// How the window captions it ("N Groups", "Field radius").
    std::string_view Caption{};
    /// What its numbers count ("rings", "cells"); empty for a choice or a text.
    std::string_view Unit{};
    /// How a help text shows its value: CHOICE, NUMBER, RINGS|global, N|RxC, DECIMAL, P/P..., FILE.
    std::string_view TypeName{};
    /// The values it takes, as help texts print them ("1 to 30"); the labels of a choice.
    std::string Range{};
    /// The labels of a choice, in the window's item order; empty when the value is read from text.
    std::vector<std::string> Choices{};
    /// Whether it describes the world (grid, agents, shares, radius, start map) rather than the
    /// run's rules; world settings come after the others wherever settings are listed.
    bool World = false;
    /// Whether a sweep takes a list of its values (the start map is one file for every run).
    bool Swept = true;
    /// Whether files and commands leave it out where it holds its default, so that they keep
    /// their bytes when settings are added.
    bool LeftOutAtDefault = false;
    /// Reads one value from text; nothing with the reason in `error` when the text is no such
    /// value. The checks that need other settings come later (SettingsProblem). Null for the
    /// start map, which is read from a file.
    std::optional<SettingValue> (*Read)(std::string_view text, std::string& error) = nullptr;
    /// The value as Read takes it back ("55x60", "d^1/2", "90/10"); a start map's source.
    std::string (*Write)(const SettingValue& value) = nullptr;
    /// The value that `settings` hold, as a run takes it (the agents or shares that the
    /// default gives, a start map's size and agents); nothing where RunSettings keep no such
    /// value (a density, which becomes agents; shares beside a start map; no start map).
    std::optional<SettingValue> (*Get)(const RunSettings& settings) = nullptr;
    /// Its default given the other settings (the agents of the size, the shares of the groups);
    /// nothing where it has none (density, start).
    std::optional<SettingValue> (*Default)(const RunSettings& settings) = nullptr;
    /// Puts the value into `settings` as it is, checking nothing: a size sets rows and columns,
    /// a density the agents of the grid's cells, shares and a start map the number of groups.
    void (*Put)(const SettingValue& value, RunSettings& settings) = nullptr;
    /// Whether it is another way to give what a setting before it holds (rows and cols the size,
    /// the density the agents): files and commands that write settings write that one instead.
    bool Alternative = false;
    /// Whether it applies to a run of `settings`; null for always. A start map fixes the size,
    /// the agents and the shares, and where one is given they are not written.
    bool (*Applies)(const RunSettings& settings) = nullptr;
    /// When runs.csv holds a column of it, named Name and holding SettingText: the rules'
    /// before the measures, the world's after them.
    RunsColumn Column = RunsColumn::WhereListed;
    /// Whether its default follows other settings (the agents of the size, the shares of the
    /// groups): a sweep keeps no list of it until one is given, so that every point takes the
    /// default of its own world.
    bool FollowsOthers = false;
    /// Whether a run's checks read it together with the world's settings (the groups with the
    /// shares, the search with the size): a sweep checks every combination of the lists of
    /// these before it runs, and names their values where one fails.
    bool Checked = false;
    /// Whether sweep.json names its list even where it holds the default (null where the
    /// default follows the world), as every record has. Settings added later leave it false:
    /// records leave their lists out at the default and read a missing one as the default, so
    /// that sweep.json keeps its bytes and earlier records stay readable.
    bool AlwaysRecorded = false;
    /// The letter that names it in the name a save proposes (-g3, -s9; a value that is a word,
    /// such as global, stands alone); empty for a rule that names leave out, so that they keep
    /// their bytes when settings are added. The world is named by its size and agents.
    std::string_view StemLetter{};
    /// What vantiro-run's --help says of its option, and vantiro-sweep's of its list.
    std::string Help{};
    std::string ListHelp{};
    /// What Python's help() says of its keyword; empty for a setting no keyword gives (the size,
    /// which a run takes as rows and cols).
    std::string KeywordHelp{};
    /// The bounds of a whole number that is read from its digits alone, before other settings
    /// narrow it (the rounds, the sides, the radius): a rule's option shows them with its type,
    /// and a Python keyword takes an int between them. Both 0 for every other setting.
    int64_t Least = 0;
    int64_t Most = 0;
};

/// Every setting, in the order of SettingKey.
const std::vector<SettingDescription>& SettingTable();
/// The row of `key`.
const SettingDescription& Describe(SettingKey key);
/// Its name ("groups").
std::string_view SettingName(SettingKey key);
/// The key named `name`, if a setting is called that.
std::optional<SettingKey> SettingNamed(std::string_view name);

/// The setting that the alternative `key` is another form of (the size for the rows, the agents
/// for the density): the row before it that is no alternative; `key` itself for any other.
SettingKey StandsFor(SettingKey key);

/// Whether `settings` hold the default of `key` (nothing given for it leaves it so): what files
/// and commands that leave defaults out test.
bool AtDefault(SettingKey key, const RunSettings& settings);
/// The value that `settings` hold for `key` as Write writes it; empty where the setting does
/// not apply.
std::string SettingText(SettingKey key, const RunSettings& settings);

/// The settings that a command or a caption names for a run of `settings`: every one that is not
/// left out at its default, and the rest where they are not at it, each once (no alternative
/// forms, nothing that does not apply); in the table's order, but a start map first of the
/// world's, since it fixes the world.
std::vector<SettingKey> WrittenSettings(const RunSettings& settings);

/// A problem as a front end shows it: the setting as `word` names it ("--size", "size") and
/// the reason, or the reason alone where it names the setting itself.
template <typename Word>
std::string ProblemText(const SettingProblem& problem, Word word) {
    return problem.Worded ? problem.Reason : std::string(word(problem.Key)) + ": " + problem.Reason;
}

}  // namespace vantiro
