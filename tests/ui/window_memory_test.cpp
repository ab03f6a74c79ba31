// The window's state kept from one start of the program to the next, and read back leniently.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QScreen>
#include <QSettings>

#include <fstream>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "ui/measures_window.h"
#include "tests/support/pipe_watchdog.h"
#include "tests/support/scratch_folder.h"
#include "io/setting_text.h"
#include "tests/support/ui/window_fixture.h"
#include "ui/window_memory.h"

namespace vantiro {
namespace {

using testing::GridText;
using testing::WindowTest;

// Gives each test a settings file of its own. A test fills it through RememberWindow or
// WriteStore, Reopened builds a second window from it, and Chosen and MovieChosen turn a window's
// state into text so that two windows can be compared in one step.
class WindowMemoryTest : public WindowTest {
protected:
    QString StorePath() const { return QString::fromStdString((scratch / "vantiro.ini").string()); }
    // Binary mode keeps the bytes as given, line ends included. The stream is a temporary and
    // closes at the end of the statement, so the file is complete before a window reads it.
    void WriteStore(const std::string& text) const { std::ofstream(scratch / "vantiro.ini", std::ios::binary) << text; }
    /// A window as the program opens one, that has taken up the store.
    std::unique_ptr<MainWindow> Reopened() {
        auto reopened = std::make_unique<MainWindow>(clock);
        // Set before the store is read, so that whatever the recall has to say lands in the test's
        // warnings and opens no message box.
        reopened->Warn = [this](const QString& message) { warnings.push_back(message.toStdString()); };
        // The settings object ends with this function, while the window lives on and may still
        // have a warning to give.
        QSettings store(StorePath(), QSettings::IniFormat);
        RecallWindow(*reopened, store);
        return reopened;
    }
    /// The options on the form, the world, the pace and the seed, as one comparable text.
    static std::string Chosen(MainWindow& w) {
        // The chosen items are strung together without separators: 1, 0 and 3 give "103". Two
        // forms can be compared this way because both build their options in the same order.
        std::string text;
        for (const RadioGroup* option : w.Form().findChildren<RadioGroup*>()) text += std::to_string(option->ItemIndex());
        text += w.Form().variableThresholdBox->isChecked() ? " thrs" : " -";
        // From here each part has a letter or word of its own, so a mismatch can be read from the
        // message: 40 rows, 61 columns and 2000 agents give " 40x61 a2000".
        const WorldSettings& world = w.World();
        // Appended piece by piece: GCC 12 warns wrongly of overlaps in long chains of +.
        text.append(" ").append(std::to_string(world.Rows)).append("x").append(std::to_string(world.Cols));
        text.append(" a").append(std::to_string(world.Agents)).append(" r").append(std::to_string(world.Radius));
        text.append(" s").append(SharesText(world.Shares, 3));
        if (world.Start) text.append(" map ").append(world.Start->Source);
        text.append(" pace").append(std::to_string(w.Player().Rate()));
        // A window without a fixed seed reads "clock", which no number can be mistaken for.
        text.append(" seed").append(w.Seed() ? std::to_string(*w.Seed()) : std::string("clock"));
        return text;
    }
    /// The movie dialog's options, which Run > Reset options leaves as they are.
    static std::string MovieChosen(const MainWindow& w) {
        const MovieExportOptions& movie = w.Movie().Options();
        return std::to_string(movie.FramesPerSecond) + " fps, every " + std::to_string(movie.EveryTurns) +
               (movie.WholeForm ? ", form" : ", map");
    }

    testing::ScratchFolder scratch;
};

// Changes one window in many places, stores it and expects a second one to come up alike. The
// values are moved off the defaults, since a default would come back even from an empty store.
TEST_F(WindowMemoryTest, ANewStartOfTheProgramTakesUpWhereTheLastOneLeft) {
    form().searchChoice->SetItemIndex(3);  // Global
    form().decayChoice->SetItemIndex(4);  // decay 3
    form().thresholdChoice->SetItemIndex(1);  // no effect, but chosen
    form().variableThresholdBox->setChecked(true);
    WorldSettings other;
    other.Rows = 40;
    other.Cols = 61;
    other.Agents = 2000;
    // Entry n is the share of group n: 70, 15 and 15 make 100 for groups 1 to 3, and the last
    // entry leaves group 4 out. This is why the form is expected to show three groups later on.
    other.Shares = {0, 70, 15, 15, 0};
    window.SetWorld(other);
    window.Actions().Find(ActionName::Pace, 2)->trigger();
    // This is the largest 32-bit number, so a seed kept as a signed value would not come back the
    // same.
    window.SetSeed(4294967295u);
    window.SetZoom(Zoom::OneAndAHalf);
    window.Movie().SetOptions({MaxFramesPerSecond, 250, true});
    window.Actions().Find(ActionName::Measures)->trigger();
    window.Measures().move(6, 200);  // whole on the test's screen
    {
        // The braces end the settings object here. QSettings writes its changes out when it is
        // destroyed at the latest, so the file is complete before Reopened opens it.
        QSettings store(StorePath(), QSettings::IniFormat);
        RememberWindow(window, store);
    }
    const auto reopened = Reopened();
    EXPECT_EQ(Chosen(*reopened), Chosen(window));
    EXPECT_EQ(MovieChosen(*reopened), MovieChosen(window));
    EXPECT_EQ(reopened->Form().groupCountChoice->ItemIndex(), 1);  // the shares' three groups
    EXPECT_EQ(reopened->Zooming().Chosen(), Zoom::OneAndAHalf);
    EXPECT_TRUE(reopened->Measures().isVisible());
    EXPECT_EQ(reopened->Measures().pos(), window.Measures().pos());
    // The start shown is the seed's, in the kept world.
    EXPECT_EQ(GridText(reopened->Player().World()), GridText(world()));

    // Run > Reset options: the choices the program first shows.
    reopened->Actions().Find(ActionName::ResetOptions)->trigger();
    // A window that has read no store serves as the measure, so the defaults need not be listed
    // here and may change without breaking the test.
    MainWindow fresh(clock);
    EXPECT_EQ(Chosen(*reopened), Chosen(fresh));
}

// Stores a world that starts from a map file, reopens it from another folder, and then once more
// after the file has been removed.
TEST_F(WindowMemoryTest, AStartMapIsReadAgainAndAGoneOneTakesTheWorldWithIt) {
    // Seven cells a side: room for the fixture's search of 3 rings.
    std::ofstream(scratch / "start.txt") << "1200000\n0000000\n0021000\n0000000\n0100000\n0000020\n0000000\n";
    // Named relative to the folder the program was started in, which its next start need not share.
    const std::filesystem::path started = std::filesystem::current_path();
    std::filesystem::current_path(scratch.Path());
    WorldSettings world;
    std::string error;
    world.Start = ReadStartMap("start.txt", error);
    world.Radius = 3;
    ASSERT_EQ(window.WorldProblem(world), std::nullopt);
    window.SetWorld(world);
    {
        QSettings store(StorePath(), QSettings::IniFormat);
        RememberWindow(window, store);
    }
    // Changed back before reopening: the bare name no longer leads to the scratch folder, so the
    // map is found only if the store kept its full path.
    std::filesystem::current_path(started);
    const auto reopened = Reopened();
    ASSERT_TRUE(reopened->World().Start);
    EXPECT_EQ(reopened->World().Start->Source, (scratch / "start.txt").string());
    EXPECT_EQ(GridText(reopened->Player().World()), GridText(window.Player().World()));
    std::filesystem::remove(scratch / "start.txt");
    // The comparison covers the whole world, so the radius of 3 must go with the map and not
    // linger in a default grid.
    EXPECT_EQ(Reopened()->World(), WorldSettings{});
}

// Points a stored world at three paths that cannot serve as a map. Each must leave the default
// world, give its own reason once, and not hold up the opening of the window.
TEST_F(WindowMemoryTest, AKeptStartMapThatNoLongerReadsAsAFileIsDroppedAndTheWindowSaysWhy) {
    std::ofstream(scratch / "start.txt") << "1200000\n0000000\n0021000\n0000000\n0100000\n0000020\n0000000\n";
    // Where a map was, a named pipe that no one writes: opening it to read would wait for ever.
    ASSERT_EQ(::mkfifo((scratch / "pipe").c_str(), 0600), 0);
    WorldSettings world;
    std::string error;
    world.Start = ReadStartMap((scratch / "start.txt").string(), error);
    world.Radius = 3;
    window.SetWorld(world);
    struct Case {
        const char* what;
        std::string path;
        // Only the middle of the warning, which differs from case to case; the words around it are
        // added where it is compared.
        std::string reason;
    };
    const std::string gone = (scratch / "gone.txt").string(), pipe = (scratch / "pipe").string();
    const Case cases[] = {
        {"gone", gone, "cannot read '" + gone + "': No such file or directory"},
        {"a named pipe", pipe, "'" + pipe + "' is a named pipe, not a file; save the map to a file and name that"},
        {"a device", "/dev/null", "'/dev/null' is a device, not a file; save the map to a file and name that"},
    };
    for (const Case& c : cases) {
        {
            QSettings store(StorePath(), QSettings::IniFormat);
            RememberWindow(window, store);
            // The rest of the store is written from a valid world and only the path is replaced,
            // so nothing but the path can be the cause of the refusal.
            store.setValue("world/start", QString::fromStdString(c.path));
        }
        warnings.clear();
        // Must exist before the window is opened: if opening the pipe blocked, no later line of
        // the test would be reached.
        const testing::PipeWatchdog watchdog(scratch / "pipe");
        const auto reopened = Reopened();
        EXPECT_FALSE(watchdog.Fired()) << c.what << ": the window waited for the pipe's writer";
        EXPECT_EQ(reopened->World(), WorldSettings{}) << c.what;
        // Said over the window once it is open, not before.
        EXPECT_TRUE(warnings.empty()) << c.what;
        // Lets the waiting events run, which is when the warning arrives. The window has to be
        // alive until then.
        Settle();
        // Compares the whole list, so a second warning would fail the test as well as a wrong one.
        EXPECT_EQ(warnings, std::vector<std::string>{"The world kept from the last time is not taken up: " + c.reason +
                                                     ". Run > World... chooses another."})
            << c.what;
    }
}

TEST_F(WindowMemoryTest, TheSaveDialogsOpenWhereTheLastSaveWentUnlessThatFolderHasGone) {
    const std::filesystem::path saves = scratch / "saves";
    std::filesystem::create_directories(saves);
    chosenFile = QString::fromStdString((saves / "start.png").string());
    window.Actions().Find(ActionName::SavePicture)->trigger();
    // A warning would mean that the picture was not saved, and then there would be no last folder
    // to remember.
    ASSERT_TRUE(warnings.empty());
    {
        QSettings store(StorePath(), QSettings::IniFormat);
        RememberWindow(window, store);
    }
    const auto proposal = [](MainWindow& reopened) {
        QString proposed;
        // Notes the suggested name and returns an empty string, as a cancelled file dialog does,
        // so no picture is written by asking.
        reopened.ChooseFile = [&proposed](const QString&, const QString& suggestedName) {
            proposed = suggestedName;
            return QString();
        };
        reopened.Actions().Find(ActionName::SavePicture)->trigger();
        return proposed.toStdString();
    };
    // Only the folder is taken over: the picture was saved as start.png, yet the proposal carries
    // the program's usual name.
    EXPECT_EQ(proposal(*Reopened()), (saves / "vantiro.png").string());
    std::filesystem::remove_all(saves);
    // With the folder gone the proposal is the bare name, with no path in front of it.
    EXPECT_EQ(proposal(*Reopened()), "vantiro.png");
}

TEST_F(WindowMemoryTest, APlaceKeptOnALargerScreenIsFittedToThisOne) {
    // As a window 200 % large on a large screen keeps it, reopened on this one.
    QWidget elsewhere;
    // Reaches to x 5500 and y 4200, so that on a smaller screen moving the window is not enough
    // and it has to shrink too.
    elsewhere.setGeometry(2500, 1800, 3000, 2400);
    {
        QSettings store(StorePath(), QSettings::IniFormat);
        RememberWindow(window, store);
        // Overwrites just the main window's place in an otherwise valid store.
        store.setValue("windows/main/geometry", elsewhere.saveGeometry());
    }
    const auto reopened = Reopened();
    const QRect screen = reopened->screen()->availableGeometry();
    // The rectangle must lie on the screen as a whole, which checks position and size together.
    EXPECT_TRUE(screen.contains(reopened->geometry())) << reopened->geometry().x() << "," << reopened->geometry().y() << " "
                                                         << reopened->width() << "x" << reopened->height();
}

// Opens a window on one unusable store after another and expects it to look like one that had no
// store. The one exception keeps its search option.
TEST_F(WindowMemoryTest, ADamagedOrForeignStoreLeavesTheDefaults) {
    MainWindow fresh(clock);
    const std::string defaults = Chosen(fresh);
    struct Case {
        const char* what;
        std::string text;
    };
    // Several values lie just outside a limit: 4294967296 is 2^32, 2147483648 is 2^31, and shares
    // of 50/40 add up to 90. The binary text is given with its length because it begins with a
    // zero byte, at which a plain C string would end.
    const Case cases[] = {
        {"empty", ""},
        {"binary", std::string("\x00\xff\x89PNG\r\n\x1a\n[[[=\n", 14)},
        {"another version", "[General]\nversion=2\npace=Fast\nseed=5\n"},
        {"another program", "[General]\ncolour=blue\n[options]\nSize=12\n"},
        {"out of range", "[General]\nversion=1\npace=Warp\nseed=4294967296\n[world]\nrows=0\ncols=55\nagents=1\nradius=15\n"},
        {"not numbers", "[General]\nversion=1\nseed=-1\n[world]\nrows=abc\ncols=55\nagents=1e3\nradius=15\n"},
        {"unknown items", "[General]\nversion=1\n[options]\nN%20Groups=7\nSearchDist=Everywhere\n"},
        {"unknown zoom", "[General]\nversion=1\nzoom=300\n"},
        {"zoom as a factor", "[General]\nversion=1\nzoom=1.5\n"},
        {"zoom as the menu says it", "[General]\nversion=1\nzoom=150 %\n"},
        {"bad shares", "[General]\nversion=1\n[world]\nrows=55\ncols=55\nagents=0\nradius=15\nshares=50/40\n"},
        {"a world no search fits", "[General]\nversion=1\n[options]\nSearchDist=9\n[world]\nrows=11\ncols=11\nagents=50\nradius=3\n"},
        {"a start map that is a folder", "[General]\nversion=1\n[world]\nrows=5\ncols=5\nagents=0\nradius=2\nstart=/\n"},
        {"a movie out of range", "[General]\nversion=1\n[movie]\nfps=101\nevery=-1\nshows=film\n"},
        {"a movie of zero frames a second", "[General]\nversion=1\n[movie]\nfps=0\nevery=2147483648\nshows=true\n"},
    };
    for (const Case& c : cases) {
        WriteStore(c.text);
        const auto reopened = Reopened();
        std::string expected = defaults;
        // The search asked for stands where the world that came with it could not.
        if (std::string(c.what) == "a world no search fits") {
            // A search of 9 rings spans 9 + 1 + 9 = 19 cells and does not fit 11 rows, so the
            // world is refused while the search, item 2 on the form, stays. The shared window is
            // set to it just long enough to read the text, then put back for the cases that
            // follow.
            fresh.Form().searchChoice->SetItemIndex(2);
            expected = Chosen(fresh);
            fresh.Form().searchChoice->SetItemIndex(fresh.Form().searchChoice->DefaultItem());
        }
        EXPECT_EQ(Chosen(*reopened), expected) << c.what;
        EXPECT_EQ(MovieChosen(*reopened), MovieChosen(fresh)) << c.what;
        // Zoom and the movie options are checked on their own because the text from Chosen does
        // not contain them.
        EXPECT_EQ(reopened->Zooming().Chosen(), Zoom::Natural) << c.what;
    }
}

// Reads the clock's seed off the status bar, sets it as a fixed seed and expects the same map, so
// the number shown is enough to repeat the start.
TEST_F(WindowTest, TheSeedOfTheStartShownIsInTheStatusBarBeforeAnyRun) {
    window.SetSeed(std::nullopt);
    const std::string shown = window.Bar().SeedStatus->text().toStdString();
    // Searching backwards from position 0 can only match at the very beginning, so this tests for
    // a prefix.
    ASSERT_EQ(shown.rfind("Seed ", 0), 0u);
    ASSERT_NE(shown.find(" (clock)"), std::string::npos);
    // Skips the five characters of "Seed " and lets stoul stop at the next blank: "Seed 123
    // (clock)" gives 123.
    const auto seed = static_cast<uint32_t>(std::stoul(shown.substr(5)));
    // The map is that seed's start: a run seeded so begins from it.
    const std::string start = GridText(world());
    window.SetSeed(seed);
    EXPECT_EQ(GridText(world()), start);
    // Once the seed is fixed, the "(clock)" after it must be gone, which is why the whole text is
    // compared.
    EXPECT_EQ(window.Bar().SeedStatus->text().toStdString(), "Seed " + std::to_string(seed));
}

}  // namespace
}  // namespace vantiro
