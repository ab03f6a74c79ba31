#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSpinBox>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "tests/support/command_line.h"
#include "io/map_frame.h"
#include "io/movie_writer.h"
#include "ui/paint_box.h"
#include "tests/support/pipe_watchdog.h"
#include "tests/support/require_ffmpeg.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/ui/window_fixture.h"
#include "ui/window_memory.h"

namespace vantiro {
namespace {

namespace fs = std::filesystem;


/// Every frame of a movie of frames `width` x `height` as ffmpeg decodes it to rgb24.
std::vector<RgbFrame> Decode(const fs::path& movie, int width, int height) {
    // FindFfmpeg's result is dereferenced unchecked, so a test must pass VANTIRO_REQUIRE_FFMPEG
    // before calling this. Passthrough keeps ffmpeg from repeating or dropping frames to even out
    // the rate, which would spoil the frame counts.
    const testing::CommandResult decoded = testing::RunProcess(
        *FindFfmpeg(), {"-v", "error", "-i", movie.string(), "-fps_mode", "passthrough", "-f", "rawvideo", "-pix_fmt", "rgb24", "-"});
    const auto bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3;
    std::vector<RgbFrame> frames;
    // Only whole frames are taken: at 2 x 2 a frame is 12 bytes, so 30 bytes give two frames and
    // the last 6 are ignored. Empty output gives no frames, which fails the callers' count.
    for (std::size_t at = 0; at + bytes <= decoded.Out.size(); at += bytes) {
        RgbFrame& frame = frames.emplace_back();
        frame.Width = width;
        frame.Height = height;
        frame.Pixels.assign(decoded.Out.begin() + static_cast<std::ptrdiff_t>(at),
                            decoded.Out.begin() + static_cast<std::ptrdiff_t>(at + bytes));
    }
    return frames;
}

/// Whether `frame`, from (left, top), shows `picture` (the window's map box, a button) as it
/// is, pixel for pixel.
bool ShowsTheMap(const RgbFrame& frame, int left, int top, const QImage& picture) {
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const uint8_t* pixel = &frame.Pixels[static_cast<std::size_t>(((top + y) * frame.Width + left + x) * 3)];
            if (qRgb(pixel[0], pixel[1], pixel[2]) != (picture.pixel(x, y) | 0xFF000000)) return false;
        }
    }
    return true;
}

using MovieExportTest = testing::WindowTest;

TEST_F(MovieExportTest, AGifOfTheMapEndsWithWhatTheWindowsMapShowsAndHasAFrameARound) {
    VANTIRO_REQUIRE_FFMPEG();
    testing::ScratchFolder scratch;
    EXPECT_FALSE(window.Actions().Find(ActionName::ExportMovie)->isEnabled());  // nothing to show yet
    window.Actions().Find(ActionName::Start)->trigger();
    PlayToTheEnd();
    EXPECT_TRUE(window.Actions().Find(ActionName::ExportMovie)->isEnabled());
    const int32_t rounds = player().Run()->Outcome().RoundsPlayed;
    const fs::path movie = scratch / "map.gif";
    ASSERT_TRUE(window.Movie().Export(QString::fromStdString(movie.string()), {}, [](double) { return true; }));
    EXPECT_TRUE(warnings.empty());
    const std::vector<RgbFrame> frames = Decode(movie, MapWidth, MapHeight);
    ASSERT_EQ(frames.size(), static_cast<std::size_t>(rounds) + 1);
    EXPECT_TRUE(ShowsTheMap(frames.back(), 0, 0, form().mapBox->image().copy(0, 0, MapWidth, MapHeight)));
}

TEST_F(MovieExportTest, TheWholeFormPlaysTheRunAgainAndEndsAsTheWindowShowsIt) {
    VANTIRO_REQUIRE_FFMPEG();
    testing::ScratchFolder scratch;
    window.Actions().Find(ActionName::Start)->trigger();
    Wait(std::chrono::seconds(3));
    window.Actions().Find(ActionName::Stop)->trigger();
    const int32_t rounds = player().Run()->Outcome().RoundsPlayed;
    const fs::path movie = scratch / "form.gif";
    MovieExportOptions options;
    options.WholeForm = true;
    ASSERT_TRUE(window.Movie().Export(QString::fromStdString(movie.string()), options, [](double) { return true; }));
    const std::vector<RgbFrame> frames = Decode(movie, FormNaturalSize.width(), FormNaturalSize.height());
    ASSERT_EQ(frames.size(), static_cast<std::size_t>(rounds) + 1);
    const QPoint map = form().mapBox->pos();
    EXPECT_TRUE(ShowsTheMap(frames.back(), map.x(), map.y(), form().mapBox->image().copy(0, 0, MapWidth, MapHeight)));
}

TEST_F(MovieExportTest, ACancelledExportLeavesNothingAndWarnsOfNothing) {
    VANTIRO_REQUIRE_FFMPEG();
    testing::ScratchFolder scratch;
    window.Actions().Find(ActionName::Start)->trigger();
    PlayToTheEnd();
    int frames = 0;
    for (const bool wholeForm : {false, true}) {
        MovieExportOptions options;
        options.WholeForm = wholeForm;
        EXPECT_FALSE(window.Movie().Export(QString::fromStdString((scratch / "run.mp4").string()), options,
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
    window.Movie().AskOptions = [](int32_t) { return std::optional<MovieExportOptions>(MovieExportOptions{}); };
    window.Actions().Find(ActionName::Start)->trigger();
    PlayToTheEnd();
    answer = first / "log.txt";
    window.Actions().Find(ActionName::SaveLog)->trigger();
    answer = second / "run.gif";
    window.Actions().Find(ActionName::ExportMovie)->trigger();
    EXPECT_EQ(proposed.back(), (first / window.SuggestedName(".mp4").toStdString()).string());
    EXPECT_TRUE(fs::exists(second / "run.gif"));
    answer.clear();
    window.Actions().Find(ActionName::SaveLog)->trigger();
    EXPECT_EQ(proposed.back(), (second / window.SuggestedName("-log.txt").toStdString()).string());
    EXPECT_TRUE(warnings.empty());
}

/// A folder whose "ffmpeg" is a shell script that a test writes, put first on the PATH while
/// the window opens so that the window takes it for ffmpeg.
struct FakeEncoderFolder {
    FakeEncoderFolder() : path(std::getenv("PATH")) {
        Behave("exec cat > /dev/null\n");
        setenv("PATH", scratch.Path().c_str(), 1);
    }
    /// The script's lines after the first, which notes its process id in "pid" beside it (whole
    /// once the name is there); it runs with the test's own PATH.
    void Behave(const std::string& lines) const {
        std::ofstream(scratch / "ffmpeg") << "#!/bin/sh\nd=$(dirname \"$0\")\n"
                                          << "echo $$ > \"$d/pid.new\" && mv \"$d/pid.new\" \"$d/pid\"\n"
                                          << lines;
        fs::permissions(scratch / "ffmpeg", fs::perms::owner_all);
    }
    /// Whether the script has run and has ended since, its process reaped.
    bool EncoderGone() const {
        std::ifstream noted(scratch / "pid");
        pid_t pid = 0;
        return noted >> pid && pid > 0 && ::kill(pid, 0) != 0 && errno == ESRCH;
    }
    /// The files in the folder besides the script's own.
    std::vector<std::string> Movies() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(scratch.Path())) {
            const std::string name = entry.path().filename().string();
            if (name != "ffmpeg" && name != "pid" && name != "pid.new" && name != "read") names.push_back(name);
        }
        return names;
    }

    testing::ScratchFolder scratch;
    std::string path;
};

class FakeEncoderTest : public FakeEncoderFolder, public testing::WindowTest {
protected:
    FakeEncoderTest() {
        setenv("PATH", path.c_str(), 1);
        chosenFile = QString::fromStdString((scratch / "run.gif").string());
    }

    /// Calls `step` from the event loop, again and again, until it returns true.
    void EveryPass(const std::function<bool()>& step) {
        QObject::connect(&passes, &QTimer::timeout, [this, step] {
            if (step()) passes.stop();
        });
        passes.start(0);
    }
    QProgressDialog* Progress() { return window.findChild<QProgressDialog*>(); }

    QTimer passes;
};

/// Opens File > Export movie in `w` and returns the options its dialog shows, then accepts
/// `choice` or, with none, cancels.
MovieExportOptions ShownByTheDialog(MainWindow& w, const std::optional<MovieExportOptions>& choice) {
    MovieExportOptions shown;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* dialog = dynamic_cast<MovieOptionsDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr) return;
        answer.stop();
        shown = dialog->Options();
        if (!choice) {
            dialog->reject();
            return;
        }
        dialog->FramesPerSecondChoice->setValue(choice->FramesPerSecond);
        (choice->EveryTurns > 0 ? dialog->EveryTurnsChoice : dialog->PerRoundChoice)->setChecked(true);
        if (choice->EveryTurns > 0) dialog->TurnsChoice->setValue(choice->EveryTurns);
        (choice->WholeForm ? dialog->WholeFormChoice : dialog->MapAloneChoice)->setChecked(true);
        dialog->accept();
    });
    answer.start(0);
    w.Actions().Find(ActionName::ExportMovie)->trigger();
    return shown;
}

std::string Described(const MovieExportOptions& options) {
    return std::to_string(options.FramesPerSecond) + " fps, every " + std::to_string(options.EveryTurns) + " turns, " +
           (options.WholeForm ? "the form" : "the map");
}

TEST_F(FakeEncoderTest, TheMovieDialogShowsTheOptionsLastChosenAndSoDoesTheNextStart) {
    window.Actions().Find(ActionName::Start)->trigger();
    window.Actions().Find(ActionName::Stop)->trigger();
    const MovieExportOptions chosen{25, 400, true};
    EXPECT_EQ(Described(ShownByTheDialog(window, chosen)), Described({}));
    EXPECT_EQ(Described(ShownByTheDialog(window, std::nullopt)), Described(chosen));

    const QString storePath = QString::fromStdString((scratch / "vantiro.ini").string());
    {
        QSettings store(storePath, QSettings::IniFormat);
        RememberWindow(window, store);
    }
    setenv("PATH", scratch.Path().c_str(), 1);
    MainWindow reopened(clock);
    setenv("PATH", path.c_str(), 1);
    {
        const QSettings store(storePath, QSettings::IniFormat);
        RecallWindow(reopened, store);
    }
    reopened.ChooseFile = [this](const QString&, const QString&) { return chosenFile; };
    reopened.Warn = [this](const QString& message) { warnings.push_back(message.toStdString()); };
    reopened.Form().roundLimitChoice->SetItemIndex(0);
    reopened.Actions().Find(ActionName::Start)->trigger();
    reopened.Actions().Find(ActionName::Stop)->trigger();
    EXPECT_EQ(Described(ShownByTheDialog(reopened, std::nullopt)), Described(chosen));
}

// Opening a named pipe would freeze the window until a reader came: refused by its type, before
// any encoder starts.
TEST_F(FakeEncoderTest, AnExportToANamedPipeIsRefusedAtOnceAndStartsNoEncoder) {
    testing::ScratchFolder elsewhere;
    const fs::path pipe = elsewhere / "run.gif";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    window.Actions().Find(ActionName::Start)->trigger();
    window.Actions().Find(ActionName::Stop)->trigger();
    for (const bool wholeForm : {false, true}) {
        MovieExportOptions options;
        options.WholeForm = wholeForm;
        bool written = true;
        {
            // Should the export wait for a reader, the test fails instead of hanging.
            const testing::PipeWatchdog watchdog(pipe, std::chrono::seconds(30), testing::PipeWatchdog::Guarded::Writing);
            written = window.Movie().Export(QString::fromStdString(pipe.string()), options, [](double) { return true; });
        }
        EXPECT_FALSE(written);
        ASSERT_EQ(warnings.size(), 1u);
        std::string expected(1, '\'');
        expected.append(pipe.string()).append("' is a named pipe; name a file");
        EXPECT_NE(warnings[0].find(expected), std::string::npos) << warnings[0];
        EXPECT_FALSE(fs::exists(scratch / "pid"));
        warnings.clear();
    }
}

// An encoder that takes every frame and ends well, having written nothing, made no movie.
TEST_F(FakeEncoderTest, AnEncoderThatWritesNothingIsAFailureAndLeavesNoFile) {
    Behave("exec cat > /dev/null\n");
    window.Actions().Find(ActionName::Start)->trigger();
    window.Actions().Find(ActionName::Stop)->trigger();
    for (const bool wholeForm : {false, true}) {
        MovieExportOptions options;
        options.WholeForm = wholeForm;
        EXPECT_FALSE(window.Movie().Export(chosenFile, options, [](double) { return true; }));
        ASSERT_EQ(warnings.size(), 1u);
        std::string expected("ffmpeg wrote no movie into '");
        expected.append(chosenFile.toStdString()).append(1, '\'');
        EXPECT_NE(warnings[0].find(expected), std::string::npos) << warnings[0];
        EXPECT_TRUE(Movies().empty());
        warnings.clear();
    }
}

/// How a run shown in the window ended before its movie of the whole form was made.
enum class RunEnd { Paused, Stopped, Finished };

const char* NameOf(RunEnd end) {
    return end == RunEnd::Paused ? "Paused" : end == RunEnd::Stopped ? "Stopped" : "Finished";
}
void PrintTo(RunEnd end, std::ostream* os) { *os << NameOf(end); }

class MovieOfTheForm : public FakeEncoderTest, public ::testing::WithParamInterface<RunEnd> {};

// The frames are the form as the window showed the run: "Start" waits while the run lasts.
TEST_P(MovieOfTheForm, ShowsStartAndEndAsTheWindowDid) {
    // The frames as they come, raw, into the movie's file.
    Behave("exec cat >&3\n");
    window.Actions().Find(ActionName::Start)->trigger();
    Wait(std::chrono::seconds(1));
    window.Actions().Find(ActionName::Pause)->trigger();
    // As the form shows them, on the background round their corners.
    const auto shown = [this](const QWidget* button) { return form().grab(button->geometry()).toImage(); };
    const QImage waitingStart = shown(form().startButton);
    const QImage waitingEnd = shown(form().endButton);
    if (GetParam() == RunEnd::Stopped) window.Actions().Find(ActionName::Stop)->trigger();
    if (GetParam() == RunEnd::Finished) {
        window.Actions().Find(ActionName::Pause)->trigger();
        PlayToTheEnd();
    }
    const QImage start = shown(form().startButton);
    const QImage end = shown(form().endButton);
    // Two frames: the start, and the moment the window shows.
    const MovieExportOptions options{DefaultFramesPerSecond, 1000000, true};
    ASSERT_TRUE(window.Movie().Export(chosenFile, options, [](double) { return true; }));
    const std::string raw = *testing::ReadWholeFile((scratch / "run.gif").string());
    const auto frameBytes =
        static_cast<std::size_t>(FormNaturalSize.width()) * static_cast<std::size_t>(FormNaturalSize.height()) * 3;
    ASSERT_EQ(raw.size(), 2 * frameBytes);
    const auto frameAt = [&](std::size_t at) {
        RgbFrame frame;
        frame.Width = FormNaturalSize.width();
        frame.Height = FormNaturalSize.height();
        frame.Pixels.assign(raw.begin() + static_cast<std::ptrdiff_t>(at),
                            raw.begin() + static_cast<std::ptrdiff_t>(at + frameBytes));
        return frame;
    };
    const QPoint startAt = form().startButton->pos();
    const QPoint endAt = form().endButton->pos();
    // The start, shown as the run begins.
    const RgbFrame first = frameAt(0);
    EXPECT_TRUE(ShowsTheMap(first, startAt.x(), startAt.y(), waitingStart));
    EXPECT_TRUE(ShowsTheMap(first, endAt.x(), endAt.y(), waitingEnd));
    const RgbFrame last = frameAt(frameBytes);
    EXPECT_TRUE(ShowsTheMap(last, startAt.x(), startAt.y(), start));
    EXPECT_TRUE(ShowsTheMap(last, endAt.x(), endAt.y(), end));
}

INSTANTIATE_TEST_SUITE_P(Ends, MovieOfTheForm, ::testing::Values(RunEnd::Paused, RunEnd::Stopped, RunEnd::Finished),
                         [](const auto& test) { return std::string(NameOf(test.param)); });

/// An encoder that stops reading: at once, or once it has every frame.
struct StalledEncoderCase {
    const char* Name;
    const char* Script;
    /// The file the script makes, that the Cancel waits for: "pid" as it starts, or one once it
    /// has read everything.
    const char* CancelOnceMade;
};

void PrintTo(const StalledEncoderCase& row, std::ostream* os) { *os << row.Name; }

class StalledEncoder : public FakeEncoderTest, public ::testing::WithParamInterface<StalledEncoderCase> {};

// The window's events go on while the encoder takes nothing, and Cancel ends it at once. (Its
// sleep bounds the test's wait where the window blocks.)
TEST_P(StalledEncoder, LeavesTheWindowLiveAndCancelEndsItLeavingNoFile) {
    const StalledEncoderCase& row = GetParam();
    Behave(row.Script);
    window.Actions().Find(ActionName::Start)->trigger();
    window.Actions().Find(ActionName::Stop)->trigger();
    for (const bool wholeForm : {false, true}) {
        window.Movie().AskOptions = [wholeForm](int32_t) {
            MovieExportOptions options;
            options.WholeForm = wholeForm;
            return std::optional<MovieExportOptions>(options);
        };
        bool cancelled = false;
        EveryPass([&] {
            if (!fs::exists(scratch / row.CancelOnceMade)) return false;
            if (Progress() == nullptr || !Progress()->isVisible()) return false;
            Progress()->findChild<QPushButton*>()->click();
            cancelled = true;
            return true;
        });
        window.Actions().Find(ActionName::ExportMovie)->trigger();
        passes.stop();
        EXPECT_TRUE(cancelled) << "the window's events waited for the encoder";
        EXPECT_TRUE(warnings.empty()) << warnings.front();
        EXPECT_TRUE(Movies().empty());
        EXPECT_TRUE(EncoderGone());
        fs::remove(scratch / "pid");
        fs::remove(scratch / "read");
        warnings.clear();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Encoders, StalledEncoder,
    ::testing::Values(StalledEncoderCase{"StopsReading", "exec sleep 5\n", "pid"},
                      StalledEncoderCase{"HangsAfterTheLastFrame", "cat > /dev/null\ntouch \"$d/read\"\nexec sleep 5\n", "read"}),
    [](const auto& test) { return std::string(test.param.Name); });

/// What the window's close box gets from the question it asks during an export.
struct CloseCase {
    const char* Name;
    const char* Answer;  ///< the button clicked
    bool Closes;
};

void PrintTo(const CloseCase& row, std::ostream* os) { *os << row.Name; }

class CloseDuringAnExport : public FakeEncoderTest, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(CloseDuringAnExport, AsksWhetherToStopItAndQuittingLeavesNoFile) {
    const CloseCase& row = GetParam();
    Behave("exec sleep 5\n");
    window.show();
    Settle();
    bool closed = false;
    window.Closing = [&closed] { closed = true; };
    window.Actions().Find(ActionName::Start)->trigger();
    window.Actions().Find(ActionName::Stop)->trigger();
    window.Movie().AskOptions = [](int32_t) { return std::optional<MovieExportOptions>(MovieExportOptions{}); };
    // The export's question, and no other: Quit to it is the user's word to lose the run too.
    std::vector<std::string> asked;
    bool closing = false;
    EveryPass([&] {
        if (auto* question = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            asked.push_back(question->text().toStdString());
            for (QAbstractButton* button : question->buttons()) {
                if (button->text().remove('&') == row.Answer) button->click();
            }
            return false;
        }
        // Once the encoder has started, so that its end can be seen.
        if (Progress() == nullptr || !Progress()->isVisible() || !fs::exists(scratch / "pid")) return false;
        if (!closing) {
            closing = true;
            // As the close box does it, from the event loop.
            QTimer::singleShot(0, &window, &QWidget::close);
            return false;
        }
        // Answered Cancel: the export goes on until its own Cancel.
        Progress()->findChild<QPushButton*>()->click();
        return true;
    });
    window.Actions().Find(ActionName::ExportMovie)->trigger();
    passes.stop();
    EXPECT_EQ(asked, std::vector<std::string>{"Stop the export and quit?"});
    EXPECT_EQ(discardAsked, 0);
    EXPECT_EQ(closed, row.Closes);
    EXPECT_EQ(window.isVisible(), !row.Closes);
    EXPECT_TRUE(warnings.empty()) << warnings.front();
    EXPECT_TRUE(Movies().empty());
    EXPECT_TRUE(EncoderGone());
}

INSTANTIATE_TEST_SUITE_P(Answers, CloseDuringAnExport,
                         ::testing::Values(CloseCase{"Quit", "Quit", true}, CloseCase{"Cancel", "Cancel", false}),
                         [](const auto& test) { return std::string(test.param.Name); });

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
    window.Actions().Find(ActionName::Start)->trigger();
    window.Actions().Find(ActionName::Stop)->trigger();
    EXPECT_FALSE(window.Actions().Find(ActionName::ExportMovie)->isEnabled());
    EXPECT_TRUE(window.Actions().Find(ActionName::ExportMovie)->toolTip().contains("ffmpeg")) << window.Actions().Find(ActionName::ExportMovie)->toolTip().toStdString();
    EXPECT_EQ(window.Actions().Find(ActionName::ExportMovie)->statusTip(), window.Actions().Find(ActionName::ExportMovie)->toolTip());
}

}  // namespace
}  // namespace vantiro
