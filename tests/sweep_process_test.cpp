// The sweep runner as users start it: several at once, interrupted, very large.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "tests/support/command_line.h"
#include "tests/support/scratch_folder.h"
#include "sweep/sweep_record.h"

namespace vantiro {
namespace {

namespace fs = std::filesystem;
using testing::CommandResult;
using testing::ProcessOptions;
using testing::ReadWholeFile;
using testing::RunProcess;

// Maps each entry below the folder to its content, by relative path. Folders map to empty text, so
// a leftover folder makes two maps differ just as a leftover file does.
std::map<std::string, std::string> Files(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        files[entry.path().lexically_relative(folder).string()] = entry.is_regular_file() ? *ReadWholeFile(entry.path()) : "";
    }
    return files;
}

std::vector<std::string> MixArgs(const std::string& seed, const fs::path& out) {
    return {"--groups", "2,3", "--rounds", "30", "--search", "6", "--replicates", "6",
            "--jobs",   "1",   "--seed",   seed, "--out",    out.string()};
}

TEST(SweepProcesses, TwoDifferentSweepsStartedTogetherNeverMix) {
    testing::ScratchFolder scratch;
    std::map<std::string, std::map<std::string, std::string>> expected;
    for (const std::string seed : {"1", "2"}) {
        // Each seed first runs alone, which gives the complete set of files that the winner of a
        // shared folder must match.
        ASSERT_EQ(RunProcess(VANTIRO_SWEEP_PROGRAM, MixArgs(seed, scratch / ("alone" + seed))).Status, 0);
        expected[seed] = Files(scratch / ("alone" + seed));
    }
    for (int trial = 0; trial < 20; ++trial) {
        const fs::path out = scratch / ("mix" + std::to_string(trial));
        // Both wait at the start line until both are there.
        int ready[2], go[2];
        // With O_CLOEXEC the pipe ends vanish when a child starts the sweep program, so the
        // program itself holds none of them.
        ASSERT_EQ(::pipe2(ready, O_CLOEXEC), 0);
        ASSERT_EQ(::pipe2(go, O_CLOEXEC), 0);
        ProcessOptions options;
        // Runs in each child before the program starts. The byte on ready reports the arrival; the
        // read on go then blocks until every write end of go is closed. That is why each child
        // first closes its own copy: with it open, the parent's close could not release the child.
        options.InChild = [&] {
            ::close(go[1]);
            char c = 'r';
            (void)!::write(ready[1], &c, 1);
            (void)!::read(go[0], &c, 1);
        };
        CommandResult results[2];
        std::thread first([&] { results[0] = RunProcess(VANTIRO_SWEEP_PROGRAM, MixArgs("1", out), options); });
        std::thread second([&] { results[1] = RunProcess(VANTIRO_SWEEP_PROGRAM, MixArgs("2", out), options); });
        char arrived[2];
        // Each read waits for one byte, so the sum is 2 once both children have arrived. Closing
        // go[1] after that lets both go at the same moment.
        ASSERT_EQ(::read(ready[0], arrived, 1) + ::read(ready[0], arrived + 1, 1), 2);
        ::close(go[1]);
        first.join();
        second.join();
        for (int fd : {ready[0], ready[1], go[0]}) ::close(fd);

        // Exactly one of them wrote the folder, consistently, and only it succeeded.
        const auto files = Files(out);
        const auto record = SweepRecord::FromJson(files.count("sweep.json") ? files.at("sweep.json") : "");
        ASSERT_TRUE(record) << "trial " << trial;
        // The seed in the recorded plan tells who won: seed 1 belongs to results[0] and seed 2 to
        // results[1], so 1 - winnerIndex is the sweep that was refused with status 2.
        const std::string winner = std::to_string(record->Plan.Seed);
        EXPECT_EQ(files, expected.at(winner)) << "trial " << trial;
        const int winnerIndex = winner == "1" ? 0 : 1;
        EXPECT_EQ(results[winnerIndex].Status, 0) << "trial " << trial << ": " << results[winnerIndex].Err;
        EXPECT_EQ(results[1 - winnerIndex].Status, 2) << "trial " << trial << ": " << results[1 - winnerIndex].Err;
    }
}

// A folder that does not exist counts as 0 entries, because the error ends the loop. The first
// attempt relies on this, as its working folder is not there yet.
std::size_t EntryCount(const fs::path& folder) {
    std::error_code ec;
    std::size_t count = 0;
    for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) ++count;
    return count;
}

TEST(SweepProcesses, TheLargestSweepStartsSmallAndStopsOnAnInterrupt) {
    testing::ScratchFolder scratch;
    const fs::path out = scratch / "large";
    const fs::path working = out / ".vantiro-sweep";
    // 10 round limits x 1,000,000 replicates: the largest sweep allowed, its first runs short.
    const std::vector<std::string> args{"--rounds", "1,2,3,4,5,6,7,8,9,10", "--search", "3", "--replicates", "1000000",
                                        "--seed", "3", "--jobs", "1", "--out", out.string()};
    // The second attempt resumes the folder that the first left.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const std::size_t saved = EntryCount(working);
        // Lets the interrupter leave its loop when the program ends without saving another run;
        // the join below would otherwise wait for ever.
        std::atomic<bool> ended{false};
        std::thread interrupter;
        ProcessOptions options;
        // Once a run more is saved, the sweep has started its runs: interrupt it.
        options.Started = [&](int pid) {
            interrupter = std::thread([&, pid] {
                while (!ended && EntryCount(working) <= saved) std::this_thread::sleep_for(std::chrono::milliseconds(5));
                ::kill(pid, SIGINT);
            });
        };
        const CommandResult result = RunProcess(VANTIRO_SWEEP_PROGRAM, args, options);
        ended = true;
        interrupter.join();
        // The program must die of SIGINT itself, not exit with a status, so that a calling shell
        // sees the interrupt.
        EXPECT_EQ(result.Signal, SIGINT) << result.Err;
        EXPECT_NE(result.Err.find("interrupted; repeat the command to resume"), std::string::npos) << result.Err;
        // For 10,000,000 runs, 200 MiB comes to about 21 bytes a run, so the program cannot keep
        // much for each run in memory.
        EXPECT_LT(result.PeakKilobytes, 200 * 1024) << "attempt " << attempt;
        EXPECT_GT(EntryCount(working), saved);
        EXPECT_FALSE(fs::exists(out / "runs.csv"));
    }
}

/// A start map's named pipe, and how far a writer has come when the sweep is signalled.
struct PipeWaitCase {
    const char* Name;
    int Signal;
    /// A writer holds the pipe open without writing, so the sweep waits in read, not in open.
    bool WriterOpens;
};

void PrintTo(const PipeWaitCase& row, std::ostream* os) { *os << row.Name; }

class StartPipeWait : public ::testing::TestWithParam<PipeWaitCase> {};

/// Whether the process `pid` waits in system call `number` (from /proc, which names it by its
/// number, that of <sys/syscall.h>).
bool WaitsIn(int pid, long number) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/syscall");
    long shown = -1;
    return static_cast<bool>(file >> shown) && shown == number;
}

// Waiting for a writer is documented; Ctrl+C or SIGTERM end that wait as they end a sweep under
// way, before any folder is made.
TEST_P(StartPipeWait, EndsOnASignalLeavingNoFolder) {
    const PipeWaitCase& row = GetParam();
    testing::ScratchFolder scratch;
    const fs::path pipe = scratch / "map.txt", out = scratch / "out";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    std::atomic<bool> ended{false};
    std::thread signaller;
    ProcessOptions options;
    options.Started = [&](int pid) {
        signaller = std::thread([&, pid] {
            int writer = -1;
            const long waitedIn = row.WriterOpens ? SYS_read : SYS_openat;
            // Signalled until it ends, though at most 30 s: a sweep that goes on waiting fails
            // by SIGKILL rather than hanging the suite.
            for (int tick = 0; !ended; ++tick) {
                if (row.WriterOpens && writer < 0) writer = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if ((!row.WriterOpens || writer >= 0) && WaitsIn(pid, waitedIn)) ::kill(pid, row.Signal);
                if (tick == 3000) ::kill(pid, SIGKILL);
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            if (writer >= 0) ::close(writer);
        });
    };
    const CommandResult result =
        RunProcess(VANTIRO_SWEEP_PROGRAM,
                   {"--start", pipe.string(), "--rounds", "3", "--replicates", "1", "--seed", "1", "--out", out.string()},
                   options);
    ended = true;
    signaller.join();
    EXPECT_EQ(result.Signal, row.Signal) << result.Err;
    EXPECT_NE(result.Err.find("interrupted; repeat the command to resume"), std::string::npos) << result.Err;
    EXPECT_FALSE(fs::exists(out));
}

INSTANTIATE_TEST_SUITE_P(
    SweepProcesses, StartPipeWait,
    ::testing::Values(PipeWaitCase{"TermWithNoWriter", SIGTERM, false}, PipeWaitCase{"IntWithNoWriter", SIGINT, false},
                      PipeWaitCase{"TermWithASilentWriter", SIGTERM, true},
                      PipeWaitCase{"IntWithASilentWriter", SIGINT, true}),
    [](const auto& test) { return std::string(test.param.Name); });

}  // namespace
}  // namespace vantiro
