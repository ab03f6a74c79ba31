// The program's window: runs played at a pace from the event loop, paused, stepped, stopped,
// seeded and saved; its menu and status bar. Time comes from a fake clock: nothing waits.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSlider>
#include <QStatusBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTest>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>
#include <sys/stat.h>

#include "tests/support/default_world.h"
#include "tests/support/command_line.h"
#include "tests/support/ui/fake_clock.h"
#include "tests/support/ui/window_fixture.h"
#include "ui/form.h"
#include "ui/group_colour.h"
#include "ui/impact_inspector.h"
#include "ui/main_window.h"
#include "ui/measures_window.h"
#include "ui/paint_box.h"
#include "tests/support/pipe_watchdog.h"
#include "ui/radio_group.h"
#include "cli/run_command.h"
#include "model/run_driver.h"
#include "model/run_log.h"
#include "ui/run_pace.h"
#include "tests/support/scratch_folder.h"
#include "ui/seed_dialog.h"
#include "model/setting_choices.h"
#include "ui/timeline_bar.h"

namespace vantiro {
namespace {

using namespace std::chrono_literals;
using testing::GridText;
using testing::Headless;
using testing::HeadlessRun;
using testing::MemoLines;
using testing::WindowTest;

// The tests drive the window through its menu actions, buttons and keys, move the fake clock on
// with Wait, and compare what the form, status bar, log and saved files then hold with a headless
// run of the same settings and seed. Equal settings and seed give equal logs and grids, so whole
// texts can be compared. Expected turn counts are rounds per second x 2,500 x time: the Normal
// pace, 4 rounds a second, plays 10 turns a millisecond. File choosers and the question about
// losing a run are answered through the fixture's chosenFile and discardAnswer, and discardAsked
// and warnings record what the window said. Tests of the focus first show, activate and settle the
// window.
TEST_F(WindowTest, TheFormSitsBetweenAMenuBarAndAStatusBar) {
    window.show();
    Settle();
    EXPECT_EQ(window.windowTitle(), "Vantiro 2021");
    EXPECT_TRUE(window.centralWidget()->isAncestorOf(&form()));
    EXPECT_EQ(form().size(), QSize(764, 698));
    EXPECT_EQ(form().mapTo(&window, QPoint(0, 0)), QPoint(0, window.menuBar()->height()));
    EXPECT_EQ(window.size(), QSize(764, 698 + window.menuBar()->height() + window.statusBar()->height()));
    QStringList menus;
    for (const QAction* menu : window.menuBar()->actions()) menus << menu->text().remove('&');
    EXPECT_EQ(menus, (QStringList{"File", "Run", "View", "Help"}));
    EXPECT_EQ(Status(), "Ready");
    EXPECT_EQ(window.Bar().PaceStatus->text(), "Pace: Normal");
    EXPECT_EQ(window.Bar().SeedStatus->text(), "Seed 7");
}

// With no pace or option touched, a run started by the button must give the same log and the same
// final grid as a headless run of the form's settings with seed 7, the seed the window opens with.
TEST_F(WindowTest, AStartPlaysTheRunAsTheRunnerDoes) {
    form().startButton->click();
    EXPECT_EQ(state(), RunPlayer::State::Playing);
    EXPECT_FALSE(form().startButton->isEnabled());
    PlayToTheEnd();
    const Headless expected = HeadlessRun(form().CurrentSettings(), 7);
    EXPECT_EQ(MemoLines(form()), expected.Log);
    EXPECT_EQ(GridText(world()), expected.Grid);
    // The headless log has four lines besides its one line per round, so a log of 34 lines means
    // 30 rounds. A line added to the log's frame has to be counted here too.
    const int rounds = static_cast<int>(expected.Log.size()) - 4;
    EXPECT_EQ(form().roundCounter->text().toInt(), rounds);
    EXPECT_EQ(form().turnCounter->text(), "2500");
    EXPECT_TRUE(form().startButton->isEnabled());
    EXPECT_EQ(Status(), "Finished after " + std::to_string(rounds) + " rounds: no moves");

    // The map shows the final grid; the chart the last page's columns.
    const QImage& map = form().mapBox->image();
    // A cell is 8 by 8 pixels and cells count from 1, so 8 * row - 4 falls in the middle of a
    // cell: row 1 covers x 0 to 7 and is sampled at 4. Rows run along x and columns along y. The
    // strides of 6 and 5 sample the grid instead of reading every cell.
    for (int32_t row = 1; row <= GridSize; row += 6) {
        for (int32_t col = 1; col <= GridSize; col += 5) {
            ASSERT_EQ(map.pixel(8 * row - 4, 8 * col - 4), GroupColour(world().CellGrid[row][col].Group).rgb());
        }
    }
    // A page of the chart holds 25 rounds, so the column is the round's place within its page.
    // Round 25 gives 25 and x = 206, while round 26 starts a new page with column 1 and x = 14.
    // The mask drops the alpha byte before the colours are compared.
    EXPECT_EQ(form().evolutionChart->image().pixel(8 * ((rounds - 1) % 25 + 1) + 6, 300) & 0xFFFFFF, 0x00FFFFu);

    // A second run follows the first in the log.
    form().startButton->click();
    PlayToTheEnd();
    // The seed is fixed, so the second run repeats the first line for line, and the log must hold
    // the same lines twice over, with nothing cleared in between.
    std::vector<std::string> twice = expected.Log;
    twice.insert(twice.end(), expected.Log.begin(), expected.Log.end());
    EXPECT_EQ(MemoLines(form()), twice);
}

TEST_F(WindowTest, ThePaceDecidesHowManyTurnsAreDone) {
    BusyRuns();
    struct Case {
        std::size_t item;  // of the Pace menu
        int64_t roundsPerSecond;
    };
    // The three cases are the menu's Slow, Normal and Fast. Full speed is left out, since no turn
    // count follows from the time there.
    for (const Case c : {Case{0, 1}, Case{1, 4}, Case{2, 20}}) {
        window.Actions().Find(ActionName::Pace, c.item)->trigger();
        window.Actions().Find(ActionName::Start)->trigger();
        // t seconds after the pace was set, floor(t x rounds a second x 2,500) turns.
        int64_t elapsed = 0;
        // The steps add up: after the last one 1,250,000,008 ns have gone by, which makes 3,125,
        // 12,500 and 62,500 turns for the three paces. The odd nanoseconds keep the sums off whole
        // turns, so a player that rounded up, or lost the remainder at each frame, would differ.
        // After 1 ns and 1 ms at 1 round a second, 2.5 turns are due and 2 are done.
        for (const std::chrono::nanoseconds step : std::initializer_list<std::chrono::nanoseconds>{1ns, 1ms, 16ms, 233ms, 1s + 7ns}) {
            Wait(step);
            elapsed += step.count();
            ASSERT_EQ(Turns(), elapsed * c.roundsPerSecond * AgentCount / 1'000'000'000) << c.roundsPerSecond;
        }
        // Stopping here lets the next case start a run of its own, whose turns count from 0 again,
        // as elapsed does.
        window.Actions().Find(ActionName::Stop)->trigger();
    }

    // A change of pace takes effect at once, mid-round too.
    window.Actions().Find(ActionName::Pace, 1)->trigger();
    window.Actions().Find(ActionName::Start)->trigger();
    Wait(100ms);
    EXPECT_EQ(Turns(), 1000);
    window.Actions().Find(ActionName::Pace, 2)->trigger();
    Wait(50ms);
    // 50 ms at 20 rounds a second add 2,500 turns to the 1,000 already played. Had the new rate
    // been applied to the whole 150 ms, 7,500 turns would be done.
    EXPECT_EQ(Turns(), 1000 + 2500);
    EXPECT_EQ(window.Bar().PaceStatus->text(), "Pace: Fast");
}

TEST_F(WindowTest, TheSpeedSliderAndTheMenusPacesFollowEachOther) {
    // The menu's paces are points on the slider, Full speed its right end.
    EXPECT_EQ(window.Bar().PaceSlider->value(), PositionOf(4));
    window.Actions().Find(ActionName::Pace, 3)->trigger();
    EXPECT_EQ(window.Bar().PaceSlider->value(), window.Bar().PaceSlider->maximum());
    window.Bar().PaceSlider->setValue(PositionOf(20));
    // The link works from the slider's side too: a position that matches a menu pace checks that
    // pace's item. The menu's 20 rounds a second must come back as exactly 20.0, not as a near
    // value off the scale.
    EXPECT_TRUE(window.Actions().Find(ActionName::Pace, 2)->isChecked());
    EXPECT_EQ(player().Rate(), 20.0);

    // Between them, a rate of its own, played as exactly as the menu's.
    window.Bar().PaceSlider->setValue(0);
    EXPECT_EQ(player().Rate(), 0.25);
    // The slider's left end is no menu pace, so none of the items may stay checked, not even the
    // one chosen last.
    for (std::size_t i = 0; i < PaceChoices.size(); ++i) EXPECT_FALSE(window.Actions().Find(ActionName::Pace, i)->isChecked());
    EXPECT_EQ(window.Bar().PaceStatus->text(), "Pace: 0.25 rounds/s");
    window.Actions().Find(ActionName::Start)->trigger();
    Wait(2s);
    // 2 s at a quarter of a round a second is half a round, 1,250 turns. The change that follows
    // comes in mid-round, and 10 ms at 100 rounds a second add just one round's worth of turns.
    EXPECT_EQ(Turns(), 1250);
    window.Bar().PaceSlider->setValue(SliderSteps);  // 100 rounds a second
    Wait(10ms);
    EXPECT_EQ(Turns(), 1250 + 2500);

    // The scale is logarithmic: equal steps, equal factors.
    struct Case {
        int position;
        double rate;
    };
    // Both directions are checked for each point. The middle of the scale is the geometric mean of
    // its ends: the square root of 0.25 x 100 is 5. Full speed has a position of its own outside
    // the scale, with the rate 0.0 standing for it.
    for (const Case c : {Case{0, 0.25}, Case{SliderSteps / 2, 5.0}, Case{SliderSteps, 100.0}, Case{FullSpeedPosition, 0.0}}) {
        EXPECT_NEAR(RateAt(c.position), c.rate, 1e-9) << c.position;
        EXPECT_EQ(PositionOf(c.rate), c.position) << c.rate;
    }
}

TEST_F(WindowTest, ARunThatCannotKeepItsPaceSaysWhatItReaches) {
    BusyRuns();
    window.Actions().Find(ActionName::Pace, 2)->trigger();  // 20 rounds a second
    window.Actions().Find(ActionName::Start)->trigger();
    // A machine on which 64 turns take 2 ms: 12.8 rounds a second at most.
    clock.AdvanceOnEveryReading(2ms);
    // Sixty frames are about a second of waiting, besides the 2 ms that each reading of the clock
    // adds, and give the player time in which to measure the rate it reaches.
    for (int frame = 0; frame < 60; ++frame) Wait(16ms);
    // The pace stays the pace; the run's status says what it reaches.
    EXPECT_EQ(window.Bar().PaceStatus->text(), "Pace: Fast");
    // regex_match needs the whole status to fit, so no text may stand before or after it, and the
    // rate has to be given with one decimal.
    EXPECT_TRUE(std::regex_match(Status(), std::regex(R"(Round \d+ of \d+, \d+\.\d rounds/s reached)"))) << Status();
    // Caught up, it says nothing more.
    clock.AdvanceOnEveryReading(0ns);
    // Readings cost no time any more and 1 round a second is easy to keep, so a single frame must
    // be enough for the remark to go.
    window.Actions().Find(ActionName::Pace, 0)->trigger();
    Wait(16ms);
    EXPECT_EQ(window.Bar().PaceStatus->text(), "Pace: Slow");
    EXPECT_EQ(Status().find("reached"), std::string::npos) << Status();
}

TEST_F(WindowTest, APauseFreezesBetweenTwoTurns) {
    BusyRuns();
    // The run needs more rounds than the pause comes after. The limit is part of the settings read
    // further down for the headless run, so it has to be set before Start.
    form().roundLimitChoice->SetItemIndex(0);  // 50 rounds
    window.Actions().Find(ActionName::Start)->trigger();
    Wait(300ms);  // 3,000 turns at Normal: round 2, turn 500
    window.Actions().Find(ActionName::Pause)->trigger();
    EXPECT_EQ(state(), RunPlayer::State::Paused);
    EXPECT_EQ(Status(), "Paused at round 2, turn 500");
    EXPECT_EQ(form().roundCounter->text(), "2");
    EXPECT_EQ(form().turnCounter->text(), "500");
    // One action serves both ways, so its text tells which it will do next, and triggering it
    // again below resumes the run.
    EXPECT_EQ(window.Actions().Find(ActionName::Pause)->text().remove('&'), "Resume");
    // The copy owns its pixels, so it stays as the box was at the pause whatever is painted there
    // later.
    const QImage map = form().mapBox->image().copy();
    const std::string grid = GridText(world());
    Wait(5s);
    Settle();
    EXPECT_EQ(Turns(), 3000);
    EXPECT_EQ(form().mapBox->image(), map);
    EXPECT_EQ(GridText(world()), grid);

    // Options changed meanwhile count from the next Start, not in this run.
    const RunSettings settings = form().CurrentSettings();
    form().groupCountChoice->SetItemIndex(2);
    form().decayChoice->SetItemIndex(3);
    window.Actions().Find(ActionName::Shape, 4)->trigger();

    // Resumed, the pace counts from then: the pause is not made up for.
    window.Actions().Find(ActionName::Pause)->trigger();
    Wait(10ms);
    // 10 ms at 10 turns a millisecond make 100 turns on top of 3,000. Were the 5 s of the pause
    // counted, 50,000 more would be due at once.
    EXPECT_EQ(Turns(), 3100);
    PlayToTheEnd();
    // Runs begun after BusyRuns are compared with headless runs of seed 5, not 7.
    const Headless expected = HeadlessRun(settings, 5);
    EXPECT_EQ(MemoLines(form()), expected.Log);
    EXPECT_EQ(GridText(world()), expected.Grid);
}

TEST_F(WindowTest, AStepPlaysExactlyOneRound) {
    BusyRuns();
    // With no run going, a step starts one that pauses after its first round.
    window.Actions().Find(ActionName::Step)->trigger();
    // A round takes 250 ms at this pace, so 10 s would be time for 40 rounds. That just one is
    // played shows that the step pauses the run, not the end of the waiting time.
    Wait(10s);
    EXPECT_EQ(state(), RunPlayer::State::Paused);
    EXPECT_EQ(Status(), "Paused at round 1, turn 2500");
    EXPECT_EQ(MemoLines(form()).size(), 1u);
    // Paused at a round's end, a step plays the whole next round.
    window.Actions().Find(ActionName::Step)->trigger();
    Wait(10s);
    EXPECT_EQ(Status(), "Paused at round 2, turn 2500");
    EXPECT_EQ(MemoLines(form()).size(), 2u);
    // Paused mid-round, to the end of that round, at the pace.
    window.Actions().Find(ActionName::Pause)->trigger();
    Wait(120ms);  // 1,200 turns of round 3
    window.Actions().Find(ActionName::Pause)->trigger();
    EXPECT_EQ(Status(), "Paused at round 3, turn 1200");
    window.Actions().Find(ActionName::Step)->trigger();
    Wait(100ms);
    // A step begun in mid-round keeps to the pace: 100 ms add 1,000 turns to the 1,200 played, and
    // the run goes on playing.
    EXPECT_EQ(Turns(), 2 * 2500 + 2200);
    EXPECT_EQ(state(), RunPlayer::State::Playing);
    // Only 300 turns of the round are left, while 1 s has time for 10,000. The step must end at
    // turn 2500 and not run into round 4.
    Wait(1s);
    EXPECT_EQ(Status(), "Paused at round 3, turn 2500");
    EXPECT_EQ(MemoLines(form()).size(), 3u);
}

TEST_F(WindowTest, AStopEndsTheRunAsTheRunnerWouldAtThatRound) {
    BusyRuns();
    window.Actions().Find(ActionName::Start)->trigger();
    // 550 ms make 5,500 turns: two whole rounds and 500 turns of the third.
    Wait(550ms);  // round 3, turn 500
    window.Actions().Find(ActionName::Stop)->trigger();
    EXPECT_EQ(state(), RunPlayer::State::Idle);
    RunSettings settings = form().CurrentSettings();
    // A stop in mid-round ends like a run whose round limit is the current round. The log and the
    // grid are therefore those of three rounds, closing lines included, though the stop came at
    // turn 500 of the third.
    settings.RoundLimit = 3;
    const Headless expected = HeadlessRun(settings, 5);
    EXPECT_EQ(MemoLines(form()), expected.Log);
    EXPECT_EQ(GridText(world()), expected.Grid);
    EXPECT_EQ(Status(), "Finished after 3 rounds: stopped");
    // Its command is that of its three rounds, and repeats it; the log's line before its
    // first says so too.
    EXPECT_NE(window.RunCommand().indexOf("--rounds 3 "), -1) << window.RunCommand().toStdString();
    EXPECT_EQ(form().runLog->document()->firstBlock().text(), "# " + window.RunCommand());

    // Paused at a round's end, it ends at once; one round is one round.
    form().runLog->clear();
    window.Actions().Find(ActionName::Step)->trigger();
    Wait(10s);
    window.Actions().Find(ActionName::Stop)->trigger();
    settings.RoundLimit = 1;
    EXPECT_EQ(MemoLines(form()), HeadlessRun(settings, 5).Log);
    EXPECT_EQ(Status(), "Finished after 1 round: stopped");
}

TEST_F(WindowTest, TheEnterThatBeganARunBeginsTheNextOne) {
    window.show();
    // Qt reports a focus widget only for the active window, so without this line focusWidget()
    // would give null below.
    QApplication::setActiveWindow(&window);
    Settle();
    form().startButton->setFocus();
    QTest::keyClick(form().startButton, Qt::Key_Return);
    EXPECT_EQ(state(), RunPlayer::State::Playing);
    // "Start" is disabled while a run goes and cannot keep the focus. It goes to the map, where
    // Enter does nothing, and not to a neighbour such as "End".
    EXPECT_EQ(QApplication::focusWidget(), form().mapBox);
    // A stray Enter during the run does nothing.
    QTest::keyClick(form().mapBox, Qt::Key_Return);
    EXPECT_TRUE(window.isVisible());
    PlayToTheEnd();
    // The end of the run has to give the focus back to "Start", or the Enter that follows would go
    // to the map and begin no run.
    EXPECT_EQ(QApplication::focusWidget(), form().startButton);
    QTest::keyClick(form().startButton, Qt::Key_Return);
    EXPECT_EQ(state(), RunPlayer::State::Playing);
    EXPECT_TRUE(window.isVisible());
}

TEST_F(WindowTest, TabAndEnterNeverEndARunPlayingOrPaused) {
    window.show();
    QApplication::setActiveWindow(&window);
    Settle();
    BusyRuns();
    window.Actions().Find(ActionName::Start)->trigger();
    // The first pass walks the keyboard order with the run playing, the second with the same run
    // paused. The clock is not moved on in between, so the run cannot finish by itself.
    for (const bool paused : {false, true}) {
        if (paused) window.Actions().Find(ActionName::Pause)->trigger();
        // Round the whole keyboard order, Enter at every stop.
        std::set<QWidget*> visited;
        for (int stop = 0; stop < 24; ++stop) {
            QWidget* focus = QApplication::focusWidget();
            ASSERT_NE(focus, nullptr);
            // The widget is noted before Enter is sent to it, so the set holds the stops of the
            // keyboard order even where Enter moves the focus on.
            visited.insert(focus);
            QTest::keyClick(focus, Qt::Key_Return);
            ASSERT_TRUE(window.isVisible()) << focus->objectName().toStdString() << (paused ? " paused" : " playing");
            // The focus is asked for again here, because Enter may just have moved it and Tab has
            // to go to the widget that has it now.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        // This makes sure that Tab really went round. With the focus stuck on one widget, the
        // check that "End" was never reached would pass without proving anything.
        EXPECT_GT(visited.size(), 5u);
        EXPECT_EQ(visited.count(form().endButton), 0u) << (paused ? "paused" : "playing");
        EXPECT_FALSE(form().endButton->isDefault());
    }
    EXPECT_EQ(discardAsked, 0);
    // Once the run is over, "End" is back in the order and takes Enter again; the run is not
    // saved, so it asks first.
    window.Actions().Find(ActionName::Stop)->trigger();
    // While a run goes, "End" is neither the default button nor a stop for Tab. Both have to come
    // back as soon as the run is over, also after a stop.
    EXPECT_TRUE(form().endButton->isDefault());
    form().startButton->setFocus();
    QTest::keyClick(form().startButton, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), form().endButton);
    // With false the question is answered by cancelling, so the first Enter on "End" asks and
    // leaves the window open. With true the next one asks again and closes it.
    discardAnswer = false;
    QTest::keyClick(form().endButton, Qt::Key_Return);
    EXPECT_EQ(discardAsked, 1);
    EXPECT_TRUE(window.isVisible());
    discardAnswer = true;
    QTest::keyClick(form().endButton, Qt::Key_Return);
    EXPECT_EQ(discardAsked, 2);
    EXPECT_FALSE(window.isVisible());
}

/// The places of the status bar's parts shown, left to right.
std::vector<QRect> StatusBarPlaces(const MainWindow& window) {
    std::vector<QRect> places;
    const QWidget* const parts[] = {window.Bar().RunStatus,  window.Bar().WorldStatus, window.Bar().Timeline,
                                    window.Bar().PaceSlider, window.Bar().PaceStatus,  window.Bar().SeedStatus};
    // A hidden part is left out, so the list gets shorter or longer when a part goes or comes.
    // Comparing two lists therefore notices that as well as a part that moved.
    for (const QWidget* part : parts) {
        if (part->isVisible()) places.push_back(part->geometry());
    }
    return places;
}

/// Whether `label` shows its text whole, within the status bar: the font's own measure of the
/// text fits the room the label has, and the bar shows all of the label.
::testing::AssertionResult ShowsWhole(const QLabel* label) {
    const int needs = label->fontMetrics().horizontalAdvance(label->text());
    // The part of the label inside its parent is what can be seen. A label pushed over the bar's
    // edge may have room for its text and still be cut off, so both are tested.
    const QRect shown = label->geometry() & label->parentWidget()->rect();
    if (needs <= label->contentsRect().width() && shown == label->geometry()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "'" << label->text().toStdString() << "' needs " << needs << " pixels, has "
                                         << label->contentsRect().width() << ", shown " << shown.width() << " of "
                                         << label->width();
}

TEST_F(WindowTest, NothingInTheStatusBarMovesWhileTheSpeedSliderIsDragged) {
    window.show();
    Settle();
    const int width = window.width();
    BusyRuns();
    window.Actions().Find(ActionName::Start)->trigger();
    // A machine too slow for the faster paces: the bar says what the run reaches there.
    clock.AdvanceOnEveryReading(2ms);
    Wait(16ms);
    Settle();
    const std::vector<QRect> places = StatusBarPlaces(window);
    QSlider& slider = *window.Bar().PaceSlider;
    // Held down, the slider behaves as under the mouse, and setSliderPosition then moves it as a
    // drag would.
    slider.setSliderDown(true);
    std::set<QString> paces;
    std::set<QString> statuses;
    // The drag goes from the right end to the left one position at a time, so each text the pace
    // can show is laid out once.
    for (int position = slider.maximum(); position >= slider.minimum(); --position) {
        slider.setSliderPosition(position);
        // 30 frames are about half a second at each position, time for the status to change to the
        // rate the run reaches, or back.
        for (int frame = 0; frame < 30; ++frame) Wait(16ms);
        Settle();
        paces.insert(window.Bar().PaceStatus->text());
        statuses.insert(window.Bar().RunStatus->text());
        // The places are those from before the drag, so a shift of one pixel at any position
        // fails, and the message names the pace shown there.
        ASSERT_EQ(StatusBarPlaces(window), places) << window.Bar().PaceStatus->text().toStdString();
        ASSERT_TRUE(ShowsWhole(window.Bar().PaceStatus));
    }
    slider.setSliderDown(false);
    EXPECT_EQ(window.width(), width);
    // Every rate of the slider named, some with what the run reaches.
    EXPECT_GT(paces.size(), static_cast<std::size_t>(slider.maximum()));
    EXPECT_TRUE(std::any_of(statuses.begin(), statuses.end(), [](const QString& status) { return status.endsWith(" reached"); }));
}

// An idle window does no work: the bar's layout, once settled, asks for no further layout.
TEST_F(WindowTest, AnIdleWindowsStatusBarSettles) {
    window.show();
    Settle();
    // The filter counts the requests and returns false, so the events still reach the status bar
    // and its layout works as usual.
    struct LayoutRequests : QObject {
        int Count = 0;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::LayoutRequest) ++Count;
            return false;
        }
    } requests;
    window.statusBar()->installEventFilter(&requests);
    // A layout that asks for another one while it is being done would post its request for the
    // next pass. Several passes let such a loop show up in the count.
    for (int pass = 0; pass < 20; ++pass) QCoreApplication::processEvents();
    EXPECT_EQ(requests.Count, 0);
    window.statusBar()->removeEventFilter(&requests);
}

TEST_F(WindowTest, ANarrowWindowShowsThePaceAndTheSeedWhole) {
    window.show();
    Settle();
    BusyRuns();
    // The largest seed has ten digits, as many as a seed can have.
    window.SetSeed(4294967295u);
    window.Actions().Find(ActionName::Start)->trigger();
    clock.AdvanceOnEveryReading(2ms);
    // Two steps below the right end the slider asks for a rate near its highest, far above what
    // the slowed clock allows. The status then has its long form, with the rate reached, while the
    // window is made narrow.
    window.Bar().PaceSlider->setValue(window.Bar().PaceSlider->maximum() - 2);
    for (int frame = 0; frame < 60; ++frame) Wait(16ms);
    ASSERT_TRUE(window.Bar().RunStatus->text().endsWith(" reached")) << Status();
    // As narrow as it lets itself be made.
    window.resize(200, window.height());
    Settle();
    EXPECT_TRUE(ShowsWhole(window.Bar().PaceStatus));
    EXPECT_TRUE(ShowsWhole(window.Bar().SeedStatus));
    // Any seed from the clock fits, whatever its digits.
    for (char digit = '0'; digit <= '9'; ++digit) {
        const QString seed = QStringLiteral("Seed %1 (clock)").arg(QString(10, QLatin1Char(digit)));
        EXPECT_LE(window.Bar().SeedStatus->fontMetrics().horizontalAdvance(seed), window.Bar().SeedStatus->contentsRect().width())
            << seed.toStdString();
    }
    // Nothing overlaps.
    const std::vector<QRect> places = StatusBarPlaces(window);
    // QRect::right() is the last pixel inside the part, so neighbours that touch still pass: a
    // part from 0 to 9 has right 9, and the next may begin at 10.
    for (std::size_t i = 1; i < places.size(); ++i) EXPECT_LT(places[i - 1].right(), places[i].left()) << i;
}

TEST_F(WindowTest, TheWorldsCaptionMovesNothingAndShowsWholeBesideAPausedRunAtTheNaturalWidth) {
    window.SetSeed(7);
    window.show();
    Settle();
    const int natural = window.width();
    // Everything right of the run's status but the world.
    const auto fixedParts = [this] {
        return std::vector<QRect>{window.Bar().Timeline->geometry(), window.Bar().PaceSlider->geometry(), window.Bar().PaceStatus->geometry(),
                                  window.Bar().SeedStatus->geometry()};
    };
    const std::vector<QRect> without = fixedParts();
    WorldSettings described;
    described.Rows = 110;
    described.Cols = 80;
    described.Radius = 7;
    // The groups count from 1, so the first share belongs to no group. 60 and 40 go to groups 1
    // and 2, and the caption leaves out the groups without a share.
    described.Shares = {0, 60, 40, 0, 0};
    window.SetWorld(described);
    Settle();
    // The caption must find its room inside the bar. A longer minimum width of the bar would widen
    // the window.
    EXPECT_EQ(window.width(), natural);
    EXPECT_EQ(fixedParts(), without);
    EXPECT_EQ(window.Bar().WorldStatus->text().toStdString(), "110 x 80, 60/40, r 7");
    EXPECT_TRUE(window.Bar().WorldStatus->toolTip().startsWith("World: 110 x 80, shares 60/40, radius 7\n"))
        << window.Bar().WorldStatus->toolTip().toStdString();
    EXPECT_TRUE(ShowsWhole(window.Bar().WorldStatus));
    EXPECT_FALSE(window.Bar().WorldStatus->Elided());
    // A timeline where a round can be picked.
    EXPECT_GE(window.Bar().Timeline->width(), 64);

    window.Actions().Find(ActionName::Start)->trigger();
    Wait(300ms);
    window.Actions().Find(ActionName::Pause)->trigger();
    Settle();
    // Only the beginning is compared, because the round and turn reached after 300 ms depend on
    // how many agents this world has.
    ASSERT_EQ(Status().rfind("Paused at round ", 0), 0u) << Status();
    EXPECT_TRUE(ShowsWhole(window.Bar().RunStatus));
    EXPECT_FALSE(window.Bar().RunStatus->Elided());
    EXPECT_TRUE(ShowsWhole(window.Bar().WorldStatus));
    EXPECT_FALSE(window.Bar().WorldStatus->Elided());
    EXPECT_EQ(fixedParts(), without);
    // The run's status has the same room whatever it says: room for round 13, turn 6866 too,
    // and for the longest ending of the window's runs.
    EXPECT_LE(window.Bar().RunStatus->fontMetrics().horizontalAdvance(QStringLiteral("Finished after 100 rounds: round limit")),
              window.Bar().RunStatus->contentsRect().width());
    EXPECT_LE(window.Bar().RunStatus->fontMetrics().horizontalAdvance(QStringLiteral("Paused at round 13, turn 6866")),
              window.Bar().RunStatus->contentsRect().width());
    EXPECT_EQ(window.width(), natural);

    // The default world again: the caption goes, and nothing else moves.
    window.Actions().Find(ActionName::Stop)->trigger();
    window.Actions().Find(ActionName::ResetOptions)->trigger();
    Settle();
    // isHidden() tells that the caption itself was hidden. A caption left in place with an empty
    // text would not pass.
    EXPECT_TRUE(window.Bar().WorldStatus->isHidden());
    EXPECT_EQ(fixedParts(), without);
    EXPECT_EQ(window.width(), natural);
}

/// Run on its own on a screen of 1920 x 1200, which has the room to widen (see tests/CMakeLists.txt).
TEST_F(WindowTest, LargeScreenTheWindowKeepsItsWidthAndALongWorldCaptionEndsInAnEllipsis) {
    // The widths below depend on the screen, so on any other size the test is skipped and does not
    // fail.
    if (window.screen()->availableGeometry().size() != QSize(1920, 1200)) GTEST_SKIP() << "another screen";
    // Without a seed of its own the window takes one from the clock, and the status then also
    // carries "(clock)", which leaves less room for the caption.
    window.SetSeed(std::nullopt);
    window.show();
    Settle();
    const int natural = window.width();
    WorldSettings described;
    described.Rows = 110;
    described.Cols = 80;
    // A number of agents given explicitly is added to the caption, which makes it longer than that
    // of the same world without one.
    described.Agents = 6000;
    described.Radius = 7;
    described.Shares = {0, 60, 40, 0, 0};
    window.SetWorld(described);
    Settle();
    EXPECT_EQ(window.width(), natural);
    const QString caption = window.Bar().WorldStatus->text();
    ASSERT_EQ(caption.toStdString(), "110 x 80, 6000 agents, 60/40, r 7");
    EXPECT_TRUE(window.Bar().WorldStatus->toolTip().startsWith("World: 110 x 80, 6000 agents, shares 60/40, radius 7\n"))
        << window.Bar().WorldStatus->toolTip().toStdString();
    // Cut short where it has less room than its caption, whole where it has the room.
    EXPECT_EQ(window.Bar().WorldStatus->Elided(),
              window.Bar().WorldStatus->fontMetrics().horizontalAdvance(caption) > window.Bar().WorldStatus->contentsRect().width());
    EXPECT_GT(window.Bar().WorldStatus->width(), 0);
    EXPECT_TRUE(ShowsWhole(window.Bar().PaceStatus));
    EXPECT_TRUE(ShowsWhole(window.Bar().SeedStatus));
    // Wide enough, it shows the whole caption.
    window.resize(window.screen()->availableGeometry().width() - 20, window.height());
    Settle();
    EXPECT_FALSE(window.Bar().WorldStatus->Elided());
    window.resize(natural, window.height());
    window.Actions().Find(ActionName::ResetOptions)->trigger();
    Settle();
    EXPECT_EQ(window.width(), natural);
    EXPECT_TRUE(window.Bar().WorldStatus->isHidden());
}

TEST_F(WindowTest, TheItemsOfEachMenuHaveKeyLettersOfTheirOwn) {
    // findChildren goes down through the submenus too, so the Pace and Shape menus are checked
    // like the four of the bar. Each menu has a map of its own: two menus may use the same letter,
    // two items of one menu may not.
    for (const QMenu* menu : window.menuBar()->findChildren<QMenu*>()) {
        std::map<QKeySequence, QString> taken;
        for (const QAction* item : menu->actions()) {
            const QKeySequence letter = QKeySequence::mnemonic(item->text());
            // An item without a marked letter gives an empty sequence. Kept in the map, two such
            // items would count as a clash.
            if (letter.isEmpty()) continue;
            // emplace leaves an existing entry as it is, so on a clash `mine` is the item that
            // took the letter first, and the message can name both.
            const auto [mine, fresh] = taken.emplace(letter, item->text());
            EXPECT_TRUE(fresh) << menu->title().toStdString() << ": " << item->text().toStdString() << " and "
                               << mine->second.toStdString();
        }
    }
}

TEST_F(WindowTest, HeldKeysStartNoRun) {
    window.show();
    QApplication::setActiveWindow(&window);
    Settle();
    form().startButton->setFocus();
    QTest::keyClick(form().startButton, Qt::Key_Return);
    PlayToTheEnd();
    ASSERT_EQ(QApplication::focusWidget(), form().startButton);
    // The log after one finished run is the measure: a run begun by a repeat would add lines to
    // it, even if it were over before the state is read.
    const auto lines = MemoLines(form());
    // The repeats of Enter on "Start", of F5 and of Ctrl+R, as a held key sends them.
    struct Held {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char* text;
    };
    for (const Held held : {Held{Qt::Key_Return, Qt::NoModifier, "\r"}, Held{Qt::Key_Enter, Qt::KeypadModifier, "\r"},
                            Held{Qt::Key_F5, Qt::NoModifier, ""}, Held{Qt::Key_R, Qt::ControlModifier, ""}}) {
        for (int repeat = 0; repeat < 3; ++repeat) {
            // The last argument marks the press as an automatic repeat, as the toolkit does for a
            // held key. No release is sent between the three.
            QTest::simulateEvent(form().startButton, true, held.key, held.modifiers, QString::fromLatin1(held.text), true);
            ASSERT_EQ(state(), RunPlayer::State::Idle) << QKeySequence(held.key).toString().toStdString();
        }
    }
    EXPECT_EQ(MemoLines(form()), lines);

    // A held Ctrl+R still steps a run it began on, round by round.
    QTest::keyClick(form().startButton, Qt::Key_R, Qt::ControlModifier);
    Wait(10s);
    ASSERT_EQ(state(), RunPlayer::State::Paused);
    // The repeat goes to the widget that has the focus, since "Start" gave it up when the run
    // began.
    QTest::simulateEvent(QApplication::focusWidget(), true, Qt::Key_R, Qt::ControlModifier, QString(), true);
    Wait(10s);
    EXPECT_EQ(player().Run()->Round(), 2);
    EXPECT_EQ(state(), RunPlayer::State::Paused);
}

TEST_F(WindowTest, AKeyHeldSinceARunEndedStartsNoneThoughItsRepeatsComeAsPresses) {
    // Some X servers send a held key's repeats as presses the toolkit does not mark as repeats.
    window.show();
    QApplication::setActiveWindow(&window);
    Settle();
    form().startButton->setFocus();
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_F5}) {
        const std::string name = QKeySequence(key).toString().toStdString();
        // keyPress sends no release, so the key counts as held from here until the keyRelease at
        // the end of the loop.
        QTest::keyPress(form().startButton, key);
        ASSERT_NE(state(), RunPlayer::State::Idle) << name;
        PlayToTheEnd();
        const auto lines = MemoLines(form());
        // This press is not marked as a repeat, and only the missing release tells that the key is
        // still held. It must begin no run and add no line to the log.
        QTest::keyPress(form().startButton, key);
        EXPECT_EQ(state(), RunPlayer::State::Idle) << name;
        EXPECT_EQ(MemoLines(form()), lines) << name;
        // The release ends the hold, without which the next key's turn would begin with this one
        // still down.
        QTest::keyRelease(form().startButton, key);
    }
    // Let go and pressed again, the key asks for a run; a click always does.
    QTest::keyPress(form().startButton, Qt::Key_F5);
    PlayToTheEnd();
    // F5 is still held at this point. A held key must not keep the mouse from beginning a run.
    QTest::mouseClick(form().startButton, Qt::LeftButton);
    EXPECT_NE(state(), RunPlayer::State::Idle);
}

TEST_F(WindowTest, EndDuringARunAsksAndQuitEndsTheRunWithNoFurtherLine) {
    window.show();
    Settle();
    BusyRuns();
    window.Actions().Find(ActionName::Start)->trigger();
    // 350 ms make 3,500 turns, so the question comes in mid-round, at turn 1000 of round 2.
    Wait(350ms);
    // Cancel: the run plays on.
    discardAnswer = false;
    form().endButton->click();
    EXPECT_EQ(discardAsked, 1);
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(state(), RunPlayer::State::Playing);
    Wait(350ms);
    // The lines are read after the cancelled question and another 350 ms, so they include what the
    // run logged while it played on.
    const auto lines = MemoLines(form());
    discardAnswer = true;
    form().endButton->click();
    EXPECT_EQ(discardAsked, 2);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(state(), RunPlayer::State::Idle);
    // 10 s would be time for many rounds. The log stays as it was: unlike a stop, which completes
    // the log, closing adds no closing lines either.
    Wait(10s);
    Settle();
    EXPECT_EQ(MemoLines(form()), lines);
}

/// What the window holds when it is asked to close.
enum class Held {
    NoRunYet,
    Playing,
    Paused,
    FinishedUnsaved,
    FinishedAndSaved,
    SavedAndANewStartShown,
    SavedWhilePausedThenStopped,
    SavedThenANewRun,
    SavedThenResumedFromAnEarlierRound,
};

// One state in which the window is closed, with what is expected of it. The two flags are
// independent: a finished run that was not saved is lost though none is going.
struct HeldRun {
    Held held;
    const char* name;
    /// Closing would lose a run.
    bool lost;
    /// A run is going, playing or paused.
    bool going;
};

// GoogleTest finds PrintTo by the type of its argument and uses it to show the parameter in
// messages. Without it the struct would be printed as raw bytes.
void PrintTo(const HeldRun& held, std::ostream* out) { *out << held.name; }

/// How the window is asked to close.
enum class CloseBy { End, CloseBox, QuitItem, EnterOnAnOption };

void PrintTo(CloseBy way, std::ostream* out) { *out << static_cast<int>(way); }

// Each test gets a pair: what the window holds, and how it is asked to close. Combining the two
// tries each way of closing in each state.
class CloseTest : public testing::WindowTest, public ::testing::WithParamInterface<std::tuple<HeldRun, CloseBy>> {
protected:
    // Brings the window into the given state by the same actions a user has. The states with a
    // save write to chosenFile, which has to be set before the call.
    void BringAbout(Held held) {
        const auto played = [this] {
            window.Actions().Find(ActionName::Start)->trigger();
            PlayToTheEnd();
        };
        switch (held) {
            case Held::NoRunYet: break;
            case Held::Playing:
                BusyRuns();
                window.Actions().Find(ActionName::Start)->trigger();
                Wait(350ms);
                break;
            case Held::Paused:
                window.Actions().Find(ActionName::Start)->trigger();
                Wait(350ms);
                window.Actions().Find(ActionName::Pause)->trigger();
                break;
            case Held::FinishedUnsaved: played(); break;
            case Held::FinishedAndSaved:
                played();
                window.Actions().Find(ActionName::SaveLog)->trigger();
                break;
            case Held::SavedAndANewStartShown:
                played();
                window.Actions().Find(ActionName::SaveLog)->trigger();
                window.Actions().Find(ActionName::NewStart)->trigger();
                break;
            // The save holds the log as it was at the pause. The stop then adds the closing lines,
            // so the finished run is no longer what was saved and counts as lost.
            case Held::SavedWhilePausedThenStopped:
                window.Actions().Find(ActionName::Start)->trigger();
                Wait(350ms);
                window.Actions().Find(ActionName::Pause)->trigger();
                window.Actions().Find(ActionName::SaveLog)->trigger();
                window.Actions().Find(ActionName::Stop)->trigger();
                break;
            // Having saved once is not enough. The second run's lines are not in the file, so
            // closing has to ask.
            case Held::SavedThenANewRun:
                played();
                window.Actions().Find(ActionName::SaveLog)->trigger();
                played();
                break;
            case Held::SavedThenResumedFromAnEarlierRound:
                played();
                window.Actions().Find(ActionName::SaveLog)->trigger();
                // Going back to round 2 makes Start resume from there. The rounds played after
                // that are a new ending, which the saved log does not have.
                window.Navigation().GoToRound(2);
                window.Actions().Find(ActionName::Start)->trigger();  // Resume from here
                PlayToTheEnd();
                break;
        }
    }
};

// A run that would be lost has to be asked about with each way of closing, and nothing may be
// asked otherwise. Where a question is due, it is first cancelled and then agreed to, so both
// answers are tried.
TEST_P(CloseTest, ClosingAsksBeforeARunIsLostAndOnlyThen) {
    const auto& [held, way] = GetParam();
    window.show();
    QApplication::setActiveWindow(&window);
    Settle();
    testing::ScratchFolder folder;
    // The folder is removed with the test. The name is set before BringAbout, as some of its
    // states save the log.
    chosenFile = QString::fromStdString((folder / "log.txt").string());
    BringAbout(held.held);
    // A save that failed would leave a warning, and the state would then not be the saved one the
    // case is about.
    ASSERT_TRUE(warnings.empty()) << warnings.front();
    const RunPlayer::State before = state();
    const auto lines = MemoLines(form());
    const auto close = [&] {
        switch (way) {
            case CloseBy::End: form().endButton->click(); break;
            case CloseBy::CloseBox: window.close(); break;
            case CloseBy::QuitItem: window.Actions().Find(ActionName::Quit)->trigger(); break;
            case CloseBy::EnterOnAnOption: {
                // The option already chosen gets the key, so focusing it changes no setting.
                // Pressing Enter there works through the default button, which is "End" as long as
                // no run is going.
                QRadioButton* option = form().roundLimitChoice->Item(form().roundLimitChoice->ItemIndex());
                option->setFocus(Qt::TabFocusReason);
                QTest::keyClick(option, Qt::Key_Return);
                break;
            }
        }
    };
    // Enter on an option presses "End" only with no run going.
    if (way == CloseBy::EnterOnAnOption && held.going) {
        // With a run playing or paused there is no default button, so Enter is without effect:
        // nothing is asked and the window stays. The cases of the other three ways go on below.
        close();
        EXPECT_EQ(discardAsked, 0);
        EXPECT_TRUE(window.isVisible());
        return;
    }
    if (held.lost) {
        // Cancel: nothing changes.
        discardAnswer = false;
        close();
        EXPECT_EQ(discardAsked, 1);
        EXPECT_TRUE(window.isVisible());
        EXPECT_EQ(state(), before);
        EXPECT_EQ(MemoLines(form()), lines);
        discardAnswer = true;
    }
    close();
    // A run to be lost was asked about twice, once cancelled and once agreed to. Otherwise the
    // window closes without a question.
    EXPECT_EQ(discardAsked, held.lost ? 2 : 0);
    EXPECT_FALSE(window.isVisible());
}

// The two flags of a row are `lost` and `going`, in this order. Saving helps only as long as
// nothing is played or logged afterwards, which is why the last three rows are lost in spite of
// their save.
const HeldRun HeldRuns[] = {
    {Held::NoRunYet, "NoRunYet", false, false},
    {Held::Playing, "Playing", true, true},
    {Held::Paused, "Paused", true, true},
    {Held::FinishedUnsaved, "FinishedUnsaved", true, false},
    {Held::FinishedAndSaved, "FinishedAndSaved", false, false},
    {Held::SavedAndANewStartShown, "SavedAndANewStartShown", false, false},
    {Held::SavedWhilePausedThenStopped, "SavedWhilePausedThenStopped", true, false},
    {Held::SavedThenANewRun, "SavedThenANewRun", true, false},
    {Held::SavedThenResumedFromAnEarlierRound, "SavedThenResumedFromAnEarlierRound", true, false},
};

std::string CloseCaseName(const ::testing::TestParamInfo<CloseTest::ParamType>& test) {
    // The names are picked by the enumerator's number, so they must stay in the order of CloseBy,
    // with one for each. GoogleTest takes only letters, digits and underscores here, and the names
    // must be unique.
    static const char* const ways[] = {"End", "CloseBox", "QuitItem", "EnterOnAnOption"};
    return std::string(std::get<0>(test.param).name) + "_" + ways[static_cast<int>(std::get<1>(test.param))];
}

// Nine states and four ways make 36 tests, with names such as Paused_CloseBox.
INSTANTIATE_TEST_SUITE_P(Window, CloseTest,
                         ::testing::Combine(::testing::ValuesIn(HeldRuns),
                                            ::testing::Values(CloseBy::End, CloseBy::CloseBox, CloseBy::QuitItem,
                                                              CloseBy::EnterOnAnOption)),
                         CloseCaseName);

TEST_F(WindowTest, AnExposeDuringARunOrAPauseKeepsTheRunsPicture) {
    window.show();
    Settle();
    BusyRuns();
    window.Actions().Find(ActionName::Start)->trigger();
    Wait(150ms);
    for (const bool paused : {false, true}) {
        if (paused) window.Actions().Find(ActionName::Pause)->trigger();
        const std::string grid = GridText(world());
        const QImage map = form().mapBox->image().copy();
        // Hiding and showing the window makes it paint itself again. The clock stands still
        // meanwhile, so any change to the grid or the map would come from the repainting and not
        // from the run.
        window.hide();
        Settle();
        window.show();
        Settle();
        EXPECT_EQ(GridText(world()), grid) << (paused ? "paused" : "running");
        EXPECT_EQ(form().mapBox->image(), map) << (paused ? "paused" : "running");
    }
}

/// What the form shows of a run: the map, the chart, the counters and the log.
struct Shown {
    QImage map, chart;
    QString round, turn, log;
    bool operator==(const Shown&) const = default;
};

// The images are copied, so what is kept does not change when the boxes are painted again.
Shown ShownBy(const MainForm& form) {
    return {form.mapBox->image().copy(), form.evolutionChart->image().copy(), form.roundCounter->text(), form.turnCounter->text(),
            form.runLog->toPlainText()};
}

TEST_F(WindowTest, AFinishedRunStaysShownUntilANewStartIsAskedFor) {
    window.show();
    Settle();
    window.Actions().Find(ActionName::Start)->trigger();
    PlayToTheEnd();
    Settle();
    const Shown end = ShownBy(form());
    const std::string grid = GridText(world());
    // Hidden, minimised and shown again: the run's result is what the user was looking at.
    window.hide();
    Settle();
    window.show();
    Settle();
    window.showMinimized();
    Settle();
    window.showNormal();
    Settle();
    EXPECT_TRUE(ShownBy(form()) == end);
    EXPECT_EQ(GridText(world()), grid);
    EXPECT_EQ(Status().rfind("Finished after ", 0), 0u) << Status();

    // Each of these draws a new start configuration with an empty chart, and the options count
    // from then on; the log and the counters keep what they hold.
    struct Change {
        const char* what;
        std::function<void()> make;
    };
    const Change changes[] = {
        {"N Groups", [this] { form().groupCountChoice->SetItemIndex(2); }},
        {"Minority Discr", [this] { form().discriminationChoice->SetItemIndex(1); }},
        {"seed", [this] { window.SetSeed(8); }},
        {"Run > New start", [this] { window.Actions().Find(ActionName::NewStart)->trigger(); }},
        {"the world", [this] {
             WorldSettings other;
             other.Rows = 60;
             window.SetWorld(other);
         }},
    };
    // The changes add up, as none is taken back: the four groups of the first one hold through all
    // that follow. Each is made on a freshly finished run, so there is a result for it to replace.
    for (const Change& change : changes) {
        window.Actions().Find(ActionName::Start)->trigger();
        PlayToTheEnd();
        const std::string ended = GridText(world());
        const QImage chart = form().evolutionChart->image().copy();
        change.make();
        EXPECT_NE(GridText(world()), ended) << change.what;
        EXPECT_EQ(world().GroupCount, 4) << change.what;  // the groups chosen first
        EXPECT_NE(form().evolutionChart->image(), chart) << change.what;
        EXPECT_EQ(Status(), "Ready") << change.what;
        EXPECT_FALSE(form().runLog->toPlainText().isEmpty()) << change.what;
        // Seeded, the start shown is the one the next run begins from.
        const std::string start = GridText(world());
        window.Actions().Find(ActionName::Step)->trigger();
        // The step has begun a run, but the clock has not moved, so no turn is played yet. The
        // grid is therefore still the start of the new run, and it has to be the one shown before.
        EXPECT_EQ(GridText(world()), start) << change.what;
        window.Actions().Find(ActionName::Stop)->trigger();
    }
}

TEST_F(WindowTest, SavePictureWritesTheFormAsShown) {
    testing::ScratchFolder scratch;
    window.show();
    Settle();
    window.Actions().Find(ActionName::Start)->trigger();
    PlayToTheEnd();
    Settle();
    chosenFile = QString::fromStdString((scratch / "form.png").string());
    // An enlarged window adds space round the form, which the picture leaves out.
    window.resize(window.width() + 300, window.height() + 200);
    Settle();
    window.Actions().Find(ActionName::SavePicture)->trigger();
    EXPECT_TRUE(warnings.empty());
    const QImage saved(chosenFile);
    // The picture has the form's own size, though the window is 300 pixels wider and 200 higher by
    // now.
    ASSERT_EQ(saved.size(), QSize(764, 698));
    const QPoint map = form().mapBox->pos();
    for (int32_t row = 1; row <= GridSize; row += 3) {
        for (int32_t col = 1; col <= GridSize; col += 4) {
            // The middle of each sampled cell is looked up at the map's place within the form. The
            // alpha byte is masked on both sides, so only the colours have to agree.
            ASSERT_EQ(saved.pixel(map.x() + 8 * row - 4, map.y() + 8 * col - 4) & 0xFFFFFF,
                      GroupColour(world().CellGrid[row][col].Group).rgb() & 0xFFFFFF)
                << row << "," << col;
        }
    }
}

TEST_F(WindowTest, SavesProposeTheRunsNameAndPicturesSayWhatTheyShow) {
    testing::ScratchFolder scratch;
    std::vector<std::string> proposed;
    const QString typed = QString::fromStdString((scratch / "typed").string());
    // Stands for the file dialog: it notes the name proposed and answers typed1, typed2 and so on,
    // without an extension. The digit is the number of the save, which is how the files are told
    // apart below.
    window.ChooseFile = [&](const QString&, const QString& suggestedName) {
        proposed.push_back(suggestedName.toStdString());
        return typed + QString::number(proposed.size());
    };
    window.Actions().Find(ActionName::SavePicture)->trigger();
    // With no run yet there is nothing to name the file after, and no earlier save whose folder
    // could be proposed.
    EXPECT_EQ(proposed.back(), "vantiro.png");
    EXPECT_EQ(QImage(typed + "1.png").text("Description"), "The start configuration of seed 7");

    form().groupCountChoice->SetItemIndex(1);  // three groups
    window.Actions().Find(ActionName::Start)->trigger();
    PlayToTheEnd();
    const int rounds = player().Run()->Outcome().RoundsPlayed;
    // The name is made from the run: its seed, the three groups chosen above and the rounds it
    // played, so it can only be put together after the run is over.
    const std::string stem = "vantiro-seed7-g3-s3-r" + std::to_string(rounds);
    window.Actions().Find(ActionName::SavePicture)->trigger();
    window.Actions().Find(ActionName::SaveLog)->trigger();
    window.Actions().Find(ActionName::SaveMeasures)->trigger();
    window.Measures().SavePictureButton->click();
    window.Actions().Find(ActionName::SaveMapPicture)->trigger();
    window.Inspector().SavePictureButton->click();
    EXPECT_TRUE(warnings.empty()) << ::testing::PrintToString(warnings);
    // In the folder of the save before each.
    const std::string in = scratch.Path().string() + "/";
    // The proposals stand in the order of the saves above. A save added or moved there changes
    // this list and the digits of the file names that follow.
    EXPECT_EQ(proposed, (std::vector<std::string>{"vantiro.png", in + stem + ".png", in + stem + "-log.txt",
                                                  in + stem + "-measures.csv", in + stem + "-measures.png",
                                                  in + stem + "-map.png", in + stem + "-impact.png"}));
    // Names typed without an extension get their type's.
    for (const char* saved : {"2.png", "3.txt", "4.csv", "5.png", "6.png", "7.png"}) {
        EXPECT_TRUE(std::filesystem::exists(scratch / (std::string("typed") + saved))) << saved;
    }
    // The pictures were made after the end of the run, so each describes itself by the run's
    // command and its last round and turn.
    const QString description = window.RunCommand() + QStringLiteral(" (round %1, turn 2500)").arg(rounds);
    for (const char* picture : {"2.png", "5.png", "6.png", "7.png"}) {
        const QImage image(typed + picture);
        ASSERT_FALSE(image.isNull()) << picture;
        EXPECT_EQ(image.text("Software"), "Vantiro " VANTIRO_VERSION) << picture;
        EXPECT_EQ(image.text("Description"), description) << picture;
    }
    // The map alone, one pixel per pixel of its box.
    EXPECT_EQ(QImage(typed + "6.png").convertToFormat(QImage::Format_RGB32),
              form().mapBox->image().convertToFormat(QImage::Format_RGB32));
    // A name typed with an extension keeps it.
    window.ChooseFile = [&](const QString&, const QString&) { return typed + ".picture"; };
    window.Actions().Find(ActionName::SavePicture)->trigger();
    EXPECT_TRUE(std::filesystem::exists(scratch / "typed.picture"));
}

TEST_F(WindowTest, SaveDialogsOpenInTheFolderOfTheLastSaveWhicheverItWas) {
    testing::ScratchFolder scratch;
    const std::filesystem::path first = scratch / "first", second = scratch / "second";
    std::filesystem::create_directories(first);
    std::filesystem::create_directories(second);
    std::vector<std::string> proposed;
    std::filesystem::path answer;
    // Notes the proposal and then gives whatever `answer` holds at the time of the call, which the
    // steps below change between saves. A cleared answer is a cancelled dialog.
    window.ChooseFile = [&](const QString&, const QString& suggestedName) {
        proposed.push_back(suggestedName.toStdString());
        return QString::fromStdString(answer.string());
    };
    window.Actions().Find(ActionName::Start)->trigger();
    PlayToTheEnd();
    // The bare name without a folder, to be compared as it is or put behind the folder expected.
    const auto named = [this](const char* ending) { return window.SuggestedName(ending).toStdString(); };
    // The first in the folder the program was started in, as before.
    answer = first / "log.txt";
    window.Actions().Find(ActionName::SaveLog)->trigger();
    EXPECT_EQ(proposed.back(), named("-log.txt"));
    // Every other save then where that one went, under its own name; a cancel moves nothing.
    answer.clear();
    window.Actions().Find(ActionName::SavePicture)->trigger();
    EXPECT_EQ(proposed.back(), (first / named(".png")).string());
    // Nor does a save that failed.
    answer = "/no-such-folder/map.png";
    // The proposal is made before the answer is known, so it still shows the first folder. The
    // failure is seen in the save after it, which must propose that same folder again.
    window.Actions().Find(ActionName::SaveMapPicture)->trigger();
    EXPECT_EQ(proposed.back(), (first / named("-map.png")).string());
    EXPECT_EQ(warnings.size(), 1u);
    // This save succeeds and moves the folder on. Its own proposal still names the first one, and
    // only the next save proposes the second.
    answer = second / "chart.png";
    window.Measures().SavePictureButton->click();
    EXPECT_EQ(proposed.back(), (first / named("-measures.png")).string());
    answer.clear();
    window.Inspector().SavePictureButton->click();
    EXPECT_EQ(proposed.back(), (second / named("-impact.png")).string());
    // A folder that has gone since: the working folder again.
    std::filesystem::remove_all(second);
    window.Actions().Find(ActionName::SaveMeasures)->trigger();
    EXPECT_EQ(proposed.back(), named("-measures.csv"));
}

TEST_F(WindowTest, AFailedSaveSaysWhichFileAndWhy) {
    // The folder must not exist, so that the system refuses to open the file. The warning has to
    // carry both the path and the system's reason.
    chosenFile = "/no-such-folder/log.txt";
    window.Actions().Find(ActionName::SaveLog)->trigger();
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("/no-such-folder"), std::string::npos) << warnings[0];
    EXPECT_NE(warnings[0].find("No such file or directory"), std::string::npos) << warnings[0];
}

/// A save to somewhere that is not a file: a named pipe (made in the scratch folder) or a device.
struct SaveElsewhereCase {
    const char* Name;
    RunSave Save;  ///< as a File item saves, the name as given
    const char* Place;  ///< a device's name, or the pipe's in the scratch folder
    const char* Why;
};

void PrintTo(const SaveElsewhereCase& row, std::ostream* os) { *os << row.Name; }

class SaveElsewhere : public WindowTest, public ::testing::WithParamInterface<SaveElsewhereCase> {};

// Opening a named pipe would freeze the window until a reader came, and a device keeps no save:
// refused by the file's type, before anything is opened or written.
TEST_P(SaveElsewhere, IsRefusedAtOnceNamingTheFileAndWhy) {
    const SaveElsewhereCase& row = GetParam();
    testing::ScratchFolder scratch;
    const bool device = row.Place[0] == '/';
    const std::filesystem::path place = device ? std::filesystem::path(row.Place) : scratch / row.Place;
    if (!device) {
        // Without the pipe the save would write a plain file and succeed, so the test must not go
        // on if making it fails.
        ASSERT_EQ(::mkfifo(place.c_str(), 0600), 0);
    }
    // A finished run gives the measures and the log something to save, so a refusal can only be
    // due to the place.
    window.Actions().Find(ActionName::Start)->trigger();
    PlayToTheEnd();
    chosenFile = QString::fromStdString(place.string());
    {
        // Should the save wait for a reader, the test fails instead of hanging.
        const testing::PipeWatchdog watchdog(place, std::chrono::seconds(30), testing::PipeWatchdog::Guarded::Writing);
        EXPECT_FALSE(window.Save(row.Save, chosenFile));
    }
    ASSERT_EQ(warnings.size(), 1u);
    // The warning must name the whole path and what it is, as in "'/dev/null' is a device; name a
    // file". It may say more around that.
    std::string expected(1, '\'');
    expected.append(place.string()).append("' is ").append(row.Why).append("; name a file");
    EXPECT_NE(warnings[0].find(expected), std::string::npos) << warnings[0];
}

INSTANTIATE_TEST_SUITE_P(
    Saves, SaveElsewhere,
    ::testing::Values(SaveElsewhereCase{"LogToANamedPipe", RunSave::Log, "log.txt", "a named pipe"},
                      SaveElsewhereCase{"PictureToANamedPipe", RunSave::Picture, "form.png", "a named pipe"},
                      SaveElsewhereCase{"MapPictureToANamedPipe", RunSave::MapPicture, "map.png",
                                        "a named pipe"},
                      SaveElsewhereCase{"MeasuresToANamedPipe", RunSave::Measures, "measures.csv",
                                        "a named pipe"},
                      SaveElsewhereCase{"LogToTheNullDevice", RunSave::Log, "/dev/null", "a device"}),
    [](const auto& test) { return std::string(test.param.Name); });

TEST_F(WindowTest, TheSavedLogSaysHowToRepeatEachRun) {
    testing::ScratchFolder scratch;
    window.Actions().Find(ActionName::Start)->trigger();
    PlayToTheEnd();
    const std::string first = window.RunCommand().toStdString();
    // The second run takes its seed from the clock, so its command differs from that of the first
    // and the two can be told apart in the file.
    window.SetSeed(std::nullopt);
    window.Actions().Find(ActionName::Start)->trigger();
    PlayToTheEnd();
    const std::string second = window.RunCommand().toStdString();
    EXPECT_NE(first, second);
    ASSERT_TRUE(window.Save(RunSave::Log, QString::fromStdString((scratch / "log.txt").string())));

    const std::string saved = *testing::ReadWholeFile(scratch / "log.txt");
    // rfind from position 0 asks whether the text begins this way: the first run's command as a
    // comment line, with its first round directly below.
    EXPECT_EQ(saved.rfind("# " + first + "\n#1 : ", 0), 0u) << saved.substr(0, 200);
    EXPECT_NE(saved.find(" 1.0 2.0 0.0\n# " + second + "\n#1 : "), std::string::npos);
    // The log box shows the runs apart as the file does: the file is the log as shown.
    EXPECT_EQ(saved, form().runLog->toPlainText().toStdString() + "\n");
}

/// The command line that `command` (as the window gives it) stands for, quotes removed.
std::vector<std::string> Arguments(const std::string& command) {
    std::vector<std::string> words;
    // Words are split at white space and a pair of single quotes is taken off afterwards, so
    // 'd^1/4' becomes d^1/4. This suits commands whose quoted values have no spaces in them.
    std::istringstream in(command);
    for (std::string word; in >> word;) {
        if (word.size() >= 2 && word.front() == '\'' && word.back() == '\'') word = word.substr(1, word.size() - 2);
        words.push_back(word);
    }
    return words;
}

TEST_F(WindowTest, EveryRunIsRepeatedByItsCommand) {
    testing::ScratchFolder scratch;
    form().shapeChoice->SetItemIndex(3);  // 'd^1/4', which the shell needs quoted
    // The first pass has a seed of its own, the second takes one from the clock. The command must
    // name the seed used in both, or the second run could not be repeated.
    for (const std::optional<uint32_t> seed : {std::optional<uint32_t>(11), std::optional<uint32_t>()}) {
        window.SetSeed(seed);
        // The log would otherwise still hold the first pass's run, while the runner prints one run
        // only.
        form().runLog->clear();
        window.Actions().Find(ActionName::Start)->trigger();
        PlayToTheEnd();
        const std::string command = window.RunCommand().toStdString();
        EXPECT_NE(command.find("--shape 'd^1/4'"), std::string::npos) << command;
        std::vector<std::string> args = Arguments(command);
        ASSERT_EQ(args.front(), "vantiro-run");
        // The program's name is passed to RunInProcess by itself, so it is taken off the
        // arguments.
        args.erase(args.begin());
        // The runner also writes its grid and its measures to files, so that they can be compared
        // with the window's and not just the log.
        args.insert(args.end(), {"--grid-out", (scratch / "grid.txt").string(), "--metrics", (scratch / "m.csv").string()});
        const auto entry = [](int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
            return RunCommand(argc, argv, out, err);
        };
        const testing::CommandResult runner = testing::RunInProcess(entry, "vantiro-run", args);
        ASSERT_EQ(runner.Status, 0) << runner.Err;
        EXPECT_EQ(runner.Out, testing::MemoText(form())) << command;
        EXPECT_EQ(*testing::ReadWholeFile(scratch / "grid.txt"), GridText(world())) << command;
        // Save measures writes what --metrics does.
        ASSERT_TRUE(window.Save(RunSave::Measures, QString::fromStdString((scratch / "measures.csv").string())));
        EXPECT_EQ(*testing::ReadWholeFile(scratch / "measures.csv"), *testing::ReadWholeFile(scratch / "m.csv"));
        const std::string seedShown = window.Bar().SeedStatus->text().toStdString();
        // args[1] is the seed's value in the command. The status shows the same number, marked
        // "(clock)" when the user gave none.
        EXPECT_EQ(seedShown, "Seed " + args[1] + (seed ? "" : " (clock)"));
        EXPECT_EQ(window.Bar().SeedStatus->toolTip().toStdString(), command);
    }
}

TEST_F(WindowTest, TheSeedDialogTakesDecimalDigitsOnly) {
    struct Case {
        const char* text;
        bool accepted;
        std::optional<uint32_t> seed;
    };
    // "010" is 10, as a leading zero does not mean octal. 4294967296 is one more than 32 bits hold
    // and is refused, not wrapped to 0. White space around the number is dropped, but within it
    // refused. An empty field is accepted and means no seed.
    for (const Case c : {Case{"12", true, 12}, Case{"", true, std::nullopt}, Case{"010", true, 10},
                         Case{"4294967295", true, 4294967295u}, Case{"4294967296", false, {}}, Case{"0x10", false, {}},
                         Case{"-1", false, {}}, Case{" 5 \t", true, 5}, Case{"1 2", false, {}}, Case{"abc", false, {}}}) {
        SeedDialog dialog(7, &window);
        EXPECT_EQ(dialog.windowTitle(), "Vantiro 2021: Seed");
        EXPECT_EQ(dialog.Field()->text(), "7");
        // The present seed is selected, so that typing replaces it.
        EXPECT_EQ(dialog.Field()->selectedText(), "7");
        dialog.Field()->setText(c.text);
        dialog.accept();
        EXPECT_EQ(dialog.result() == QDialog::Accepted, c.accepted) << c.text;
        // The dialog is never shown here, so isVisible() would be false in any case. isHidden()
        // tells whether the message itself was brought up, which it must be just when the text is
        // refused.
        EXPECT_EQ(dialog.Message()->isHidden(), c.accepted) << c.text;
        if (c.accepted) {
            EXPECT_EQ(dialog.Seed(), c.seed) << c.text;
        }
    }
}

TEST_F(WindowTest, TheSeedDialogTakesTheDigitsOfTheUsersLocaleButNoGroupSeparator) {
    struct Case {
        QLocale locale;
        const char* text;
        std::optional<uint32_t> seed;  // none when refused
    };
    // The first rows have Arabic and Persian digits, and plain ones under an Arabic locale, which
    // are taken as well. In the last three each locale's own group separator stands in 1000, and
    // is refused and not read as a thousand or as 1.
    const Case cases[] = {
        {QLocale(QLocale::Arabic, QLocale::Egypt), "\u0661\u0662", 12},
        {QLocale(QLocale::Persian, QLocale::Iran), "\u06F4\u06F2", 42},
        {QLocale(QLocale::Arabic, QLocale::Egypt), "12", 12},
        {QLocale(QLocale::German, QLocale::Germany), "1.000", std::nullopt},
        {QLocale(QLocale::English, QLocale::UnitedStates), "1,000", std::nullopt},
        {QLocale(QLocale::Arabic, QLocale::Egypt), "\u0661\u066C\u0660\u0660\u0660", std::nullopt},
    };
    for (const Case& c : cases) {
        SeedDialog dialog(7, &window);
        // The locale is set on the finished dialog, before accept() reads the field, so it stands
        // in for the user's own.
        dialog.setLocale(c.locale);
        dialog.Field()->setText(QString::fromUtf8(c.text));
        dialog.accept();
        EXPECT_EQ(dialog.result() == QDialog::Accepted, c.seed.has_value()) << c.text;
        if (c.seed) {
            EXPECT_EQ(dialog.Seed(), c.seed) << c.text;
        } else {
            // The message repeats the text as typed, in the user's digits, and names the range
            // that is accepted.
            EXPECT_EQ(dialog.Message()->text(),
                      QStringLiteral("'%1' is not a seed: give a whole number from 0 to 4294967295 in decimal digits, or "
                                     "nothing.")
                          .arg(QString::fromUtf8(c.text)));
        }
    }
}

TEST_F(WindowTest, TheMenusItemsAreThereWhenTheyApply) {
    // Gives one digit per item, 1 for enabled, in the order Start, Pause, Step, Stop, Save
    // measures, Copy command. "101000" thus means that only Start and Step can be used.
    const auto enabled = [this] {
        std::string shown;
        for (QAction* action : {window.Actions().Find(ActionName::Start), window.Actions().Find(ActionName::Pause), window.Actions().Find(ActionName::Step), window.Actions().Find(ActionName::Stop),
                                window.Actions().Find(ActionName::SaveMeasures), window.Actions().Find(ActionName::CopyCommand)}) {
            shown += action->isEnabled() ? '1' : '0';
        }
        return shown;
    };
    EXPECT_EQ(enabled(), "101000");
    BusyRuns();
    window.Actions().Find(ActionName::Start)->trigger();
    // While a run plays, Start and Step are off and the other four on. A pause adds Step, and
    // after the stop Pause and Stop go off, while the measures and the command stay to be saved
    // and copied.
    EXPECT_EQ(enabled(), "010111");
    EXPECT_EQ(window.Actions().Find(ActionName::Pause)->text().remove('&'), "Pause");
    window.Actions().Find(ActionName::Pause)->trigger();
    EXPECT_EQ(enabled(), "011111");
    window.Actions().Find(ActionName::Stop)->trigger();
    EXPECT_EQ(enabled(), "101011");
    window.Actions().Find(ActionName::CopyCommand)->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), window.RunCommand());
}

TEST_F(WindowTest, TheImpactShapeMenuAndItsStripFollowEachOther) {
    EXPECT_TRUE(window.Actions().Find(ActionName::Shape, 1)->isChecked());  // d
    // The two are tried in both directions: first the menu moves the strip and the settings with
    // it, then the strip moves the check mark in the menu.
    window.Actions().Find(ActionName::Shape, 0)->trigger();
    EXPECT_EQ(form().shapeChoice->ItemIndex(), 0);
    EXPECT_EQ(form().CurrentSettings().Shape, ImpactShape::Squared);
    form().shapeChoice->SetItemIndex(4);
    EXPECT_TRUE(window.Actions().Find(ActionName::Shape, 4)->isChecked());
    EXPECT_EQ(window.Actions().Find(ActionName::Shape, 4)->text(), "R U");
}

TEST_F(WindowTest, TheMenusKeysWorkWhateverHasTheFocus) {
    window.show();
    QApplication::setActiveWindow(&window);
    Settle();
    BusyRuns();
    form().roundCounter->setFocus();
    QTest::keyClick(form().roundCounter, Qt::Key_F5);
    EXPECT_EQ(state(), RunPlayer::State::Playing);
    // Starting the run may move the focus, so it is put back on the counter before the next key.
    form().roundCounter->setFocus();
    QTest::keyClick(form().roundCounter, Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(state(), RunPlayer::State::Paused);
    form().runLog->setFocus();
    QTest::keyClick(form().runLog, Qt::Key_4, Qt::ControlModifier);
    // The pace can be changed while the run is paused. The run does not go on by that, so Esc then
    // stops a paused run.
    EXPECT_EQ(player().CurrentPace(), Pace::FullSpeed);
    QTest::keyClick(form().runLog, Qt::Key_Escape);
    EXPECT_EQ(state(), RunPlayer::State::Idle);
}

TEST_F(WindowTest, HelpListsEveryKey) {
    // Items are looked up by their path through the menus, submenus included, together with the
    // key that belongs to them. A renamed item or a changed key has to be changed here too.
    const auto has = [this](const char* item, const char* key) { return testing::ListsKey(window, item, key); };
    EXPECT_TRUE(has("File > Save picture...", "Ctrl+S"));
    EXPECT_TRUE(has("File > Quit", "Ctrl+Q"));
    EXPECT_TRUE(has("Run > Start", "F5"));
    EXPECT_TRUE(has("Run > Pause", "Ctrl+P"));
    EXPECT_TRUE(has("Run > Step one round", "Ctrl+R"));
    EXPECT_TRUE(has("Run > Stop", "Esc"));
    EXPECT_TRUE(has("Run > New start", "Ctrl+N"));
    EXPECT_TRUE(has("Run > Pace > Slow (1 round/s)", "Ctrl+1"));
    EXPECT_TRUE(has("Run > Pace > Full speed", "Ctrl+4"));
    EXPECT_TRUE(has("Run > Seed...", "Ctrl+E"));
    EXPECT_TRUE(has("Run > Copy command", "Ctrl+Shift+C"));
}

}  // namespace
}  // namespace vantiro
