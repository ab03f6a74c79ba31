#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "command_line.h"
#include "scratch_folder.h"
#include "sweep_command.h"

namespace vantiro {
namespace {

namespace fs = std::filesystem;

/// Every file under a folder, by relative path, with its content.
std::map<std::string, std::string> Snapshot(const fs::path& folder) {
    std::map<std::string, std::string> files;
    if (!fs::exists(folder)) return files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream content;
        content << in.rdbuf();
        files[fs::relative(entry.path(), folder).string()] = content.str();
    }
    return files;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

class SweepTest : public ::testing::Test {
protected:
    int Sweep(std::vector<std::string> args, const fs::path& out) {
        if (!out.empty()) args.insert(args.end(), {"--out", out.string()});
        const auto entry = [](int argc, const char* const* argv, std::ostream&, std::ostream& err) {
            return SweepCommand(argc, argv, err, SingleProcess());
        };
        const testing::CommandResult result = testing::RunInProcess(entry, "vantiro-sweep", args);
        messages = result.Err;
        return result.Status;
    }

    testing::ScratchFolder scratchFolder;
    const fs::path& scratch = scratchFolder.Path();
    std::string messages;
};

const std::vector<std::string> Small{"--groups", "2,3", "--search", "3", "--rounds", "6", "--decay", "0,4",
                                     "--replicates", "2", "--seed", "4294967295"};

TEST_F(SweepTest, WritesOneRowPerRunInRunOrderWhateverTheJobs) {
    std::vector<std::string> oneJob = Small, twoJobs = Small;
    oneJob.insert(oneJob.end(), {"--jobs", "1"});
    twoJobs.insert(twoJobs.end(), {"--jobs", "2"});
    ASSERT_EQ(Sweep(oneJob, scratch / "a"), 0) << messages;
    ASSERT_EQ(Sweep(twoJobs, scratch / "b"), 0) << messages;
    const auto files = Snapshot(scratch / "a");
    EXPECT_EQ(files, Snapshot(scratch / "b"));
    ASSERT_EQ(files.size(), 3u);  // sweep.json, runs.csv, rounds.csv: the parts are gone

    const auto runs = Lines(files.at("runs.csv"));
    ASSERT_EQ(runs.size(), 1u + 8u);
    EXPECT_EQ(runs[0],
              "run,point,replicate,seed,groups,discrimination,rounds,search,decay,shape,rounds_played,stop,"
              "similar,dissimilarity,information,isolation_1,isolation_2,isolation_3,isolation_4");
    // Points vary the decay fastest, then the groups; replicate k has seed S + k mod 2^32.
    const char* starts[] = {"0,0,0,4294967295,2,none,6,3,0,d,", "1,0,1,0,2,none,6,3,0,d,",
                            "2,1,0,4294967295,2,none,6,3,4,d,", "3,1,1,0,2,none,6,3,4,d,",
                            "4,2,0,4294967295,3,none,6,3,0,d,", "5,2,1,0,3,none,6,3,0,d,",
                            "6,3,0,4294967295,3,none,6,3,4,d,", "7,3,1,0,3,none,6,3,4,d,"};
    int roundRows = 0;
    for (int i = 0; i < 8; ++i) {
        const std::string& row = runs[static_cast<std::size_t>(i) + 1];
        EXPECT_EQ(row.rfind(starts[i], 0), 0u) << row;
        const auto stop = row.find("round limit") != std::string::npos || row.find("no moves") != std::string::npos ||
                          row.find("one group") != std::string::npos;
        EXPECT_TRUE(stop) << row;
        roundRows += 1 + std::stoi(row.substr(std::string(starts[i]).size()));
        // Two groups leave isolation_3 and isolation_4 empty, three only isolation_4.
        EXPECT_EQ(row.substr(row.size() - (i < 4 ? 2 : 1)), i < 4 ? ",," : ",") << row;
    }
    const auto rounds = Lines(files.at("rounds.csv"));
    EXPECT_EQ(rounds[0], "run,round,moves,count_1,count_2,count_3,count_4,similar,dissimilarity,information,"
                         "isolation_1,isolation_2,isolation_3,isolation_4");
    EXPECT_EQ(static_cast<int>(rounds.size()) - 1, roundRows);
    EXPECT_EQ(rounds[1].rfind("0,0,0,", 0), 0u) << rounds[1];
    EXPECT_NE(files.at("sweep.json").find("\"seed\": 4294967295"), std::string::npos);
}

TEST_F(SweepTest, AKilledSweepResumesToTheFilesOfAnUninterruptedOne) {
    const std::vector<std::string> longer{"--groups", "2,4", "--search", "3", "--rounds", "40",
                                          "--replicates", "24", "--seed", "77", "--jobs", "2"};
    ASSERT_EQ(Sweep(longer, scratch / "whole"), 0) << messages;
    for (int delayMs : {150, 400}) {
        const fs::path out = scratch / ("killed" + std::to_string(delayMs));
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) ::_exit(Sweep(longer, out));
        ::usleep(delayMs * 1000);
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        // Without --seed the resumed sweep takes the recorded one; --jobs may differ.
        std::vector<std::string> resumed(longer.begin(), longer.end() - 4);
        resumed.insert(resumed.end(), {"--jobs", "1"});
        ASSERT_EQ(Sweep(resumed, out), 0) << messages;
        EXPECT_EQ(Snapshot(out), Snapshot(scratch / "whole")) << "killed after " << delayMs << " ms";
    }
}

TEST_F(SweepTest, TemporaryFilesOfAKilledWriteAreClearedAway) {
    ASSERT_EQ(Sweep(Small, scratch / "whole"), 0);
    // Killed while writing sweep.json: nothing but the temporary file is there.
    fs::create_directories(scratch / "early");
    std::ofstream(scratch / "early" / ".sweep.json.a1b2c3") << "{";
    ASSERT_EQ(Sweep(Small, scratch / "early"), 0) << messages;
    EXPECT_EQ(Snapshot(scratch / "early"), Snapshot(scratch / "whole"));
    // Killed while joining the parts: a half-written runs.csv lies beside them.
    fs::create_directories(scratch / "late");
    fs::copy(scratch / "whole" / "sweep.json", scratch / "late" / "sweep.json");
    std::ofstream(scratch / "late" / ".runs.csv.d4e5f6") << "run,po";
    ASSERT_EQ(Sweep(Small, scratch / "late"), 0) << messages;
    EXPECT_EQ(Snapshot(scratch / "late"), Snapshot(scratch / "whole"));
}

TEST_F(SweepTest, ADifferentSweepIsRefusedAndTheFolderLeftAsItWas) {
    ASSERT_EQ(Sweep(Small, scratch / "done"), 0);
    const auto before = Snapshot(scratch / "done");
    std::vector<std::string> other = Small;
    other[1] = "2,4";
    EXPECT_EQ(Sweep(other, scratch / "done"), 2);
    EXPECT_NE(messages.find("different sweep"), std::string::npos) << messages;
    std::vector<std::string> otherSeed = Small;
    otherSeed.back() = "1";
    EXPECT_EQ(Sweep(otherSeed, scratch / "done"), 2);
    EXPECT_EQ(Snapshot(scratch / "done"), before);
    // Repeating the finished sweep changes nothing either.
    EXPECT_EQ(Sweep(Small, scratch / "done"), 0);
    EXPECT_EQ(Snapshot(scratch / "done"), before);

    fs::create_directories(scratch / "other");
    std::ofstream(scratch / "other" / "notes.txt") << "mine\n";
    EXPECT_EQ(Sweep(Small, scratch / "other"), 2);
    EXPECT_EQ(Snapshot(scratch / "other").size(), 1u);
}

struct BadSweep {
    std::vector<std::string> args;
    std::string mentions;
};

void PrintTo(const BadSweep& bad, std::ostream* os) {
    for (const auto& arg : bad.args) *os << arg << ' ';
}

class SweepRejects : public SweepTest, public ::testing::WithParamInterface<BadSweep> {};

TEST_P(SweepRejects, WithStatusTwoAndLeavesResultsAlone) {
    ASSERT_EQ(Sweep(Small, scratch / "results"), 0);
    const auto before = Snapshot(scratch / "results");
    std::vector<std::string> args = GetParam().args;
    const bool ownOut = std::find(args.begin(), args.end(), "--out") != args.end();
    EXPECT_EQ(Sweep(args, ownOut ? fs::path() : scratch / "results"), 2);
    EXPECT_NE(messages.find(GetParam().mentions), std::string::npos) << messages;
    EXPECT_EQ(messages.find('\n'), messages.size() - 1) << messages;
    EXPECT_EQ(Snapshot(scratch / "results"), before);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SweepRejects,
    ::testing::Values(BadSweep{{"--colour", "red"}, "--colour"}, BadSweep{{"--groups", ""}, "empty item"},
                      BadSweep{{"--groups", "2,,4"}, "empty item"}, BadSweep{{"--decay", "4,"}, "empty item"},
                      BadSweep{{"--shape", "d,d^3"}, "d^3"}, BadSweep{{"--rounds", "10,0"}, "--rounds"},
                      BadSweep{{"--search", "global,12"}, "12"}, BadSweep{{"--replicates", "0"}, "--replicates"},
                      BadSweep{{"--jobs", "0"}, "--jobs"}, BadSweep{{"--seed", "-3"}, "--seed"},
                      BadSweep{{"--out", "/proc/no-such-folder/results"}, "--out"},
                      BadSweep{{"--out", "/dev/null"}, "--out"}),
    [](const auto& info) { return testing::ArgumentsName(info.param.args) + "_" + std::to_string(info.index); });

}  // namespace
}  // namespace vantiro
