/*
 * Drives the runner's command line inside the test process and checks its exit status, its two
 * output streams and the files it leaves behind. RunRunner passes the arguments to RunCommand and
 * hands back a Result that the tests compare, often byte for byte under a fixed seed. Refused
 * input gives status 2, a one-line message and nothing on standard output, while a failed write
 * gives status 1. Tests that write files work in a scratch folder, and several count its entries
 * afterwards to catch leftovers. The one that lowers a process limit does so in a forked child.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/support/default_world.h"
#include "tests/support/command_line.h"
#include "tests/support/forked_child.h"
#include "model/impact_field.h"
#include "model/round_measures.h"
#include "cli/run_command.h"
#include "model/run_setup.h"
#include "tests/support/scratch_folder.h"
#include "model/setting_choices.h"

namespace vantiro {
namespace {

namespace fs = std::filesystem;

using Result = testing::CommandResult;

// Standard output and standard error come back apart, so a test can ask that one stays empty while
// it reads the other.
Result RunRunner(const std::vector<std::string>& args) {
    const auto entry = [](int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
        return RunCommand(argc, argv, out, err);
    };
    return testing::RunInProcess(entry, "vantiro-run", args);
}

class ScratchFolder : public ::testing::Test {
protected:
    testing::ScratchFolder scratch;
    // Bound to the path inside scratch, so it must stay declared after it: members are initialised
    // in the order they are declared.
    const fs::path& folder = scratch.Path();
};

TEST(RunCommand, ASeededRunPrintsTheSameBytesEveryTime) {
    const Result first = RunRunner({"--seed", "7", "--rounds", "2", "--search", "3"});
    EXPECT_EQ(first.Status, 0);
    EXPECT_EQ(first.Err, "");
    // Pinned output of the default two groups: 1029 moves in round 1, 331 in round 2, then a 3 x 3
    // table. The two spaces that end a round's line are part of the format.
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
    // Cuts the number out of the message: 6 skips "seed: ", and 7 also takes off the line break.
    // For "seed: 42" plus its line break, 9 characters, that leaves the 2 digits.
    const std::string seed = a.Err.substr(6, a.Err.size() - 7);
    EXPECT_EQ(RunRunner({"--rounds", "1", "--search", "3", "--seed", seed}).Out, a.Out);
}

TEST(RunCommand, OptionsTakeTheWindowsLabels) {
    const Result r = RunRunner({"--groups", "4", "--discrimination", "exists", "--rounds", "1", "--search", "3",
                          "--decay", "nb", "--shape", "RU", "--seed", "1"});
    EXPECT_EQ(r.Status, 0) << r.Err;
    // Four groups give a 5 x 5 table, of which the first three rows are checked. With
    // discrimination the third row starts 1.0 4.0, where the two-group run without it has 1.0 2.0.
    EXPECT_NE(r.Out.find("Normal End of Job\n 0.0 1.0 1.0 1.0 1.0\n 1.0 0.0 2.0 2.0 2.0\n 1.0 4.0 0.0 2.0 2.0\n"),
              std::string::npos) << r.Out;
}

TEST(RunCommand, HelpNamesEveryChoiceAndVersionTheVersion) {
    const Result r = RunRunner({"--help"});
    EXPECT_EQ(r.Status, 0);
    for (const char* choice : {"--groups", "exists", "global", "nb", "d^1/4", "RU", "--grid-out", "--seed", "--version"}) {
        EXPECT_NE(r.Out.find(choice), std::string::npos) << choice;
    }
    EXPECT_EQ(RunRunner({"--version"}).Out, "vantiro-run " VANTIRO_VERSION "\n");
}

TEST(RunCommand, NumbersAreReadInDecimal) {
    // Read as octal, 010 would be 8, and the 08 below would not be a number. The log check needs a
    // run that lasts to round 10, so a seed or shape that stops sooner would fail it.
    const Result ten = RunRunner({"--seed", "010", "--rounds", "010", "--search", "3", "--shape", "d^2", "--decay", "nb"});
    ASSERT_EQ(ten.Status, 0) << ten.Err;
    EXPECT_EQ(ten.Out, RunRunner({"--seed", "10", "--rounds", "10", "--search", "3", "--shape", "d^2", "--decay", "nb"}).Out);
    EXPECT_NE(ten.Out.find("#10 : "), std::string::npos) << ten.Out;
    EXPECT_EQ(RunRunner({"--seed", "08", "--rounds", "1", "--search", "3"}).Status, 0);
}

struct BadInput {
    std::vector<std::string> args;
    std::string mentions;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// BadInput. A failing case then prints its arguments rather than raw bytes.
void PrintTo(const BadInput& input, std::ostream* os) {
    for (const auto& arg : input.args) *os << arg << ' ';
}

// Inputs refused for how a value is written, for its range, or for how it fits the others. Two
// spellings of one path count as the same file, as /tmp/../tmp/x and /tmp/x do, and an option's
// name is not taken as another option's value.
class RunCommandRejects : public ::testing::TestWithParam<BadInput> {};

TEST_P(RunCommandRejects, WithStatusTwoAndOneMessage) {
    const Result r = RunRunner(GetParam().args);
    EXPECT_EQ(r.Status, 2);
    EXPECT_EQ(r.Out, "");
    EXPECT_NE(r.Err.find(GetParam().mentions), std::string::npos) << r.Err;
    // One message means one line: the first line break must be the last character. An empty
    // message would pass here, as npos equals size() - 1 when the size is 0, but the check above
    // has already failed it.
    EXPECT_EQ(r.Err.find('\n'), r.Err.size() - 1) << r.Err;
}

// Several limits follow from others. A side must hold 2 x radius + 1 cells: radius 5 needs 11. The
// search fits in the same way, so 55 cells allow 27 rings and 40 allow 19. One cell must stay
// free: 55 x 55 leaves 3024 agents, 40 x 40 leaves 1599. A density is rounded to the nearest count
// before that check: 0.0001 x 3025 is 0.3025 and gives 0, while 0.9999 x 3025 is 3024.6975 and
// gives 3025. The values 2147483648 and 4294967296 are one past the signed and unsigned 32-bit
// maximum.
INSTANTIATE_TEST_SUITE_P(
    Cases, RunCommandRejects,
    ::testing::Values(BadInput{{"--colour", "red"}, "--colour"}, BadInput{{"stray"}, "stray"},
                      BadInput{{"--groups"}, "--groups"}, BadInput{{"--groups", "5"}, "--groups"},
                      BadInput{{"--rounds", "0"}, "--rounds"}, BadInput{{"--rounds", "2147483648"}, "--rounds"},
                      BadInput{{"--search", "28"}, "--search: 28 rings is outside 1 to 27"}, BadInput{{"--decay", "5"}, "--decay"},
                      BadInput{{"--shape", "d^3"}, "--shape"}, BadInput{{"--seed", "-1"}, "--seed"},
                      BadInput{{"--seed", "4294967296"}, "--seed"},
                      BadInput{{"--discrimination", "some"}, "--discrimination"},
                      BadInput{{"--grid-out", "/nonexistent-folder/grid.txt"}, "--grid-out"},
                      BadInput{{"--grid-out", "/"}, "--grid-out"},
                      BadInput{{"--metrics", "/nonexistent-folder/m.csv"}, "--metrics"},
                      BadInput{{"--seed", "0x10"}, "--seed"}, BadInput{{"--seed", "+5"}, "--seed"},
                      BadInput{{"--seed", " 5"}, "--seed"}, BadInput{{"--rounds", "1e3"}, "--rounds"},
                      BadInput{{"--rounds", "-0"}, "--rounds"}, BadInput{{"--grid-out", ""}, "--grid-out"},
                      BadInput{{"--metrics", ""}, "--metrics"},
                      BadInput{{"--grid-out", "/tmp/../tmp/x", "--metrics", "/tmp/x"}, "name the same file"},
                      BadInput{{"--impact-out", "/tmp/x", "--metrics", "/tmp/x"}, "name the same file"},
                      BadInput{{"--impact-group", "2"}, "--impact-out"},
                      BadInput{{"--impact-out", "/tmp/x", "--impact-group", "3"}, "--impact-group"},
                      BadInput{{"--impact-out", "/tmp/x", "--groups", "3", "--impact-group", "5"}, "--impact-group"},
                      BadInput{{"--impact-out", "/tmp/x", "--impact-group", "0"}, "--impact-group"},
                      BadInput{{"--grid-out", "--metrics"}, "looks like an option"},
                      // The world: each value alone, then values that do not fit together.
                      BadInput{{"--size", "2"}, "--size: '2' is neither N nor RxC"},
                      BadInput{{"--size", "40x"}, "--size: '40x'"}, BadInput{{"--size", "2049"}, "--size"},
                      BadInput{{"--rows", "-40"}, "--rows"}, BadInput{{"--radius", "31"}, "--radius: '31'"},
                      BadInput{{"--radius", "0"}, "--radius"}, BadInput{{"--agents", "0"}, "--agents: 0 is outside 1 to 3024 (the grid's cells less one"},
                      BadInput{{"--density", "1.0"}, "--density: '1.0' is not a decimal between 0 and 1"},
                      BadInput{{"--density", "0"}, "--density"}, BadInput{{"--density", "0.5e1"}, "--density"},
                      BadInput{{"--density", "0.1234567890123456789"}, "--density: '0.1234567890123456789' has more than 18 digits"},
                      BadInput{{"--shares", "60/30"}, "--shares: '60/30' sums to 90, not 100"},
                      BadInput{{"--shares", "100"}, "--shares: '100' gives 1 share"},
                      BadInput{{"--shares", "20/20/20/20/20"}, "--shares"},
                      BadInput{{"--shares", "99/0/1"}, "--shares: '0'"}, BadInput{{"--shares", "60,40"}, "--shares"},
                      BadInput{{"--shares", "60/40", "--groups", "3"}, "--shares: 60/40 gives 2 groups and groups 3"},
                      BadInput{{"--size", "30"}, "--size: 30 is outside 31 to 2048"},
                      BadInput{{"--size", "60x30"}, "--size: 30 is outside 31 to 2048"},
                      BadInput{{"--radius", "5", "--size", "10"}, "--size: 10 is outside 11 to 2048"},
                      BadInput{{"--size", "40", "--search", "20"}, "--search: 20 rings is outside 1 to 19"},
                      BadInput{{"--agents", "3025"}, "--agents: 3025 is outside 1 to 3024"},
                      BadInput{{"--size", "40", "--agents", "0"}, "--agents: 0 is outside 1 to 1599"},
                      BadInput{{"--agents", "5000000"}, "--agents: 5000000 is outside 1 to 3024"},
                      BadInput{{"--agents", "10", "--density", "0.5"}, "agents and density both give the agents"},
                      BadInput{{"--density", "0.0001"}, "--density: 0.0001 gives 0 agents on 3025 cells"},
                      BadInput{{"--density", "0.9999"}, "--density: 0.9999 gives 3025 agents on 3025 cells"},
                      BadInput{{"--size", "40", "--rows", "40"}, "--size: size and rows or cols both give"},
                      BadInput{{"--start", "/nonexistent-folder/map.txt"}, "--start: cannot read"},
                      BadInput{{"--start", "/"}, "--start: '/' is a folder"}),
    [](const auto& test) { return std::to_string(test.index) + "_" + testing::ArgumentsName(test.param.args); });

TEST_F(ScratchFolder, StartReadsANamedPipeAsItsWriterWritesIt) {
    // On purpose, unlike the window: `--start <(make-map)` hands the runner a pipe, and the
    // runner waits for what the command writes, as any program reading a pipe does.
    const std::string map = "0120\n1000\n0021\n";
    const fs::path file = folder / "map.txt", pipe = folder / "pipe";
    std::ofstream(file) << map;
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // Opening a pipe for writing blocks until a reader opens it, so the writer needs a thread of
    // its own.
    std::thread writer([&] { std::ofstream(pipe) << map; });
    // Radius 1 is the largest that fits: the map has three rows, and 2 x 1 + 1 is 3.
    const std::vector<std::string> options{"--search", "1", "--radius", "1", "--rounds", "2", "--seed", "5"};
    std::vector<std::string> fromPipe{"--start", pipe.string()}, fromFile{"--start", file.string()};
    fromPipe.insert(fromPipe.end(), options.begin(), options.end());
    fromFile.insert(fromFile.end(), options.begin(), options.end());
    const Result piped = RunRunner(fromPipe);
    // A runner that never opened the pipe leaves the writer waiting for a reader: let it go.
    const int release = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    // The descriptor opened above stays open across the join. Closed earlier, a writer still at
    // work could be left without a reader, and its write would raise SIGPIPE.
    writer.join();
    if (release >= 0) ::close(release);
    EXPECT_EQ(piped.Status, 0) << piped.Err;
    EXPECT_EQ(piped.Out, RunRunner(fromFile).Out);
}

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
            // The comparison adds 1 for a taken cell and 0 for an empty one, so the sum is the
            // number of agents on the grid.
            agents += c != '0';
        }
    }
    EXPECT_EQ(lines, 55);
    EXPECT_EQ(agents, 2500);
    // The grid is the one entry in the folder: a helper file used for writing must be gone by now.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

TEST_F(ScratchFolder, MetricsHoldRoundZeroAndEveryRound) {
    const fs::path metrics = folder / "metrics.csv";
    // Four rounds are too few for the rule that ends a run for lack of moves, which needs five, so
    // the number of rows is fixed.
    const Result r = RunRunner({"--seed", "3", "--rounds", "4", "--search", "3", "--groups", "3", "--metrics", metrics.string()});
    ASSERT_EQ(r.Status, 0) << r.Err;
    std::ifstream in(metrics);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), 1u + 5u);
    EXPECT_EQ(lines[0], "round,moves,count_1,count_2,count_3,count_4,similar,dissimilarity,information,"
                        "isolation_1,isolation_2,isolation_3,isolation_4");
    EXPECT_EQ(lines[1].rfind("0,0,", 0), 0u) << lines[1];
    // The header is lines[0], so round n stands at lines[n + 1]. The check after the loop reads
    // lines[2], round 1: its moves start at character 2, after "1,", and run to the next comma.
    for (std::size_t round = 1; round < lines.size(); ++round) {
        const std::string& row = lines[round];
        EXPECT_EQ(row.rfind(std::to_string(round - 1) + ",", 0), 0u) << row;
        // Thirteen columns give twelve commas whatever the number of groups; the columns of absent
        // groups are left empty, not dropped.
        EXPECT_EQ(std::count(row.begin(), row.end(), ','), 12) << row;
        EXPECT_EQ(row.back(), ',') << "isolation_4 stays empty with three groups: " << row;
        EXPECT_NE(row.find(",,"), std::string::npos) << "count_4 stays empty: " << row;
    }
    // The moves column repeats the log's.
    EXPECT_NE(r.Out.find("#1 : " + lines[2].substr(2, lines[2].find(',', 2) - 2) + "  "), std::string::npos);
}

TEST_F(ScratchFolder, BadInputLeavesExistingFilesAlone) {
    const fs::path grid = folder / "grid.txt";
    std::ofstream(grid) << "old\n";
    // The first element names its type, which lets the braced lists after it become vectors too.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--groups", "7", "--grid-out", grid.string()},
          {"--grid-out", grid.string(), "--metrics", grid.string()}, {"--grid-out", grid.string(), "--metrics", ""}}) {
        EXPECT_EQ(RunRunner(args).Status, 2);
        EXPECT_EQ(*testing::ReadWholeFile(grid), "old\n");
        EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
    }
}

TEST_F(ScratchFolder, OutputsRespectWhatIsAtTheirPath) {
    const std::vector<std::string> run{"--seed", "7", "--rounds", "2", "--search", "3"};
    // The outputs come in by value and get the run options put in front. Seed and options stay the
    // same between calls, so their grids can be compared.
    const auto withOutputs = [&run](std::vector<std::string> outputs) {
        outputs.insert(outputs.begin(), run.begin(), run.end());
        return RunRunner(outputs);
    };
    // A replaced file keeps its permission bits.
    const fs::path kept = folder / "kept.txt";
    std::ofstream(kept) << "old\n";
    // Owner-only bits differ from what a new file commonly gets, so a replacement that did not
    // carry them over would show.
    fs::permissions(kept, fs::perms::owner_read | fs::perms::owner_write);
    ASSERT_EQ(withOutputs({"--grid-out", kept.string()}).Status, 0);
    EXPECT_EQ(fs::status(kept).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    const std::string grid = *testing::ReadWholeFile(kept);
    // 55 rows of 55 digits and a line break: 55 x 56 = 3080 bytes.
    EXPECT_EQ(grid.size(), 55u * 56u);

    // A link stays a link; what it points to is replaced.
    fs::create_directories(folder / "elsewhere");
    const fs::path target = folder / "elsewhere" / "target.txt";
    std::ofstream(target) << "old\n";
    fs::create_symlink(target, folder / "link.txt");
    ASSERT_EQ(withOutputs({"--grid-out", (folder / "link.txt").string()}).Status, 0);
    EXPECT_TRUE(fs::is_symlink(folder / "link.txt"));
    EXPECT_EQ(*testing::ReadWholeFile(target), grid);

    // A FIFO is written in place.
    const fs::path fifo = folder / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::string fromFifo;
    // The runner's open for writing waits for a reader, so one has to run alongside it. fromFifo
    // belongs to this thread until the join below.
    std::thread reader([&] { fromFifo = *testing::ReadWholeFile(fifo); });
    const Result viaFifo = withOutputs({"--grid-out", fifo.string()});
    reader.join();
    EXPECT_EQ(viaFifo.Status, 0) << viaFifo.Err;
    EXPECT_EQ(fromFifo, grid);
    EXPECT_TRUE(fs::is_fifo(fifo));

    // So is a character device.
    ASSERT_EQ(withOutputs({"--grid-out", "/dev/null", "--metrics", (folder / "m.csv").string()}).Status, 0);
    EXPECT_TRUE(fs::is_character_file("/dev/null"));

    // What cannot be written is refused before the run.
    fs::create_symlink(folder / "nowhere" / "x", folder / "dangling");
    // The link leads into a folder that does not exist, and the other path is a folder. The empty
    // output shows that the refusal came before round 1.
    for (const fs::path& unusable : {folder / "dangling", folder / "elsewhere"}) {
        const Result refused = withOutputs({"--metrics", unusable.string()});
        EXPECT_EQ(refused.Status, 2) << unusable;
        EXPECT_EQ(refused.Out, "");
    }
}

// Plays a run, rebuilds its final world from the written grid and computes the impact of each cell
// again with ImpactAt. The grid and the impact must come from the same run, hence the two outputs
// in one command.
TEST_F(ScratchFolder, ImpactOutWritesTheModelsOwnDoublesBitForBit) {
    struct Case {
        const char* shape;
        const char* decay;
        const char* groups;
        const char* group;
        bool discrimination;
    };
    const Case cases[] = {{"d^2", "nb", "2", "1", false}, {"d", "0", "3", "2", true},   {"d^1/2", "1", "4", "4", true},
                          {"d^1/4", "2", "2", "2", true},  {"RU", "3", "3", "3", false}, {"d", "4", "4", "1", false}};
    for (const Case& c : cases) {
        const fs::path impact = folder / "impact.txt", grid = folder / "grid.txt";
        const Result r = RunRunner({"--seed", "9", "--rounds", "3", "--search", "3", "--shape", c.shape, "--decay", c.decay,
                                    "--groups", c.groups, "--discrimination", c.discrimination ? "exists" : "none",
                                    "--grid-out", grid.string(), "--impact-out", impact.string(), "--impact-group", c.group});
        ASSERT_EQ(r.Status, 0) << r.Err;
        // The world the run ended with, as far as the impact reads it: the cells' groups and
        // the matrix.
        auto world = std::make_unique<WorldState>(GridSize, GridSize, AgentCount);
        const std::string cells = *testing::ReadWholeFile(grid);
        for (int32_t row = 1; row <= GridSize; ++row) {
            for (int32_t col = 1; col <= GridSize; ++col) {
                // A row takes GridSize digits and a line break, and the world counts rows and
                // columns from 1. With 55 columns, row 2, column 1 is character 1 x 56 + 0 = 56.
                world->CellGrid[row][col].Group = cells[static_cast<std::size_t>((row - 1) * (GridSize + 1) + col - 1)] - '0';
            }
        }
        RunSettings settings;
        settings.GroupCount = static_cast<uint8_t>(std::stoi(c.groups));
        FillSocialDistance(*world, settings.GroupCount, c.discrimination);
        settings.Shape = *ValueOfLabel(ShapeChoices, c.shape);
        settings.DecayOption = *ValueOfLabel(DecayChoices, c.decay);

        const std::string text = *testing::ReadWholeFile(impact);
        std::istringstream lines(text);
        std::string line;
        int32_t row = 0;
        while (std::getline(lines, line)) {
            ++row;
            // Checked apart, because the split below would not notice: reading up to a space
            // yields no extra empty value for a space at the end of the line.
            ASSERT_NE(line.back(), ' ');
            std::istringstream values(line);
            std::string value;
            int32_t col = 0;
            while (std::getline(values, value, ' ')) {
                ++col;
                const double expected = ImpactAt(*world, settings, row, col, static_cast<uint8_t>(std::stoi(c.group)), NoCell);
                // Exact equality is meant, not a tolerance: the text must carry enough digits for
                // strtod to give back the same double.
                ASSERT_EQ(std::strtod(value.c_str(), nullptr), expected) << c.shape << " " << c.decay << " at " << row << "," << col;
                ASSERT_EQ(value, RealText(expected));
            }
            ASSERT_EQ(col, GridSize);
        }
        EXPECT_EQ(row, GridSize);
        EXPECT_EQ(text.back(), '\n');
    }
}

TEST_F(ScratchFolder, ALongNameUpToTheLimitWorks) {
    // 255 bytes is the usual limit for one file name on Linux, so a helper file whose name adds to
    // this one could not be created.
    const fs::path grid = folder / std::string(255, 'g');
    const Result r = RunRunner({"--seed", "3", "--rounds", "1", "--search", "3", "--grid-out", grid.string()});
    EXPECT_EQ(r.Status, 0) << r.Err;
    EXPECT_TRUE(fs::exists(grid));
}

TEST_F(ScratchFolder, RoomForTheGridButNotTheMetricsChangesNoOutput) {
    const fs::path grid = folder / "grid.txt", metrics = folder / "m.csv";
    std::ofstream(grid) << "old grid\n";
    std::ofstream(metrics) << "old metrics\n";
    // The limit and the ignored signal would hold for the rest of the process, so they are set in
    // a child. With SIGXFSZ ignored, a write past 4000 bytes fails with an error instead of
    // killing the child.
    const testing::ChildOutcome child = testing::RunForked([&](int sayFd) {
        // The grid's 3,080 bytes fit; forty rounds of metrics do not.
        const rlimit limit{4000, 4000};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        ::signal(SIGXFSZ, SIG_IGN);
        const Result r = RunRunner({"--seed", "5", "--shape", "d^2", "--decay", "nb", "--search", "3", "--rounds", "40",
                                    "--grid-out", grid.string(), "--metrics", metrics.string()});
        testing::Say(sayFd, r.Err);
        return r.Status;
    });
    EXPECT_EQ(child.Status, 1);
    EXPECT_NE(child.Said.find("m.csv"), std::string::npos) << child.Said;
    // The grid alone would have fitted, yet it too must keep its old text: neither file is
    // replaced unless both can be written.
    EXPECT_EQ(*testing::ReadWholeFile(grid), "old grid\n");
    EXPECT_EQ(*testing::ReadWholeFile(metrics), "old metrics\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 2);
}

}  // namespace
}  // namespace vantiro

namespace vantiro {
namespace {

struct StartMapCase {
    const char* name;
    std::string map;
    std::vector<std::string> args;
    std::string words;  // in the message; empty when the map is taken
};

class StartMaps : public ::testing::TestWithParam<StartMapCase> {};

TEST_P(StartMaps, AreTakenOrRefusedWithTheLineAndColumnOfWhatIsWrong) {
    testing::ScratchFolder scratch;
    const fs::path map = scratch / "map.txt", grid = scratch / "grid.txt";
    std::ofstream(map, std::ios::binary) << GetParam().map;
    std::vector<std::string> args{"--start", map.string(), "--search", "1", "--rounds", "2", "--seed", "5",
                                  "--grid-out", grid.string()};
    args.insert(args.end(), GetParam().args.begin(), GetParam().args.end());
    // The maps are small: the smallest radius fits them, unless the case asks for another.
    if (std::find(args.begin(), args.end(), "--radius") == args.end()) args.insert(args.end(), {"--radius", "1"});
    const Result r = RunRunner(args);
    if (GetParam().words.empty()) {
        ASSERT_EQ(r.Status, 0) << r.Err;
        // The map's size and agents are the run's; agents only move.
        std::string cells = *testing::ReadWholeFile(grid), given = GetParam().map;
        // The grid is written with plain line breaks, so the carriage returns of a Windows map are
        // taken out before the lengths are compared. A map without a final line break counts as
        // one character longer.
        std::erase(given, '\r');
        EXPECT_EQ(cells.size(), given.size() + (given.back() == '\n' ? 0 : 1));
        EXPECT_EQ(std::count(cells.begin(), cells.end(), '0'), std::count(given.begin(), given.end(), '0'));
        return;
    }
    EXPECT_EQ(r.Status, 2);
    EXPECT_NE(r.Err.find(GetParam().words), std::string::npos) << r.Err;
    EXPECT_EQ(r.Err.find('\n'), r.Err.size() - 1) << r.Err;
    EXPECT_FALSE(fs::exists(grid));
}

// Groups are checked against the highest digit, not the number of different ones: a map of 1, 2
// and 4 agrees with four groups, while a highest 2 does not agree with three. Radius 2 needs 2 x 2
// + 1 = 5 rows, and the map has 3.
INSTANTIATE_TEST_SUITE_P(
    Cases, StartMaps,
    ::testing::Values(
        // What a map's text may hold is tested with its reader (setting_text_test.cpp); here a
        // map as the runner takes or refuses it, alone and with the options it must agree with.
        StartMapCase{"Plain", "0120\n1000\n0021\n", {}, ""},
        StartMapCase{"WindowsLineEnds", "0120\r\n1000\r\n0021\r\n", {}, ""},
        StartMapCase{"GroupsThatAgree", "0120\n1000\n0041\n", {"--groups", "4"}, ""},
        StartMapCase{"Ragged", "0120\n100\n0021\n", {}, "line 2 has 3 cells and line 1 has 4"},
        StartMapCase{"DigitAboveGroupsGiven", "0120\n1000\n0031\n", {"--groups", "2"},
                     "line 3, column 3 holds group 3, above groups 2"},
        StartMapCase{"GroupsBelowTheMap", "0120\n1000\n0021\n", {"--groups", "3"}, "the map's highest group is 2"},
        StartMapCase{"TooSmallForTheRadius", "0120\n1000\n0021\n", {"--radius", "2"},
                     "--start: the map's 3 rows are outside 5 to 2048"},
        StartMapCase{"WithASize", "0120\n1000\n0021\n", {"--size", "40"}, "--size: the start map fixes"},
        StartMapCase{"WithShares", "0120\n1000\n0021\n", {"--shares", "50/50"}, "--shares: the start map fixes"}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace vantiro
