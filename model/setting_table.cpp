/*
 * Describes every setting of a run once, as a table entry with its names, its help texts and the
 * functions that read, write, get, default and put it. Text goes through an entry's Read into a
 * SettingValue and through Put into the RunSettings; Get and Write lead the way back. The entries
 * stand in the order of SettingKey, because lookups use the key as an index. Some Puts touch more
 * than their own field or read fields set earlier, so the order in which settings are put matters:
 * size before density, for instance. The functions at the end answer from the table which settings
 * differ from their defaults and which are to be written out.
 */
#include "model/setting_table.h"

#include <algorithm>
#include <limits>
#include <tuple>

#include "model/decimal_number.h"
#include "model/error_text.h"
#include "model/setting_choices.h"
#include "model/setting_text.h"

namespace vantiro {
namespace {

/// The labels of a choice joined as a help text lists them: "nb, 0, 1, 2, 3, 4".
template <typename T, std::size_t N>
std::string LabelList(const std::array<Choice<T>, N>& table) {
    std::string text;
    // The separator hangs on the text so far being empty, so no comma leads the list.
    for (const Choice<T>& choice : table) text.append(text.empty() ? "" : ", ").append(choice.Label);
    return text;
}

/// A reader of one label of `table`, whose value it gives as `Stored`.
template <typename Stored, typename T, std::size_t N>
std::optional<SettingValue> ReadLabel(const std::array<Choice<T>, N>& table, std::string_view text, std::string& error) {
    // Labels match exactly, case included, and captions do not count: "RU" is a shape, "R U" is
    // not. The cast to Stored picks the type that Write and Put later ask std::get for, such as
    // int32_t for the uint8_t of GroupChoices. The error is written only on failure; "5" for the
    // groups gives "'5' is not one of 2, 3, 4".
    if (const auto value = ValueOfLabel(table, text)) return SettingValue{static_cast<Stored>(*value)};
    error = ErrorText({"'", text, "' is not one of ", LabelList(table)});
    return std::nullopt;
}

/// Wraps a reader of setting_text.h, whose value SettingValue holds as it is.
template <typename T>
std::optional<SettingValue> Wrapped(std::optional<T> value) {
    // A failed read passes through as no value; the wrapped reader was handed the error text
    // itself, so nothing is added to it here.
    if (!value) return std::nullopt;
    return SettingValue{*value};
}

// Serves the entries whose value is held as int32_t; for a value of another type std::get throws
// std::bad_variant_access.
std::string WriteNumber(const SettingValue& value) { return std::to_string(std::get<int32_t>(value)); }

// The number of groups is not stored with the shares, so it is counted from the entries that are
// not 0, skipping index 0, which belongs to no group. This holds as long as no group in use has a
// share of 0: 70/15/15 counts as 3, but 90/0/10 would count as 2.
std::string WriteShares(const SettingValue& value) {
    const GroupShares& shares = std::get<GroupShares>(value);
    const auto groups = std::count_if(shares.begin() + 1, shares.end(), [](int32_t s) { return s != 0; });
    return SharesText(shares, static_cast<int>(groups));
}

// Taking an int32_t parameter turns the uint8_t group count into the type WriteNumber and the Puts
// expect.
SettingValue Number(int32_t value) { return SettingValue{value}; }

// The Applies of the settings a start map fixes: size, rows, columns, agents, density and shares.
// The radius does not use it, as a map says nothing about the radius, and neither does the number
// of groups, which is still written out beside a map.
bool WithoutStartMap(const RunSettings& settings) { return !settings.World.Start; }

/// The default shares of every number of groups: "90/10, 70/15/15, 70/10/10/10".
std::string DefaultSharesText() {
    std::string text;
    for (int groups = MinGroups; groups <= MaxGroups; ++groups) {
        text.append(text.empty() ? "" : ", ").append(SharesText(DefaultShares(groups), groups));
    }
    return text;
}

// Pushes one entry per SettingKey, in the order of the enum. Describe indexes the table by key
// without checking, so an entry added, dropped or moved here needs the same change in the enum.
// StandsFor also relies on the order: an Alternative must come after the setting it stands for,
// with nothing but other Alternatives between them. Within an entry the designated initialisers
// must follow the order in which the fields are declared, or it does not compile.
std::vector<SettingDescription> MakeTable() {
    const WorldSettings world;
    const std::string side = "2 x radius + 1 to " + std::to_string(MaxSide);
    // The least side that any radius allows. The real lower bound rises with the radius chosen
    // (radius 7 needs sides of 15), which a fixed number cannot express; the texts state it as a
    // formula instead.
    const int64_t leastSide = 2 * MinRadius + 1;
    std::vector<SettingDescription> table;
    // Put sets the count alone and leaves the shares as they are, whereas the Put of the shares
    // sets both. Where both settings are given, the one put last decides the count.
    table.push_back({
        .Key = SettingKey::Groups, .Name = "groups", .Caption = "N Groups", .Unit = "groups", .TypeName = "CHOICE",
        .Range = LabelList(GroupChoices), .Choices = Labels(GroupChoices),
        .Read = [](std::string_view text, std::string& error) { return ReadLabel<int32_t>(GroupChoices, text, error); },
        .Write = WriteNumber,
        .Get = [](const RunSettings& s) -> std::optional<SettingValue> { return Number(s.GroupCount); },
        .Default = [](const RunSettings&) -> std::optional<SettingValue> { return Number(RunSettings{}.GroupCount); },
        .Put = [](const SettingValue& v, RunSettings& s) { s.GroupCount = static_cast<uint8_t>(std::get<int32_t>(v)); },
        .Column = RunsColumn::Always,
        .Checked = true,
        .AlwaysRecorded = true,
        .StemLetter = "g",
        .Help = "number of groups",
        .ListHelp = "numbers of groups",
        .KeywordHelp = "number of groups, group 1 the majority; None: " + std::to_string(RunSettings{}.GroupCount) +
                       ", or as many as shares or start give",
    });
    table.push_back({
        .Key = SettingKey::Discrimination, .Name = "discrimination", .Caption = "Minority Discr", .TypeName = "CHOICE",
        .Range = LabelList(DiscriminationChoices), .Choices = Labels(DiscriminationChoices),
        .Read = [](std::string_view text, std::string& error) {
            return ReadLabel<bool>(DiscriminationChoices, text, error);
        },
        .Write = [](const SettingValue& v) { return std::string(LabelOf(DiscriminationChoices, std::get<bool>(v))); },
        .Get = [](const RunSettings& s) -> std::optional<SettingValue> { return SettingValue{s.MinorityDiscrimination}; },
        .Default = [](const RunSettings&) -> std::optional<SettingValue> {
            return SettingValue{RunSettings{}.MinorityDiscrimination};
        },
        .Put = [](const SettingValue& v, RunSettings& s) { s.MinorityDiscrimination = std::get<bool>(v); },
        .Column = RunsColumn::Always,
        .AlwaysRecorded = true,
        .Help = "minority discrimination",
        .ListHelp = "minority discrimination",
        .KeywordHelp = "True ('exists'): minorities see group 1 at distance 4 instead of 2",
    });
    table.push_back({
        .Key = SettingKey::Rounds, .Name = "rounds", .Caption = "Rounds", .Unit = "rounds", .TypeName = "NUMBER",
        .Range = RangeText(1, std::numeric_limits<int32_t>::max()),
        .Read = [](std::string_view text, std::string& error) -> std::optional<SettingValue> {
            constexpr int32_t most = std::numeric_limits<int32_t>::max();
            // The bounds given to ParseDecimal are those of a positive int32_t, so the cast loses
            // nothing. A limit of 0 is refused.
            if (const auto value = ParseDecimal(text, 1, most)) return Number(static_cast<int32_t>(*value));
            error = ErrorText({"'", text, "' is not a whole number from ", RangeText(1, most), " in decimal digits"});
            return std::nullopt;
        },
        .Write = WriteNumber,
        .Get = [](const RunSettings& s) -> std::optional<SettingValue> { return Number(s.RoundLimit); },
        .Default = [](const RunSettings&) -> std::optional<SettingValue> { return Number(RunSettings{}.RoundLimit); },
        .Put = [](const SettingValue& v, RunSettings& s) { s.RoundLimit = std::get<int32_t>(v); },
        .Column = RunsColumn::Always,
        .AlwaysRecorded = true,
        .Help = "round limit",
        .ListHelp = "round limits",
        .KeywordHelp = "rounds after which the run ends at the latest",
        .Least = 1,
        .Most = std::numeric_limits<int32_t>::max(),
    });
    // The reader sees the text and not the grid, so it cannot hold the rings against the sides;
    // that bound depends on the size, which may be set later. By the formula in the texts, a
    // smaller side of 11 allows 5 rings and one of 10 allows 4.
    table.push_back({
        .Key = SettingKey::Search, .Name = "search", .Caption = "SearchDist", .Unit = "rings", .TypeName = "RINGS|global",
        .Range = RangeText(1, MaxSearchRings) + " and at most (the smaller side - 1) / 2, or global",
        .Read = [](std::string_view text, std::string& error) { return Wrapped(ParseSearch(text, error)); },
        .Write = [](const SettingValue& v) { return SearchLabel(std::get<SearchArea>(v)); },
        .Get = [](const RunSettings& s) -> std::optional<SettingValue> { return SettingValue{s.Search}; },
        .Default = [](const RunSettings&) -> std::optional<SettingValue> { return SettingValue{RunSettings{}.Search}; },
        .Put = [](const SettingValue& v, RunSettings& s) { s.Search = std::get<SearchArea>(v); },
        .Column = RunsColumn::Always,
        .Checked = true,
        .AlwaysRecorded = true,
        .StemLetter = "s",
        .Help = "rings searched round the agent, 1 to " + std::to_string(MaxSearchRings) +
                " and at most (the smaller side - 1) / 2, or global for the whole grid",
        .ListHelp = "search distances, each a number of rings from 1 to " + std::to_string(MaxSearchRings) +
                    " (at most (the smaller side - 1) / 2) or global",
        .KeywordHelp = "rings searched round the agent (at most (the smaller side - 1) / 2), or the whole grid",
    });
    // "nb" and "0" both mean no decay but are separate values of Decay, so a setting read from one
    // label is written back under the same label.
    table.push_back({
        .Key = SettingKey::Decay, .Name = "decay", .Caption = "Distance Par", .TypeName = "CHOICE",
        .Range = LabelList(DecayChoices), .Choices = Labels(DecayChoices),
        .Read = [](std::string_view text, std::string& error) { return ReadLabel<Decay>(DecayChoices, text, error); },
        .Write = [](const SettingValue& v) { return std::string(LabelOf(DecayChoices, std::get<Decay>(v))); },
        .Get = [](const RunSettings& s) -> std::optional<SettingValue> { return SettingValue{s.DecayOption}; },
        .Default = [](const RunSettings&) -> std::optional<SettingValue> { return SettingValue{RunSettings{}.DecayOption}; },
        .Put = [](const SettingValue& v, RunSettings& s) { s.DecayOption = std::get<Decay>(v); },
        .Column = RunsColumn::Always,
        .AlwaysRecorded = true,
        .Help = "distance decay: nb or 0 for none, k to divide by r^k",
        .ListHelp = "distance decays",
        .KeywordHelp = "'nb' and 0: no decay; k: a neighbour at distance r weighs 1/r^k",
    });
    // Write goes through LabelOf, which looks the value up in ShapeChoices and requires it to be
    // there: a shape added to the enum needs its row in that table too.
    table.push_back({
        .Key = SettingKey::Shape, .Name = "shape", .Caption = "impact(dist)", .TypeName = "CHOICE",
        .Range = LabelList(ShapeChoices), .Choices = Labels(ShapeChoices),
        .Read = [](std::string_view text, std::string& error) { return ReadLabel<ImpactShape>(ShapeChoices, text, error); },
        .Write = [](const SettingValue& v) { return std::string(LabelOf(ShapeChoices, std::get<ImpactShape>(v))); },
        .Get = [](const RunSettings& s) -> std::optional<SettingValue> { return SettingValue{s.Shape}; },
        .Default = [](const RunSettings&) -> std::optional<SettingValue> { return SettingValue{RunSettings{}.Shape}; },
        .Put = [](const SettingValue& v, RunSettings& s) { s.Shape = std::get<ImpactShape>(v); },
        .Column = RunsColumn::Always,
        .AlwaysRecorded = true,
        .Help = "impact shape",
        .ListHelp = "impact shapes",
        .KeywordHelp = "how a social distance d turns into a weight",
    });
    using Size = std::pair<int32_t, int32_t>;
    // Both sides travel as one pair, so a single value is read, compared and put, and the size is
    // at its default only when rows and columns both are. It asks for no column of its own in the
    // runs, where Rows and Cols each have one.
    table.push_back({
        .Key = SettingKey::Size, .Name = "size", .Caption = "Size", .Unit = "cells", .TypeName = "N|RxC",
        .Range = "each side from " + side, .World = true, .LeftOutAtDefault = true,
        .Read = [](std::string_view text, std::string& error) { return Wrapped(ParseSize(text, error)); },
        .Write = [](const SettingValue& v) { return SizeText(std::get<Size>(v)); },
        .Get = [](const RunSettings& s) -> std::optional<SettingValue> { return SettingValue{Size{RowsOf(s), ColsOf(s)}}; },
        .Default = [](const RunSettings&) -> std::optional<SettingValue> {
            return SettingValue{Size{WorldSettings{}.Rows, WorldSettings{}.Cols}};
        },
        .Put = [](const SettingValue& v, RunSettings& s) { std::tie(s.World.Rows, s.World.Cols) = std::get<Size>(v); },
        .Applies = WithoutStartMap,
        .Column = RunsColumn::None,
        .Checked = true,
        .AlwaysRecorded = true,
        .Help = "N x N cells, or R rows and C columns; each side from " + side + " [" + std::to_string(world.Rows) + "]",
        .ListHelp = "sizes, each N or RxC, sides from " + side + " [" + std::to_string(world.Rows) + "]",
    });
    // Rows and Cols are Alternatives of Size: each puts one side and leaves the other as it was.
    // WrittenSettings passes over them, since the size written from the same two fields already
    // carries both.
    table.push_back({
        .Key = SettingKey::Rows, .Name = "rows", .Caption = "Rows", .Unit = "cells", .TypeName = "NUMBER", .Range = side,
        .World = true, .LeftOutAtDefault = true,
        .Read = [](std::string_view text, std::string& error) { return Wrapped(ParseSide(text, error)); },
        .Write = WriteNumber,
        .Get = [](const RunSettings& s) -> std::optional<SettingValue> { return Number(RowsOf(s)); },
        .Default = [](const RunSettings&) -> std::optional<SettingValue> { return Number(WorldSettings{}.Rows); },
        .Put = [](const SettingValue& v, RunSettings& s) { s.World.Rows = std::get<int32_t>(v); },
        .Alternative = true,
        .Applies = WithoutStartMap,
        .Column = RunsColumn::Always,
        .Checked = true,
        .Help = "rows of the grid, as --size",
        .ListHelp = "rows, as --size; every one with every --cols",
        .KeywordHelp = "rows of the grid, at least 2 x radius + 1; None: " + std::to_string(world.Rows) +
                       ", or the start map's",
        .Least = leastSide,
        .Most = MaxSide,
    });
    table.push_back({
        .Key = SettingKey::Cols, .Name = "cols", .Caption = "Columns", .Unit = "cells", .TypeName = "NUMBER", .Range = side,
        .World = true, .LeftOutAtDefault = true,
        .Read = [](std::string_view text, std::string& error) { return Wrapped(ParseSide(text, error)); },
        .Write = WriteNumber,
        .Get = [](const RunSettings& s) -> std::optional<SettingValue> { return Number(ColsOf(s)); },
        .Default = [](const RunSettings&) -> std::optional<SettingValue> { return Number(WorldSettings{}.Cols); },
        .Put = [](const SettingValue& v, RunSettings& s) { s.World.Cols = std::get<int32_t>(v); },
        .Alternative = true,
        .Applies = WithoutStartMap,
        .Column = RunsColumn::Always,
        .Checked = true,
        .Help = "columns of the grid, as --size",
        .ListHelp = "columns, as --size",
        .KeywordHelp = "columns of the grid, at least 2 x radius + 1; None: " + std::to_string(world.Cols) +
                       ", or the start map's",
        .Least = leastSide,
        .Most = MaxSide,
    });
    // The default is no constant but follows from the size or the start map, so it has to be
    // worked out from settings whose world is already in place.
    table.push_back({
        .Key = SettingKey::Agents, .Name = "agents", .Caption = "Agents", .Unit = "agents", .TypeName = "NUMBER",
        .Range = "1 to the cells less one", .World = true, .LeftOutAtDefault = true,
        // Any count that fits, 0 too, so that one the world cannot hold is refused once the world
        // is known, naming that world's range (AgentCountProblem).
        .Read = [](std::string_view text, std::string& error) -> std::optional<SettingValue> {
            // Text that is a count from 0 to the largest int32_t is accepted here; only other text
            // reaches ParseAgents, whose answer and error then stand.
            if (const auto count = ParseDecimal(text, 0, std::numeric_limits<int32_t>::max())) {
                return Number(static_cast<int32_t>(*count));
            }
            return Wrapped(ParseAgents(text, error));
        },
        .Write = WriteNumber,
        .Get = [](const RunSettings& s) -> std::optional<SettingValue> { return Number(AgentsOf(s)); },
        .Default = [](const RunSettings& s) -> std::optional<SettingValue> {
            // With a map the default is the number of agents on it, since the size no longer
            // decides how many there are.
            if (s.World.Start) return Number(s.World.Start->Agents());
            // By the rule in the help texts, 11 x 11 = 121 cells give 100 agents. A count given as
            // 100 on that grid is therefore at its default and is left out by WrittenSettings,
            // just as if it had not been given.
            return Number(DefaultAgents(s.World.Rows, s.World.Cols));
        },
        .Put = [](const SettingValue& v, RunSettings& s) { s.World.Agents = std::get<int32_t>(v); },
        .Applies = WithoutStartMap,
        .Column = RunsColumn::Always,
        .FollowsOthers = true,
        .Checked = true,
        .AlwaysRecorded = true,
        .Help = "agents, 1 to the cells less one [cells x 100 / 121, rounded half up]",
        .ListHelp = "agents, 1 to the cells less one [cells x 100 / 121, rounded half up]",
        .KeywordHelp = "agents, fewer than the cells; None: cells x 100 / 121, rounded half up",
    });
    // Density is a way to give the agents, not a field of its own: Put turns it into a count at
    // once. Get therefore has nothing to return, SettingText gives an empty text, and the setting
    // is written out as agents.
    table.push_back({
        .Key = SettingKey::Density, .Name = "density", .Caption = "Density", .TypeName = "DECIMAL",
        .Range = "a decimal between 0 and 1", .World = true, .LeftOutAtDefault = true,
        .Read = [](std::string_view text, std::string& error) { return Wrapped(ParseDensity(text, error)); },
        .Write = [](const SettingValue& v) { return DensityText(std::get<DecimalFraction>(v)); },
        .Get = [](const RunSettings&) -> std::optional<SettingValue> { return std::nullopt; },
        .Default = [](const RunSettings&) -> std::optional<SettingValue> { return std::nullopt; },
        .Put = [](const SettingValue& v, RunSettings& s) {
            // The share is taken of the rows and columns as they stand now, so the size must be
            // put first; a later change of size leaves the count as it is. The product is formed
            // in 64 bits, since two int32_t sides can exceed 32. With rounding half up, 0.5 of 121
            // cells is 60.5 and becomes 61 agents.
            const auto agents = AgentsOfDensity(std::get<DecimalFraction>(v), int64_t{s.World.Rows} * s.World.Cols);
            constexpr int64_t most = std::numeric_limits<int32_t>::max();
            // Where AgentsOfDensity gives no count the agents become 0, which lies below their
            // range of 1 to the cells less one. The clamp keeps the cast to int32_t from changing
            // the number.
            s.World.Agents = static_cast<int32_t>(std::clamp<int64_t>(agents.value_or(0), 0, most));
        },
        .Alternative = true,
        .Applies = WithoutStartMap,
        .Column = RunsColumn::None,
        .Checked = true,
        .AlwaysRecorded = true,
        .Help = "the agents as a share of the cells, a decimal between 0 and 1 (rounded half up); instead of --agents",
        .ListHelp = "the agents as shares of the cells, decimals between 0 and 1; instead of --agents",
        .KeywordHelp = "the agents as a share of the cells, rounded half up; instead of agents",
    });
    table.push_back({
        .Key = SettingKey::Shares, .Name = "shares", .Caption = "Shares", .Unit = "percent", .TypeName = "P/P...",
        .Range = RangeText(MinGroups, MaxGroups) + " whole numbers with slashes summing to 100", .World = true,
        .LeftOutAtDefault = true,
        .Read = [](std::string_view text, std::string& error) {
            // ParseShares reports the number of groups here, but a SettingValue has no room for it
            // beside the shares; Put counts it again.
            int count = 0;
            return Wrapped(ParseShares(text, count, error));
        },
        .Write = WriteShares,
        .Get = [](const RunSettings& s) -> std::optional<SettingValue> {
            // A start map fixes the groups cell by cell, so there are no percentages to show. Get
            // and Default must both be empty in that case: if only one were, AtDefault would take
            // the shares for changed.
            if (s.World.Start) return std::nullopt;
            return SettingValue{SharesOf(s)};
        },
        .Default = [](const RunSettings& s) -> std::optional<SettingValue> {
            if (s.World.Start) return std::nullopt;
            // The default depends on the number of groups: 90/10 is the default for 2 groups,
            // 70/15/15 for 3. The group count must be settled before shares are compared with it.
            return SettingValue{DefaultShares(s.GroupCount)};
        },
        .Put = [](const SettingValue& v, RunSettings& s) {
            // The group count follows from the shares, so the two cannot disagree after this:
            // 70/10/10/10 sets it to 4, whatever it was before. Index 0 is left out of the count,
            // as it belongs to no group.
            s.World.Shares = std::get<GroupShares>(v);
            s.GroupCount = static_cast<uint8_t>(std::count_if(s.World.Shares.begin() + 1, s.World.Shares.end(),
                                                              [](int32_t share) { return share != 0; }));
        },
        .Applies = WithoutStartMap,
        .Column = RunsColumn::Always,
        .FollowsOthers = true,
        .Checked = true,
        .AlwaysRecorded = true,
        .Help = "percent of the agents in each group, " + RangeText(MinGroups, MaxGroups) +
                " whole numbers with slashes summing to 100; their count is the number of groups [" + DefaultSharesText() +
                "]",
        .ListHelp = "group shares, each " + RangeText(MinGroups, MaxGroups) +
                    " percentages with slashes summing to 100 (90/10,80/20), all for the same number of groups",
        .KeywordHelp = "percent of the agents in each group; their count is the number of groups",
    });
    // The one world setting besides the start map itself that still applies when a run starts from
    // a map.
    table.push_back({
        .Key = SettingKey::Radius, .Name = "radius", .Caption = "Field radius", .Unit = "steps", .TypeName = "NUMBER",
        .Range = RangeText(MinRadius, MaxRadius), .World = true, .LeftOutAtDefault = true,
        .Read = [](std::string_view text, std::string& error) { return Wrapped(ParseRadius(text, error)); },
        .Write = WriteNumber,
        .Get = [](const RunSettings& s) -> std::optional<SettingValue> { return Number(s.World.Radius); },
        .Default = [](const RunSettings&) -> std::optional<SettingValue> { return Number(WorldSettings{}.Radius); },
        .Put = [](const SettingValue& v, RunSettings& s) { s.World.Radius = std::get<int32_t>(v); },
        .Column = RunsColumn::Always,
        .Checked = true,
        .AlwaysRecorded = true,
        .Help = "field radius: the impact sums the cells within this many steps, " + RangeText(MinRadius, MaxRadius) + " [" +
                std::to_string(world.Radius) + "]",
        .ListHelp = "field radii, " + RangeText(MinRadius, MaxRadius) + " [" + std::to_string(world.Radius) + "]",
        .KeywordHelp = "field radius: the impact sums the cells within this many steps",
        .Least = MinRadius,
        .Most = MaxRadius,
    });
    // There is no reader from text: Read is null and must not be called for this key. The value is
    // a shared pointer to a constant map, so settings that are copied share one map instead of
    // duplicating its cells.
    table.push_back({
        .Key = SettingKey::Start, .Name = "start", .Caption = "Start map", .TypeName = "FILE",
        .Range = "a map in the --grid-out format", .World = true, .Swept = false, .LeftOutAtDefault = true,
        .Read = nullptr,
        .Write = [](const SettingValue& v) {
            const auto& map = std::get<std::shared_ptr<const StartMap>>(v);
            return map ? map->Source : std::string();
        },
        .Get = [](const RunSettings& s) -> std::optional<SettingValue> {
            // The absence of a map is given as no value, not as a null pointer inside a value.
            // Default is empty too, so AtDefault compares presence alone; a wrapped null pointer
            // would count as a change from the default and make WrittenSettings list a start that
            // is not there.
            if (!s.World.Start) return std::nullopt;
            return SettingValue{s.World.Start};
        },
        .Default = [](const RunSettings&) -> std::optional<SettingValue> { return std::nullopt; },
        .Put = [](const SettingValue& v, RunSettings& s) {
            const auto& map = std::get<std::shared_ptr<const StartMap>>(v);
            // A null pointer takes the map away but leaves the group count and the sides as the
            // last map set them. A map overwrites all three, so that code reading these fields
            // agrees with it; the agents and shares fields are not touched, as their entries ask
            // for the map first.
            s.World.Start = map;
            if (!map) return;
            s.GroupCount = map->HighestGroup();
            s.World.Rows = map->Rows;
            s.World.Cols = map->Cols;
        },
        .Column = RunsColumn::None,
        .Checked = true,
        .Help = "start from the map in this file (the --grid-out format) instead of a drawn one; it fixes the size, the "
                "agents and the groups",
        .ListHelp = "every run starts from the map in this file (the --grid-out format); it fixes the size, the agents "
                    "and the groups",
        .KeywordHelp = "the start configuration, [row - 1, col - 1] the group of a cell, 0 empty; it fixes the size, "
                       "the agents and the groups",
    });
    return table;
}

}  // namespace

// The table is made on the first call, which C++ guarantees happens once even when threads race
// for it. It is never changed afterwards, so references to entries and views of their names stay
// valid until the program ends.
const std::vector<SettingDescription>& SettingTable() {
    // Built once: constant data every front end reads.
    static const std::vector<SettingDescription> table = MakeTable();
    return table;
}

// Uses the key's number as the position: Decay is 4 and finds the fifth entry. There is no range
// check, so the key must be one of the enum's.
const SettingDescription& Describe(SettingKey key) { return SettingTable()[static_cast<std::size_t>(key)]; }

std::string_view SettingName(SettingKey key) { return Describe(key).Name; }

// Compares with Name alone, exactly and case included; captions are not looked at. An unknown name
// gives no key.
std::optional<SettingKey> SettingNamed(std::string_view name) {
    for (const SettingDescription& setting : SettingTable()) {
        if (setting.Name == name) return setting.Key;
    }
    return std::nullopt;
}

// Steps back through the table to the nearest entry that is no Alternative: Cols (8) passes Rows
// (7) and ends at Size (6), Density (10) ends at Agents (9). A key that is no Alternative comes
// back unchanged.
SettingKey StandsFor(SettingKey key) {
    auto index = static_cast<std::size_t>(key);
    while (index > 0 && Describe(static_cast<SettingKey>(index)).Alternative) --index;
    return static_cast<SettingKey>(index);
}

// Compares what the settings hold now with the default worked out from the same settings, so a
// change of size or groups can move agents or shares to or from their default without their being
// touched.
bool AtDefault(SettingKey key, const RunSettings& settings) {
    const SettingDescription& setting = Describe(key);
    const auto value = setting.Get(settings);
    const auto fallback = setting.Default(settings);
    // A setting without a default, such as the start map, is at its default when it has no value
    // either.
    if (!fallback) return !value;
    return value && *value == *fallback;
}

// Gives an empty text for a setting without a value: density in every case, shares when a map is
// set, start when none is.
std::string SettingText(SettingKey key, const RunSettings& settings) {
    const SettingDescription& setting = Describe(key);
    const auto value = setting.Get(settings);
    return value ? setting.Write(*value) : std::string();
}

// Picks the settings that describe a run without saying anything twice, in the order they are to
// be written.
std::vector<SettingKey> WrittenSettings(const RunSettings& settings) {
    std::vector<SettingKey> written;
    for (const SettingDescription& setting : SettingTable()) {
        // Alternatives would repeat size or agents, and what a start map fixes would repeat the
        // map. An entry with no Applies is taken to apply always.
        if (setting.Alternative || (setting.Applies && !setting.Applies(settings))) continue;
        // Only entries that ask for it are dropped at their default. The others, from groups to
        // shape, are written even when unchanged.
        if (setting.LeftOutAtDefault && AtDefault(setting.Key, settings)) continue;
        written.push_back(setting.Key);
    }
    // Moves start ahead of the other world settings and otherwise keeps the table's order, which
    // is why the partition has to be stable. With a map and a changed radius the list ends in
    // shape, start, radius, where the table alone would put start last.
    std::stable_partition(written.begin(), written.end(),
                          [](SettingKey key) { return !Describe(key).World || key == SettingKey::Start; });
    return written;
}

}  // namespace vantiro
