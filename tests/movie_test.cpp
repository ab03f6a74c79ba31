/*
 * Tests movies of a run, from the colours of one map frame to the files that ffmpeg writes. A
 * small seeded run is played twice, once through the runner with movie options and once directly,
 * and the frames decoded from the file are held against maps drawn from the direct run. Other
 * tests put a scratch folder, empty or holding a fake ffmpeg script, in place of the real program
 * to see how a missing, failing or stalled encoder ends. Wherever a movie is refused, cancelled or
 * fails, the folder listing has to show that nothing was left behind.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <poll.h>

#include "tests/support/command_line.h"
#include "io/group_palette.h"
#include "io/map_frame.h"
#include "io/movie_writer.h"
#include "model/random_source.h"
#include "tests/support/require_ffmpeg.h"
#include "cli/run_command.h"
#include "model/run_driver.h"
#include "io/run_movie.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/started_run.h"

namespace vantiro {
namespace {

namespace fs = std::filesystem;

// A world small enough that a movie of its run takes a fraction of a second.
constexpr int32_t Side = 31;
// Has to describe the same run as SmallRunSettings with seed 7: the decoded frames are compared
// with maps played from those.
const std::vector<std::string> SmallRun{"--seed", "7", "--size", "31", "--rounds", "4"};

RunSettings SmallRunSettings() {
    RunSettings settings;
    settings.World.Rows = Side;
    settings.World.Cols = Side;
    settings.RoundLimit = 4;
    return settings;
}

/// The map at the start and after every round of the small run of seed 7, as the run played.
std::vector<RgbFrame> MapsOfSmallRun(int cellPixels) {
    testing::StartedRun small(SmallRunSettings(), 7);
    // Begins with one frame for the map before the first round, so index n is the map after round
    // n. Four rounds give five frames, or fewer if the run finishes early.
    std::vector<RgbFrame> maps(1);
    DrawMapFrame(small.world, cellPixels, maps.back());
    while (!small.run.Finished()) {
        small.run.PlayRound();
        DrawMapFrame(small.world, cellPixels, maps.emplace_back());
    }
    return maps;
}

// Gives an empty path if there is no ffmpeg; the tests that use it start with
// VANTIRO_REQUIRE_FFMPEG.
std::string Ffmpeg() { return FindFfmpeg().value_or(""); }


// Stays without frames when the movie's size cannot be read, so that the callers' frame counts
// fail.
struct Decoded {
    int Width = 0;
    int Height = 0;
    std::vector<RgbFrame> Frames;
};

/// Every frame of a movie as ffmpeg decodes it to rgb24, none dropped or repeated.
Decoded Decode(const fs::path& movie) {
    const std::string ffmpeg = Ffmpeg();
    // Expects ffprobe in the same folder as ffmpeg.
    const std::string probe = std::string(fs::path(ffmpeg).parent_path() / "ffprobe");
    Decoded decoded;
    const testing::CommandResult size = testing::RunProcess(
        probe, {"-v", "error", "-show_entries", "stream=width,height", "-of", "csv=p=0", movie.string()});
    if (std::sscanf(size.Out.c_str(), "%d,%d", &decoded.Width, &decoded.Height) != 2) return decoded;
    // "passthrough" hands each frame on with its own timestamp. A constant rate could repeat or
    // drop frames to fill the time, and the index of a frame would no longer be its round.
    const testing::CommandResult frames =
        testing::RunProcess(ffmpeg, {"-v", "error", "-i", movie.string(), "-fps_mode", "passthrough", "-f", "rawvideo",
                                     "-pix_fmt", "rgb24", "-"});
    // Three bytes to a pixel: a frame of 124 x 124 takes 46128.
    const auto frameBytes = static_cast<std::size_t>(decoded.Width) * static_cast<std::size_t>(decoded.Height) * 3;
    // Without the test for 0 an empty size would never advance `at`. Bytes at the end that do not
    // fill a frame are left out.
    for (std::size_t at = 0; frameBytes > 0 && at + frameBytes <= frames.Out.size(); at += frameBytes) {
        RgbFrame& frame = decoded.Frames.emplace_back();
        frame.Width = decoded.Width;
        frame.Height = decoded.Height;
        frame.Pixels.assign(frames.Out.begin() + static_cast<std::ptrdiff_t>(at),
                            frames.Out.begin() + static_cast<std::ptrdiff_t>(at + frameBytes));
    }
    return decoded;
}

/// The peak signal-to-noise ratio of `shown` against `picture` over the picture's pixels (a
/// padded frame's padding left out), in decibels.
double Psnr(const RgbFrame& shown, const RgbFrame& picture) {
    double squares = 0;
    for (int y = 0; y < picture.Height; ++y) {
        for (int x = 0; x < picture.Width * 3; ++x) {
            // Each frame is indexed by its own width, since a padded frame has longer rows. The
            // padding is taken to lie at the right and bottom, so both pictures share their top
            // left corner.
            const double difference = static_cast<double>(shown.Pixels[static_cast<std::size_t>(y * shown.Width * 3 + x)]) -
                                      static_cast<double>(picture.Pixels[static_cast<std::size_t>(y * picture.Width * 3 + x)]);
            squares += difference * difference;
        }
    }
    const double meanSquare = squares / (double{1} * picture.Width * picture.Height * 3);
    // Equal pictures would divide by 0, hence the infinity. The 30 decibels asked for below allow
    // a mean square error of about 65, since 255 * 255 / 65 is roughly 1000.
    return meanSquare == 0 ? INFINITY : 10 * std::log10(255.0 * 255.0 / meanSquare);
}

// Runs within the test's own process, so a PATH changed by setenv is the one the runner sees.
testing::CommandResult RunRunner(std::vector<std::string> args) {
    const auto entry = [](int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
        return RunCommand(argc, argv, out, err);
    };
    return testing::RunInProcess(entry, "vantiro-run", args);
}

// Includes names that begin with a dot, so a forgotten hidden file shows up as well. The order is
// unspecified, which is why the tests expect one name at most.
std::vector<std::string> Listing(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    return names;
}

TEST(MapFrame, DrawsRowsAlongXInTheMapsColoursOutlinedFromSixPixels) {
    // Three rows by two columns, deliberately not square: rows run along x, so the frame is 3 wide
    // and 2 high, and the cell at row 3, column 2 is pixel (2, 1).
    WorldState world(3, 2, 2);
    world.CellGrid[1][1] = {1, 1};
    world.CellGrid[3][2] = {2, 4};
    const auto pixel = [](const RgbFrame& frame, int x, int y) {
        const auto* p = &frame.Pixels[static_cast<std::size_t>((y * frame.Width + x) * 3)];
        return RgbColour{p[0], p[1], p[2]};
    };
    RgbFrame frame;
    DrawMapFrame(world, 1, frame);
    EXPECT_EQ(frame.Width, 3);
    EXPECT_EQ(frame.Height, 2);
    EXPECT_EQ(pixel(frame, 0, 0), GroupRgb(1));
    EXPECT_EQ(pixel(frame, 2, 1), GroupRgb(4));
    EXPECT_EQ(pixel(frame, 1, 0), GroupRgb(0));

    DrawMapFrame(world, OutlinedCellPixels, frame);
    const int k = OutlinedCellPixels;
    EXPECT_EQ(frame.Width, 3 * k);
    // One pixel inside the top left corner of cell (3, 2), clear of its outline.
    EXPECT_EQ(pixel(frame, 2 * k + 1, k + 1), GroupRgb(4));
    for (const int edge : {0, k - 1}) {
        EXPECT_EQ(pixel(frame, edge, 1), RgbColour{});
        EXPECT_EQ(pixel(frame, 1, edge), RgbColour{});
    }
    // One pixel less to a cell and the corner shows the group's colour again. The same frame
    // object serves all three sizes, so drawing has to resize it.
    DrawMapFrame(world, OutlinedCellPixels - 1, frame);
    EXPECT_EQ(pixel(frame, 0, 0), GroupRgb(1));
}

TEST(MovieFormat, ComesFromTheNamesExtensionInAnyCase) {
    EXPECT_EQ(MovieFormatOfName("run.mp4"), MovieFormat::Mp4);
    EXPECT_EQ(MovieFormatOfName("a/b.WebM"), MovieFormat::WebM);
    // A name that is only an extension counts here, although std::filesystem::path::extension
    // gives nothing for ".gif".
    EXPECT_EQ(MovieFormatOfName(".gif"), MovieFormat::Gif);
    EXPECT_EQ(MovieFormatOfName("run.gif.txt"), std::nullopt);
    EXPECT_EQ(MovieFormatOfName("mp4"), std::nullopt);
}

TEST(FindProgram, SearchesTheListedFoldersInOrderForAnExecutableFile) {
    testing::ScratchFolder scratch;
    fs::create_directories(scratch / "a" / "ffmpeg");  // a folder is no program
    fs::create_directory(scratch / "b");
    std::ofstream(scratch / "b" / "ffmpeg") << "#!/bin/sh\n";
    std::string folders = (scratch / "a").string();
    folders += ':';
    folders += (scratch / "b").string();
    // Folder `a` offers only a directory of that name and `b` a file without execute permission,
    // so the search passes both over. Adding that permission is all that changes before the next
    // check.
    EXPECT_EQ(FindProgram("ffmpeg", folders), std::nullopt);  // not executable
    fs::permissions(scratch / "b" / "ffmpeg", fs::perms::owner_exec, fs::perm_options::add);
    EXPECT_EQ(FindProgram("ffmpeg", folders), (scratch / "b" / "ffmpeg").string());
    EXPECT_EQ(FindProgram("ffmpeg", (scratch / "a").string()), std::nullopt);
}

TEST(RunnerMovie, AGifDecodesToTheMapOfEveryRoundPixelForPixelAndTheLogIsUnchanged) {
    VANTIRO_REQUIRE_FFMPEG();
    testing::ScratchFolder scratch;
    std::vector<std::string> args = SmallRun;
    for (const std::string& more : {std::string("--movie-scale"), std::string("6"), std::string("--movie"), (scratch / "run.gif").string()}) {
        args.push_back(more);
    }
    const testing::CommandResult withMovie = RunRunner(args);
    ASSERT_EQ(withMovie.Status, 0) << withMovie.Err;
    // Plays the same run again without a movie: recording must not disturb the draws or the log.
    EXPECT_EQ(withMovie.Out, RunRunner(SmallRun).Out);

    const std::vector<RgbFrame> maps = MapsOfSmallRun(6);
    const Decoded movie = Decode(scratch / "run.gif");
    // Asserted, because the loop indexes both lists by round.
    ASSERT_EQ(movie.Frames.size(), maps.size());
    for (std::size_t round = 0; round < maps.size(); ++round) EXPECT_TRUE(movie.Frames[round] == maps[round]) << round;
    EXPECT_EQ(Listing(scratch.Path()), std::vector<std::string>{"run.gif"});
}

struct LossyCase {
    const char* Name;
    int CellPixels;
    int Width;  ///< what the movie decodes to: H.264's padded to even sizes
    int Height;
};

class LossyMovie : public ::testing::TestWithParam<LossyCase> {};

// yuv420p keeps colour at half the resolution, which the players need; cells of an even size
// without their outline keep it exact enough to judge the frames by.
TEST_P(LossyMovie, DecodesToEveryRoundAtItsSizeCloseToTheMap) {
    VANTIRO_REQUIRE_FFMPEG();
    const LossyCase& c = GetParam();
    testing::ScratchFolder scratch;
    const fs::path movie = scratch / c.Name;
    std::vector<std::string> args = SmallRun;
    for (const std::string& more : {std::string("--movie-scale"), std::to_string(c.CellPixels), std::string("--movie"), movie.string()}) {
        args.push_back(more);
    }
    const testing::CommandResult result = RunRunner(args);
    ASSERT_EQ(result.Status, 0) << result.Err;
    const std::vector<RgbFrame> maps = MapsOfSmallRun(c.CellPixels);
    const Decoded decoded = Decode(movie);
    EXPECT_EQ(decoded.Width, c.Width);
    EXPECT_EQ(decoded.Height, c.Height);
    ASSERT_EQ(decoded.Frames.size(), maps.size());
    if (c.CellPixels % 2 != 0) return;  // odd cells blur in colour at every edge: the size is what counts
    // Lossy formats cannot match bit for bit, so closeness is measured instead.
    for (std::size_t round = 0; round < maps.size(); ++round) EXPECT_GT(Psnr(decoded.Frames[round], maps[round]), 30) << round;
}

// 31 cells of 4 pixels make 124. At 1 pixel the side is 31, which the mp4 pads to an even 32 while
// the webm keeps it.
INSTANTIATE_TEST_SUITE_P(Formats, LossyMovie,
                         ::testing::Values(LossyCase{"run.mp4", 4, 124, 124}, LossyCase{"run.webm", 4, 124, 124},
                                           LossyCase{"odd.mp4", 1, 32, 32}, LossyCase{"odd.webm", 1, 31, 31}),
                         [](const auto& caseInfo) {
                             std::string name(caseInfo.param.Name);
                             // GoogleTest allows no dot in a test name. Each file name has a stem
                             // of three letters, which puts the dot at index 3; a new case needs
                             // the same.
                             name[3] = '_';
                             return name;
                         });

TEST(RunnerMovie, BadMovieOptionsAreRefusedBeforeTheRunWithAMessage) {
    testing::ScratchFolder scratch;
    const std::string movie = (scratch / "run.mp4").string();
    // In order: an unknown extension, an unknown format, a scale without a movie, a scale of 0, a
    // frame rate of 101, a movie of 2048 * 5 = 10240 pixels a side, and a grid and a movie with
    // the same path.
    const std::vector<std::vector<std::string>> refused{
        {"--movie", (scratch / "run.avi").string()},
        {"--movie", movie, "--movie-format", "avi"},
        {"--movie-scale", "4"},
        {"--movie", movie, "--movie-scale", "0"},
        {"--movie", movie, "--movie-fps", "101"},
        {"--movie", movie, "--size", "2048", "--movie-scale", "5"},
        {"--movie", movie, "--grid-out", movie},
    };
    for (const std::vector<std::string>& options : refused) {
        std::vector<std::string> args = SmallRun;
        args.insert(args.end(), options.begin(), options.end());
        const testing::CommandResult result = RunRunner(args);
        EXPECT_EQ(result.Status, 2) << testing::ArgumentsName(options);
        EXPECT_NE(result.Err, "") << testing::ArgumentsName(options);
        // No log at all shows that the refusal came before the first round. One folder serves all
        // the cases, so it has to stay empty throughout.
        EXPECT_EQ(result.Out, "") << testing::ArgumentsName(options);
        EXPECT_TRUE(Listing(scratch.Path()).empty()) << testing::ArgumentsName(options);
    }
}

TEST(RunnerMovie, WithoutFfmpegSaysHowToGetItAndWritesNothing) {
    testing::ScratchFolder scratch;
    // Copied into a string, because the pointer from getenv may no longer hold the old value after
    // setenv.
    const std::string path = std::getenv("PATH");
    setenv("PATH", scratch.Path().c_str(), 1);
    std::vector<std::string> args = SmallRun;
    args.push_back("--movie");
    args.push_back((scratch / "run.mp4").string());
    const testing::CommandResult result = RunRunner(args);
    // Put back before the checks, since the tests that follow in this process need the real PATH.
    setenv("PATH", path.c_str(), 1);
    EXPECT_EQ(result.Status, 2);
    EXPECT_NE(result.Err.find("ffmpeg"), std::string::npos) << result.Err;
    EXPECT_EQ(result.Out, "");
    EXPECT_TRUE(Listing(scratch.Path()).empty());
}

/// An ffmpeg on the PATH that fails in its own way, and the words the runner's failure holds.
struct FailingEncoder {
    const char* Name;
    const char* Script;
    /// MOVIE stands for the movie's path.
    const char* Said;
};

class RunnerFailingEncoder : public ::testing::TestWithParam<FailingEncoder> {};

TEST_P(RunnerFailingEncoder, IsAFailureThatSaysWhyAndLeavesNoFile) {
    testing::ScratchFolder scratch;
    const fs::path fake = scratch / "ffmpeg";
    // The temporary stream closes at the end of the statement, so the script is complete before
    // anything runs it.
    std::ofstream(fake) << GetParam().Script;
    fs::permissions(fake, fs::perms::owner_all);
    const std::string path = std::getenv("PATH");
    // PATH now holds only this folder, so a script has to use shell built-ins or full paths such
    // as /bin/cat.
    setenv("PATH", scratch.Path().c_str(), 1);
    std::vector<std::string> args = SmallRun;
    args.push_back("--movie");
    args.push_back((scratch / "run.gif").string());
    const testing::CommandResult result = RunRunner(args);
    setenv("PATH", path.c_str(), 1);
    // An encoder that fails once started gives 1; options refused before the run give 2.
    EXPECT_EQ(result.Status, 1);
    std::string said = GetParam().Said;
    // The movie's path is known only now, so the table holds a marker of five letters that is
    // replaced here.
    if (const std::size_t at = said.find("MOVIE"); at != std::string::npos) said.replace(at, 5, (scratch / "run.gif").string());
    EXPECT_NE(result.Err.find(said), std::string::npos) << result.Err;
    // Only the fake itself remains, with neither a partial movie nor a working file beside it.
    EXPECT_EQ(Listing(scratch.Path()), std::vector<std::string>{"ffmpeg"});
}

// The first script exits without reading a frame, so writing to it may meet a closed pipe; the
// message still has to carry what it printed. The second exits with 0, so its status alone does
// not give it away.
INSTANTIATE_TEST_SUITE_P(Cases, RunnerFailingEncoder,
                         ::testing::Values(
                             // Its own words are the reason.
                             FailingEncoder{"EndsEarly", "#!/bin/sh\necho 'unknown encoder' >&2\nexit 3\n", "unknown encoder"},
                             // It takes every frame and ends well, having written nothing: no movie.
                             FailingEncoder{"WritesNothing", "#!/bin/sh\nexec /bin/cat > /dev/null\n",
                                            "ffmpeg wrote no movie into 'MOVIE'"}),
                         [](const auto& test) { return std::string(test.param.Name); });

TEST(RunnerMovie, FramesEveryTTurnsEndWithTheLastMoment) {
    VANTIRO_REQUIRE_FFMPEG();
    testing::ScratchFolder scratch;
    // A round is one turn for each agent: 100 agents over 2 rounds take 200 turns. As 200 is no
    // multiple of 30, the last moment needs a frame of its own after the one at turn 180.
    std::vector<std::string> args{"--seed", "7", "--size", "31", "--agents", "100", "--rounds", "2",
                                  "--movie-scale", "1", "--movie-every", "30", "--movie", (scratch / "t.gif").string()};
    ASSERT_EQ(RunRunner(args).Status, 0);
    // 200 turns: the start, 6 frames 30 turns apart, and the end.
    EXPECT_EQ(Decode(scratch / "t.gif").Frames.size(), 8u);
}

// A window waits for ffmpeg in its event loop; a wait that gives up is a cancel.
TEST(MovieWriter, WaitsForAStalledFfmpegByTheWaitGivenAndEndsItWhenTheWaitGivesUp) {
    testing::ScratchFolder scratch;
    const fs::path fake = scratch / "ffmpeg";
    // Sleeps without reading its input, so the pipe to it fills up and stays full.
    std::ofstream(fake) << "#!/bin/sh\nexec sleep 5\n";
    fs::permissions(fake, fs::perms::owner_all);
    MovieWriter movie;
    std::vector<short> waitedFor;
    // Returning false gives up at the first wait, which is why a single entry is expected in
    // `waitedFor`.
    movie.SetWait([&waitedFor](int, short events) {
        waitedFor.push_back(events);
        return false;
    });
    std::string error;
    // 31 cells of 20 pixels make 620. A frame is then 620 * 620 * 3 = 1153200 bytes, far more than
    // a pipe holds by default, so the writer is bound to wait.
    ASSERT_TRUE(movie.Open((scratch / "m.gif").string(), {MovieFormat::Gif, 620, 620}, fake.string(), error)) << error;
    EXPECT_FALSE(movie.AddFrame(MapsOfSmallRun(20)[0], error));
    // A cancel also returns false, and the empty message is what tells it from a failure.
    EXPECT_EQ(error, "");
    EXPECT_EQ(waitedFor, std::vector<short>{POLLOUT});
    EXPECT_FALSE(movie.Started());
    EXPECT_EQ(Listing(scratch.Path()), std::vector<std::string>{"ffmpeg"});
}

// Runs once for each way of creating the working file, since a file with a hidden name has to be
// removed while an unnamed one has no entry in the folder.
class MovieCancel : public ::testing::TestWithParam<AnonymousFile::Creation> {};

TEST_P(MovieCancel, LeavesNothingBehind) {
    VANTIRO_REQUIRE_FFMPEG();
    testing::ScratchFolder scratch;
    {
        // The inner scope destroys the writer before the folder is listed, so its destructor must
        // not bring a file back after Cancel.
        MovieWriter movie;
        std::string error;
        ASSERT_TRUE(movie.Open((scratch / "m.mp4").string(), {MovieFormat::Mp4, 62, 62}, Ffmpeg(), error, GetParam()))
            << error;
        const std::vector<RgbFrame> maps = MapsOfSmallRun(2);
        ASSERT_TRUE(movie.AddFrame(maps[0], error)) << error;
        movie.Cancel();
    }
    EXPECT_TRUE(Listing(scratch.Path()).empty());
}

INSTANTIATE_TEST_SUITE_P(Creations, MovieCancel,
                         ::testing::Values(AnonymousFile::Creation::UnnamedWhereSupported,
                                           AnonymousFile::Creation::HiddenName),
                         [](const auto& caseInfo) {
                             return caseInfo.param == AnonymousFile::Creation::HiddenName ? "HiddenName" : "Unnamed";
                         });

TEST(RunMovie, ACancelledExportLeavesNoFileAndAFinishedOneEndsAtTheMomentAsked) {
    VANTIRO_REQUIRE_FFMPEG();
    testing::ScratchFolder scratch;
    RunMovieRequest request{SmallRunSettings(), 7, {2, 0, std::nullopt}, {MovieFormat::Gif}};
    std::string error;
    int frames = 0;
    // The callback agrees to the first call and refuses the second, so the export stops after it
    // has begun. The result is false with an empty message, as for any cancel.
    EXPECT_FALSE(WriteRunMovie((scratch / "c.gif").string(), request, Ffmpeg(), [&](int64_t) { return ++frames < 2; }, error));
    EXPECT_EQ(error, "");
    EXPECT_TRUE(Listing(scratch.Path()).empty());

    // Half-way through round 3, as a paused window shows it: rounds 0 to 2.
    const int32_t agents = AgentsOf(request.Settings);
    // Two full rounds and half of the third. With one frame to a round the unfinished round adds
    // none, so three frames are expected, unlike the movie by turns above, which closes with an
    // extra one.
    request.Frames.TurnLimit = int64_t{2} * agents + agents / 2;
    ASSERT_TRUE(WriteRunMovie((scratch / "r.gif").string(), request, Ffmpeg(), [](int64_t) { return true; }, error)) << error;
    const Decoded movie = Decode(scratch / "r.gif");
    const std::vector<RgbFrame> maps = MapsOfSmallRun(2);
    ASSERT_EQ(movie.Frames.size(), 3u);
    for (std::size_t round = 0; round < 3; ++round) EXPECT_TRUE(movie.Frames[round] == maps[round]) << round;
}

}  // namespace
}  // namespace vantiro
