#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "command_line.h"
#include "run_command.h"
#include "scratch_folder.h"

namespace vantiro {
namespace {

namespace fs = std::filesystem;

using Result = testing::CommandResult;

Result RunRunner(const std::vector<std::string>& args) {
    return testing::RunInProcess(RunCommand, "vantiro-run", args);
}

class ScratchFolder : public ::testing::Test {
protected:
    testing::ScratchFolder scratch;
    const fs::path& folder = scratch.Path();
};

TEST(RunCommand, ASeededRunPrintsTheSameBytesEveryTime) {
    const Result first = RunRunner({"--seed", "7", "--rounds", "2", "--search", "3"});
    EXPECT_EQ(first.Status, 0);
    EXPECT_EQ(first.Err, "");
    EXPECT_EQ(first.Out, "#1 : 1029  \n#2 : 331  \nNormal End of Job\n 0.0 1.0 1.0\n 1.0 0.0 2.0\n 1.0 2.0 0.0\n");
    EXPECT_EQ(RunRunner({"--seed", "7", "--rounds", "2", "--search", "3"}).Out, first.Out);
    EXPECT_NE(RunRunner({"--seed", "8", "--rounds", "2", "--search", "3"}).Out, first.Out);
}

TEST(RunCommand, WithoutASeedReportsTheOneItTookAndThatSeedRepeatsTheRun) {
    const Result a = RunRunner({"--rounds", "1", "--search", "3"});
    const Result b = RunRunner({"--rounds", "1", "--search", "3"});
    ASSERT_EQ(a.Err.rfind("seed: ", 0), 0u) << a.Err;
    ASSERT_EQ(b.Err.rfind("seed: ", 0), 0u) << b.Err;
    EXPECT_NE(a.Err, b.Err);
    const std::string seed = a.Err.substr(6, a.Err.size() - 7);
    EXPECT_EQ(RunRunner({"--rounds", "1", "--search", "3", "--seed", seed}).Out, a.Out);
}

TEST(RunCommand, OptionsTakeTheWindowsLabels) {
    const Result r = RunRunner({"--groups", "4", "--discrimination", "exists", "--rounds", "1", "--search", "3",
                          "--decay", "nb", "--shape", "RU", "--seed", "1"});
    EXPECT_EQ(r.Status, 0) << r.Err;
    EXPECT_NE(r.Out.find("Normal End of Job\n 0.0 1.0 1.0 1.0 1.0\n 1.0 0.0 2.0 2.0 2.0\n 1.0 4.0 0.0 2.0 2.0\n"),
              std::string::npos) << r.Out;
}

TEST(RunCommand, HelpNamesEveryChoice) {
    const Result r = RunRunner({"--help"});
    EXPECT_EQ(r.Status, 0);
    for (const char* choice : {"--groups", "exists", "global", "nb", "d^1/4", "RU", "--grid-out", "--seed"}) {
        EXPECT_NE(r.Out.find(choice), std::string::npos) << choice;
    }
}

struct BadInput {
    std::vector<std::string> args;
    std::string mentions;
};

void PrintTo(const BadInput& input, std::ostream* os) {
    for (const auto& arg : input.args) *os << arg << ' ';
}

class RunCommandRejects : public ::testing::TestWithParam<BadInput> {};

TEST_P(RunCommandRejects, WithStatusTwoAndOneMessage) {
    const Result r = RunRunner(GetParam().args);
    EXPECT_EQ(r.Status, 2);
    EXPECT_EQ(r.Out, "");
    EXPECT_NE(r.Err.find(GetParam().mentions), std::string::npos) << r.Err;
    EXPECT_EQ(r.Err.find('\n'), r.Err.size() - 1) << r.Err;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RunCommandRejects,
    ::testing::Values(BadInput{{"--colour", "red"}, "--colour"}, BadInput{{"stray"}, "stray"},
                      BadInput{{"--groups"}, "--groups"}, BadInput{{"--groups", "5"}, "--groups"},
                      BadInput{{"--rounds", "0"}, "--rounds"}, BadInput{{"--rounds", "2147483648"}, "--rounds"},
                      BadInput{{"--search", "12"}, "--search"}, BadInput{{"--decay", "5"}, "--decay"},
                      BadInput{{"--shape", "d^3"}, "--shape"}, BadInput{{"--seed", "-1"}, "--seed"},
                      BadInput{{"--seed", "4294967296"}, "--seed"},
                      BadInput{{"--discrimination", "some"}, "--discrimination"},
                      BadInput{{"--grid-out", "/nonexistent-folder/grid.txt"}, "--grid-out"},
                      BadInput{{"--grid-out", "/"}, "--grid-out"},
                      BadInput{{"--metrics", "/nonexistent-folder/m.csv"}, "--metrics"}),
    [](const auto& info) { return testing::ArgumentsName(info.param.args); });

TEST_F(ScratchFolder, GridOutWritesOneDigitPerCellRowByRow) {
    const fs::path grid = folder / "grid.txt";
    const Result r = RunRunner({"--seed", "3", "--rounds", "1", "--search", "3", "--groups", "3", "--grid-out", grid.string()});
    ASSERT_EQ(r.Status, 0) << r.Err;
    std::ifstream in(grid);
    std::string line;
    int lines = 0, agents = 0;
    while (std::getline(in, line)) {
        ++lines;
        EXPECT_EQ(line.size(), 55u);
        for (char c : line) {
            EXPECT_TRUE(c >= '0' && c <= '3') << c;
            agents += c != '0';
        }
    }
    EXPECT_EQ(lines, 55);
    EXPECT_EQ(agents, 2500);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

TEST_F(ScratchFolder, MetricsHoldRoundZeroAndEveryRound) {
    const fs::path metrics = folder / "metrics.csv";
    const Result r = RunRunner({"--seed", "3", "--rounds", "4", "--search", "3", "--groups", "3", "--metrics", metrics.string()});
    ASSERT_EQ(r.Status, 0) << r.Err;
    std::ifstream in(metrics);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), 1u + 5u);
    EXPECT_EQ(lines[0], "round,moves,count_1,count_2,count_3,count_4,similar,dissimilarity,information,"
                        "isolation_1,isolation_2,isolation_3,isolation_4");
    EXPECT_EQ(lines[1].rfind("0,0,", 0), 0u) << lines[1];
    for (std::size_t round = 1; round < lines.size(); ++round) {
        const std::string& row = lines[round];
        EXPECT_EQ(row.rfind(std::to_string(round - 1) + ",", 0), 0u) << row;
        EXPECT_EQ(std::count(row.begin(), row.end(), ','), 12) << row;
        EXPECT_EQ(row.back(), ',') << "isolation_4 stays empty with three groups: " << row;
        EXPECT_NE(row.find(",,"), std::string::npos) << "count_4 stays empty: " << row;
    }
    // The moves column repeats the log's.
    EXPECT_NE(r.Out.find("#1 : " + lines[2].substr(2, lines[2].find(',', 2) - 2) + "  "), std::string::npos);
}

TEST_F(ScratchFolder, BadInputLeavesAnExistingGridFileAlone) {
    const fs::path grid = folder / "grid.txt";
    std::ofstream(grid) << "old\n";
    const Result r = RunRunner({"--groups", "7", "--grid-out", grid.string()});
    EXPECT_EQ(r.Status, 2);
    std::ifstream in(grid);
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(content, "old\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

}  // namespace
}  // namespace vantiro
