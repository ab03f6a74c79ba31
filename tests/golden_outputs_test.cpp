// The runners' files, pinned by their checksums: any change to the draws, the arithmetic, the
// stop rules or the formatting of a log, grid, metrics or sweep file shows here.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "io/checksum.h"
#include "tests/support/command_line.h"
#include "cli/run_command.h"
#include "tests/support/scratch_folder.h"
#include "cli/sweep_command.h"

namespace vantiro {
namespace {

// One command line with the checksums of what it has to produce, written as Crc32Text gives them:
// eight hexadecimal digits in lower case.
struct GoldenRun {
    // Holds only what shapes the run; the test appends the output paths, which differ each time.
    std::vector<std::string> args;
    const char* log;  // CRC-32 of standard output
    const char* grid;
    const char* metrics;
};

// Names a failing row by its command line, since the test names are only row numbers.
void PrintTo(const GoldenRun& run, std::ostream* os) { *os << testing::ArgumentsName(run.args); }

class GoldenRuns : public ::testing::TestWithParam<GoldenRun> {};

TEST_P(GoldenRuns, WriteTheirPinnedBytes) {
    testing::ScratchFolder scratch;
    std::vector<std::string> args = GetParam().args;
    args.insert(args.end(), {"--grid-out", (scratch / "grid").string(), "--metrics", (scratch / "metrics").string()});
    const auto entry = [](int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
        return RunCommand(argc, argv, out, err);
    };
    const testing::CommandResult result = testing::RunInProcess(entry, "vantiro-run", args);
    // Asserted before any file is read: a failed run may leave none, and the dereferences below
    // need their contents.
    ASSERT_EQ(result.Status, 0) << result.Err;
    // A mismatch shows just two checksums. To see what changed, write the output with the same
    // arguments before and after the change and compare the two.
    EXPECT_EQ(Checksum::Of(result.Out).Crc32Text(), GetParam().log);
    EXPECT_EQ(Checksum::Of(*testing::ReadWholeFile(scratch / "grid")).Crc32Text(), GetParam().grid);
    EXPECT_EQ(Checksum::Of(*testing::ReadWholeFile(scratch / "metrics")).Crc32Text(), GetParam().metrics);
}

// The first row leaves everything but the seed at its default. The others together take in all
// five shapes, searches of 3, 6, 9 and 12 rings and the global one, and both ends of the 32-bit
// seed range, 0 and 4294967295. A new row belongs at the end, because the tests are named by their
// index and inserting one renames those after it.
INSTANTIATE_TEST_SUITE_P(
    Table, GoldenRuns,
    ::testing::Values(
        GoldenRun{{"--seed", "7"}, "a233585d", "495e34f2", "2544fae2"},
        GoldenRun{{"--seed", "7", "--rounds", "10"}, "78e3b120", "952b89b4", "185d798c"},
        GoldenRun{{"--seed", "3", "--groups", "3", "--discrimination", "exists", "--search", "3", "--rounds", "30"},
                  "8aea3d49", "55f8cf31", "f1a0ef32"},
        GoldenRun{{"--seed", "11", "--groups", "4", "--search", "6", "--decay", "nb", "--shape", "RU", "--rounds", "20"},
                  "cf96b703", "bdbb0a68", "b6b2ad72"},
        GoldenRun{{"--seed", "5", "--shape", "d^2", "--decay", "nb", "--search", "3", "--rounds", "40"}, "c86d669c",
                  "ed97255e", "2ab57c2d"},
        GoldenRun{{"--seed", "4294967295", "--groups", "2", "--search", "global", "--rounds", "2", "--decay", "2",
                   "--shape", "d^1/2"},
                  "e1adacee", "713d9f99", "4fa7379d"},
        GoldenRun{{"--seed", "0", "--groups", "4", "--discrimination", "exists", "--search", "9", "--decay", "0",
                   "--shape", "d^1/4", "--rounds", "15"},
                  "d9534115", "47cc71de", "5b007b69"},
        GoldenRun{{"--seed", "12", "--groups", "3", "--search", "6", "--decay", "1", "--shape", "d", "--rounds", "500"},
                  "a65fdf90", "caa06ea3", "d771a1ac"},
        GoldenRun{{"--seed", "99", "--groups", "2", "--discrimination", "exists", "--search", "3", "--decay", "3",
                   "--shape", "d^2", "--rounds", "25"},
                  "0a49f95f", "d4a10439", "39a0ee3a"},
        // Worlds other than the default one, pinned since they were first written.
        GoldenRun{{"--seed", "21", "--size", "40x70", "--radius", "7", "--search", "12", "--shares", "60/25/15",
                   "--rounds", "30"},
                  "ec929f99", "95a4d930", "28ad39a9"},
        GoldenRun{{"--seed", "22", "--size", "120", "--density", "0.85", "--decay", "2", "--shares", "50/50",
                   "--rounds", "8"},
                  "46e89e29", "cd892160", "af26e865"},
        GoldenRun{{"--seed", "23", "--size", "31", "--agents", "700", "--search", "global", "--groups", "4",
                   "--discrimination", "exists", "--rounds", "20"},
                  "04f5ee93", "b39a16ef", "54a26eea"}),
    [](const auto& test) { return std::to_string(test.index); });

TEST(GoldenSweeps, WriteTheirPinnedBytes) {
    // runs.csv gained the world's columns, and sweep.json the world's lists, with folder format 2;
    // rounds.csv is as it always was. sweep.json records the version, so its checksum follows it.
    struct Sweep {
        std::vector<std::string> args;
        // The three checksums are of runs.csv, rounds.csv and sweep.json, in this order.
        const char* runs;
        const char* rounds;
        const char* record;
    };
    // The second sweep asks for two replicates from the largest 32-bit seed, so the seeding of the
    // runs after the first is pinned at that limit too. The third varies the world itself, mixing
    // a square size with an oblong one and a local search with the global one.
    const Sweep sweeps[] = {
        {{"--groups", "2,4", "--discrimination", "none,exists", "--rounds", "40", "--search", "6", "--replicates", "5",
          "--seed", "1"},
         "0d095f7a", "6897ac5f", "76b949bf"},
        {{"--groups", "2,3", "--search", "3", "--rounds", "6", "--decay", "0,4", "--replicates", "2", "--seed",
          "4294967295"},
         "37225a85", "3d75e3d0", "db9b9feb"},
        {{"--size", "40,41x50", "--density", "0.6,0.8", "--shares", "90/10,80/20", "--radius", "5,7", "--search",
          "3,global", "--rounds", "5", "--replicates", "2", "--seed", "3"},
         "e269a7f2", "fad7a63f", "8af700a3"},
    };
    for (const Sweep& sweep : sweeps) {
        // A fresh folder for each sweep, so that a file left by an earlier one cannot be read in
        // place of a missing one.
        testing::ScratchFolder scratch;
        std::vector<std::string> args = sweep.args;
        // The folder exists already when the sweep starts, so the command has to accept an
        // existing empty folder.
        args.insert(args.end(), {"--out", scratch.Path().string()});
        // RunInProcess hands over four arguments and SweepCommand takes a fifth, which the lambda
        // fills in with SingleProcess().
        const auto entry = [](int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
            return SweepCommand(argc, argv, out, err, SingleProcess());
        };
        const testing::CommandResult result = testing::RunInProcess(entry, "vantiro-sweep", args);
        // Ends the whole test, so the sweeps after a failed one are not run; a wrong checksum
        // below still lets them go on.
        ASSERT_EQ(result.Status, 0) << result.Err;
        EXPECT_EQ(Checksum::Of(*testing::ReadWholeFile(scratch / "runs.csv")).Crc32Text(), sweep.runs);
        EXPECT_EQ(Checksum::Of(*testing::ReadWholeFile(scratch / "rounds.csv")).Crc32Text(), sweep.rounds);
        EXPECT_EQ(Checksum::Of(*testing::ReadWholeFile(scratch / "sweep.json")).Crc32Text(), sweep.record);
    }
}

}  // namespace
}  // namespace vantiro
