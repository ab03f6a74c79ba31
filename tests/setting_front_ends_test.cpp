// Every setting of the table as every front end takes it: vantiro-run's and vantiro-sweep's help
// and options, the command that repeats a run, sweep.json written and read back, runs.csv, and the
// README's table of options. A setting added to the
// table and forgotten by a front end fails here; so does one whose example is missing below.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "cli/run_command.h"
#include "cli/sweep_command.h"
#include "model/run_command_line.h"
#include "model/setting_table.h"
#include "sweep/sweep_cluster.h"
#include "sweep/sweep_record.h"
#include "sweep/sweep_run.h"
#include "tests/support/command_line.h"
#include "tests/support/scratch_folder.h"

namespace vantiro {

// A row of the table shown by its name in a test's output.
void PrintTo(const SettingDescription& setting, std::ostream* os) { *os << setting.Name; }

namespace {

/// A value of each setting other than its default, as a command line gives it ("" for the
/// start map, whose file the test writes).
const std::map<SettingKey, std::string> Examples{
    {SettingKey::Groups, "3"},      {SettingKey::Discrimination, "exists"}, {SettingKey::Rounds, "2"},
    {SettingKey::Search, "4"},      {SettingKey::Decay, "nb"},              {SettingKey::Shape, "RU"},
    {SettingKey::Size, "11x13"},    {SettingKey::Rows, "12"},               {SettingKey::Cols, "13"},
    {SettingKey::Agents, "50"},     {SettingKey::Density, "0.5"},           {SettingKey::Shares, "60/40"},
    {SettingKey::Radius, "3"},      {SettingKey::Start, ""}};

std::vector<std::string> Split(const std::string& line) {
    std::vector<std::string> items;
    std::istringstream in(line);
    for (std::string item; std::getline(in, item, ',');) items.push_back(item);
    if (!line.empty() && line.back() == ',') items.emplace_back();
    return items;
}

class EverySetting : public ::testing::TestWithParam<SettingDescription> {
protected:
    /// A small, quick world, with the setting's example given instead of what it replaces.
    std::vector<std::string> Arguments() const {
        const SettingKey key = GetParam().Key;
        std::map<std::string, std::string> options{{"--rounds", "1"}, {"--search", "3"}, {"--radius", "2"}};
        const bool sized = key == SettingKey::Size || key == SettingKey::Rows || key == SettingKey::Cols;
        if (!sized && key != SettingKey::Start) options["--size"] = "11";
        if (key == SettingKey::Start) {
            std::ofstream(scratch / "map.txt") << "1200\n0112\n1010\n2100\n1000\n";
            options["--radius"] = "1";
            options["--search"] = "1";
        }
        options["--" + std::string(GetParam().Name)] = key == SettingKey::Start ? (scratch / "map.txt").string() : Examples.at(key);
        std::vector<std::string> args;
        for (const auto& [option, value] : options) args.insert(args.end(), {option, value});
        return args;
    }

    testing::ScratchFolder scratch;
};

TEST_P(EverySetting, HasAnExample) { EXPECT_TRUE(Examples.contains(GetParam().Key)) << GetParam().Name; }

TEST_P(EverySetting, IsAnOptionOfBothRunners) {
    const std::string option = "--" + std::string(GetParam().Name);
    const auto run = [](int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
        return RunCommand(argc, argv, out, err);
    };
    const auto sweep = [](int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
        return SweepCommand(argc, argv, out, err, SingleProcess());
    };
    for (const auto& [program, entry] : {std::pair<std::string, testing::CommandEntry>{"vantiro-run", run}, {"vantiro-sweep", sweep}}) {
        const std::string help = testing::RunInProcess(entry, program, {"--help"}).Out;
        EXPECT_NE(help.find("  " + option + " "), std::string::npos) << program << " --help lacks " << option;
    }
}

TEST_P(EverySetting, ReachesTheRunsAndTheSweepsFilesAsTheRunnerTakesIt) {
    if (!Examples.contains(GetParam().Key)) GTEST_SKIP() << "no example";
    const std::vector<std::string> args = Arguments();
    RunRequest request;
    const auto parse = [&request](int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
        return ParseRunRequest(argc, argv, out, err, request).value_or(0);
    };
    const testing::CommandResult parsed = testing::RunInProcess(parse, "vantiro-run", args);
    ASSERT_EQ(parsed.Status, 0) << parsed.Err;
    const RunSettings& settings = request.Settings;
    EXPECT_FALSE(AtDefault(GetParam().Key, settings) && !GetParam().Alternative) << GetParam().Name;

    // The command that repeats the run names the setting, or what it gave (rows: the size).
    const std::string command = ReproducingCommand(settings, 1);
    if (!GetParam().Alternative) {
        EXPECT_NE(command.find(" --" + std::string(GetParam().Name) + " "), std::string::npos) << command;
    }

    std::vector<std::string> sweepArgs = args;
    sweepArgs.insert(sweepArgs.end(), {"--replicates", "1", "--jobs", "1", "--out", (scratch / "out").string()});
    const auto sweep = [](int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
        return SweepCommand(argc, argv, out, err, SingleProcess());
    };
    const testing::CommandResult swept = testing::RunInProcess(sweep, "vantiro-sweep", sweepArgs);
    ASSERT_EQ(swept.Status, 0) << swept.Err;

    // sweep.json records it under its name (rows and columns as the size they make).
    const std::string record = *testing::ReadWholeFile(scratch / "out" / "sweep.json");
    const std::string name = GetParam().Key == SettingKey::Rows || GetParam().Key == SettingKey::Cols ? "size" : std::string(GetParam().Name);
    EXPECT_NE(record.find("\"" + name + "\": "), std::string::npos) << record;
    EXPECT_EQ(record.find("\"" + name + "\": null"), std::string::npos) << record;
    // Read back by the table's readers, the record makes the run that the runner took. A record
    // names the start map's file and checksum only; the map is read again on resuming.
    const auto recorded = SweepRecord::FromJson(record);
    ASSERT_TRUE(recorded) << record;
    if (GetParam().Key != SettingKey::Start) {
        const RunSettings again = recorded->Plan.RunAt(0).Settings;
        for (const SettingDescription& setting : SettingTable()) {
            EXPECT_EQ(SettingText(setting.Key, again), SettingText(setting.Key, settings)) << setting.Name;
        }
    }

    // runs.csv's columns hold the run's settings as vantiro-run takes them.
    std::istringstream runs(*testing::ReadWholeFile(scratch / "out" / "runs.csv"));
    std::string header, row;
    std::getline(runs, header);
    std::getline(runs, row);
    EXPECT_EQ(header, RunsHeader(recorded->Plan));
    const std::vector<std::string> names = Split(header), values = Split(row);
    ASSERT_EQ(names.size(), values.size()) << row;
    for (const SettingDescription& setting : SettingTable()) {
        const auto at = std::find(names.begin(), names.end(), setting.Name);
        EXPECT_EQ(at != names.end(), recorded->Plan.HasColumn(setting.Key)) << setting.Name;
        if (at == names.end()) continue;
        EXPECT_EQ(values[static_cast<std::size_t>(at - names.begin())], SettingText(setting.Key, settings)) << setting.Name;
    }
}

TEST_P(EverySetting, IsInTheReadmesOptionTable) {
    const std::string readme = *testing::ReadWholeFile(VANTIRO_TEST_DATA "/../../README.md");
    const std::string option = "`--" + std::string(GetParam().Name) + "`";
    EXPECT_NE(readme.find(option), std::string::npos) << option;
    // A rule's row lists its values.
    if (GetParam().World) return;
    const std::size_t row = readme.find("| " + option + " |");
    ASSERT_NE(row, std::string::npos) << option;
    const std::string line = readme.substr(row, readme.find('\n', row) - row);
    for (const std::string& label : GetParam().Choices) EXPECT_NE(line.find("`" + label + "`"), std::string::npos) << line;
}

INSTANTIATE_TEST_SUITE_P(Table, EverySetting, ::testing::ValuesIn(SettingTable()),
                         [](const auto& param) { return std::string(param.param.Name); });

}  // namespace
}  // namespace vantiro
