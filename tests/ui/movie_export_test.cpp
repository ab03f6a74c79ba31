#include <gtest/gtest.h>

#include <QAction>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "command_line.h"
#include "map_frame.h"
#include "movie_writer.h"
#include "paint_box.h"
#include "require_ffmpeg.h"
#include "scratch_folder.h"
#include "window_fixture.h"

namespace vantiro {
namespace {

namespace fs = std::filesystem;


/// Every frame of a movie of frames `width` x `height` as ffmpeg decodes it to rgb24.
std::vector<RgbFrame> Decode(const fs::path& movie, int width, int height) {
    const testing::CommandResult decoded = testing::RunProcess(
        *FindFfmpeg(), {"-v", "error", "-i", movie.string(), "-fps_mode", "passthrough", "-f", "rawvideo", "-pix_fmt", "rgb24", "-"});
    const auto bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3;
    std::vector<RgbFrame> frames;
    for (std::size_t at = 0; at + bytes <= decoded.Out.size(); at += bytes) {
        RgbFrame& frame = frames.emplace_back();
        frame.Width = width;
        frame.Height = height;
        frame.Pixels.assign(decoded.Out.begin() + static_cast<std::ptrdiff_t>(at),
                            decoded.Out.begin() + static_cast<std::ptrdiff_t>(at + bytes));
    }
    return frames;
}

/// Whether `frame`, from (left, top), shows the window's map box as it is, pixel for pixel.
bool ShowsTheMap(const RgbFrame& frame, int left, int top, const QImage& map) {
    for (int y = 0; y < map.height(); ++y) {
        for (int x = 0; x < map.width(); ++x) {
            const uint8_t* pixel = &frame.Pixels[static_cast<std::size_t>(((top + y) * frame.Width + left + x) * 3)];
            if (qRgb(pixel[0], pixel[1], pixel[2]) != (map.pixel(x, y) | 0xFF000000)) return false;
        }
    }
    return true;
}

using MovieExportTest = testing::WindowTest;

TEST_F(MovieExportTest, AGifOfTheMapEndsWithWhatTheWindowsMapShowsAndHasAFrameARound) {
    VANTIRO_REQUIRE_FFMPEG();
    testing::ScratchFolder scratch;
    EXPECT_FALSE(window.ExportMovieAction->isEnabled());  // nothing to show yet
    window.StartAction->trigger();
    PlayToTheEnd();
    EXPECT_TRUE(window.ExportMovieAction->isEnabled());
    const int32_t rounds = player().Run()->Outcome().RoundsPlayed;
    const fs::path movie = scratch / "map.gif";
    ASSERT_TRUE(window.ExportMovie(QString::fromStdString(movie.string()), {}, [](double) { return true; }));
    EXPECT_TRUE(warnings.empty());
    const std::vector<RgbFrame> frames = Decode(movie, MapWidth, MapHeight);
    ASSERT_EQ(frames.size(), static_cast<std::size_t>(rounds) + 1);
    EXPECT_TRUE(ShowsTheMap(frames.back(), 0, 0, form().mapBox->image().copy(0, 0, MapWidth, MapHeight)));
}

TEST_F(MovieExportTest, TheWholeFormPlaysTheRunAgainAndEndsAsTheWindowShowsIt) {
    VANTIRO_REQUIRE_FFMPEG();
    testing::ScratchFolder scratch;
    window.StartAction->trigger();
    Wait(std::chrono::seconds(3));
    window.StopAction->trigger();
    const int32_t rounds = player().Run()->Outcome().RoundsPlayed;
    const fs::path movie = scratch / "form.gif";
    MovieExportOptions options;
    options.WholeForm = true;
    ASSERT_TRUE(window.ExportMovie(QString::fromStdString(movie.string()), options, [](double) { return true; }));
    const std::vector<RgbFrame> frames = Decode(movie, FormNaturalSize.width(), FormNaturalSize.height());
    ASSERT_EQ(frames.size(), static_cast<std::size_t>(rounds) + 1);
    const QPoint map = form().mapBox->pos();
    EXPECT_TRUE(ShowsTheMap(frames.back(), map.x(), map.y(), form().mapBox->image().copy(0, 0, MapWidth, MapHeight)));
}

TEST_F(MovieExportTest, ACancelledExportLeavesNothingAndWarnsOfNothing) {
    VANTIRO_REQUIRE_FFMPEG();
    testing::ScratchFolder scratch;
    window.StartAction->trigger();
    PlayToTheEnd();
    int frames = 0;
    for (const bool wholeForm : {false, true}) {
        MovieExportOptions options;
        options.WholeForm = wholeForm;
        EXPECT_FALSE(window.ExportMovie(QString::fromStdString((scratch / "run.mp4").string()), options,
                                        [&frames](double) { return ++frames % 3 != 0; }));
    }
    EXPECT_TRUE(warnings.empty());
    EXPECT_TRUE(fs::is_empty(scratch.Path()));
}

TEST_F(MovieExportTest, AMovieIsProposedWhereTheLastSaveWentAndIsItselfASave) {
    VANTIRO_REQUIRE_FFMPEG();
    testing::ScratchFolder scratch;
    const fs::path first = scratch / "first", second = scratch / "second";
    fs::create_directories(first);
    fs::create_directories(second);
    std::vector<std::string> proposed;
    fs::path answer;
    window.ChooseFile = [&](const QString&, const QString& suggestedName) {
        proposed.push_back(suggestedName.toStdString());
        return QString::fromStdString(answer.string());
    };
    window.AskMovieOptions = [](int32_t) { return std::optional<MovieExportOptions>(MovieExportOptions{}); };
    window.StartAction->trigger();
    PlayToTheEnd();
    answer = first / "log.txt";
    window.SaveLogAction->trigger();
    answer = second / "run.gif";
    window.ExportMovieAction->trigger();
    EXPECT_EQ(proposed.back(), (first / window.SuggestedName(".mp4").toStdString()).string());
    EXPECT_TRUE(fs::exists(second / "run.gif"));
    answer.clear();
    window.SaveLogAction->trigger();
    EXPECT_EQ(proposed.back(), (second / window.SuggestedName("-log.txt").toStdString()).string());
    EXPECT_TRUE(warnings.empty());
}

TEST(MovieExportWithoutFfmpeg, TheItemIsOffAndSaysWhy) {
    testing::ScratchFolder scratch;
    const std::string path = std::getenv("PATH");
    setenv("PATH", scratch.Path().c_str(), 1);
    testing::FakeClock clock;
    MainWindow window(clock);
    setenv("PATH", path.c_str(), 1);
    window.SetSeed(7);
    window.Form().roundLimitChoice->SetItemIndex(0);
    window.Form().searchChoice->SetItemIndex(0);
    window.StartAction->trigger();
    window.StopAction->trigger();
    EXPECT_FALSE(window.ExportMovieAction->isEnabled());
    EXPECT_TRUE(window.ExportMovieAction->toolTip().contains("ffmpeg")) << window.ExportMovieAction->toolTip().toStdString();
    EXPECT_EQ(window.ExportMovieAction->statusTip(), window.ExportMovieAction->toolTip());
}

}  // namespace
}  // namespace vantiro
