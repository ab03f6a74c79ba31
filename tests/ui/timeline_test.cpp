// The run's timeline: any moment of the current or last run shown again as the run showed it,
// the run resumed from there, and the memory it holds. Time comes from a fake clock.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTest>
#include <QTimer>

#include <limits>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "ui/impact_inspector.h"
#include "ui/measures_window.h"
#include "ui/paint_box.h"
#include "ui/round_dialog.h"
#include "model/setting_choices.h"
#include "ui/timeline_bar.h"
#include "tests/support/ui/window_fixture.h"

namespace vantiro {
namespace {

using namespace std::chrono_literals;
using testing::GridText;
using testing::Headless;
using testing::HeadlessRun;
using testing::WindowTest;

/// The grid of the run of `settings` and `seed` after `moment`, played without a window.
std::string GridAt(const RunSettings& settings, uint32_t seed, RunMoment moment) {
    auto world = std::make_unique<WorldState>();
    MersenneSource random(seed);
    RunDisplay display;
    RunDriver run(settings, *world, random, display);
    run.Start();
    while (RunMoment{run.Round(), run.TurnsPlayed()} != moment) run.PlayTurn();
    return GridText(*world);
}

/// What the window shows of a moment: the map's and the chart's pixels, the counters, the log
/// box and the measures.
struct Shown {
    QImage Map;
    QImage Chart;
    QString Round;
    QString Turn;
    QString Log;
    std::vector<std::string> Measures;
    friend bool operator==(const Shown&, const Shown&) = default;
};

Shown WhatIsShown(MainWindow& window) {
    Shown shown{window.Form().mapBox->image(), window.Form().evolutionChart->image(), window.Form().roundCounter->text(),
                window.Form().turnCounter->text(), window.Form().runLog->toPlainText(), {}};
    for (const QLineSeries* line : window.Measures().Lines()) {
        std::string points;
        for (const QPointF& point : line->points()) points += std::to_string(point.x()) + ":" + RealText(point.y()) + " ";
        shown.Measures.push_back(points);
    }
    return shown;
}

class TimelineTest : public WindowTest {
protected:
    TimelineTest() {
        BusyRuns();
        window.Actions().Find(ActionName::Measures)->trigger();
    }
    /// Shown, with what it takes for a moment: the round and, unless its end, the turn.
    RunMoment MomentShown() { return player().MomentShown(); }
    void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(form().mapBox, key, modifiers);
    }
    /// A run played to its end at full speed.
    void PlayWholeRun() {
        window.Actions().Find(ActionName::Start)->trigger();
        PlayToTheEnd();
    }
};

/// A second window of the same settings, its run stepped to the end of `round` and paused
/// there.
class SteppedWindow : public WindowTest {
public:
    explicit SteppedWindow(int32_t round) {
        BusyRuns();
        window.Actions().Find(ActionName::Measures)->trigger();
        window.Actions().Find(ActionName::Pace, 3)->trigger();
        for (int32_t r = 1; r <= round; ++r) {
            window.Actions().Find(ActionName::Step)->trigger();
            while (state() == RunPlayer::State::Playing) player().Tick();
        }
    }
    void TestBody() override {}
    using WindowTest::PlayToTheEnd;
    using WindowTest::player;
    using WindowTest::window;
};

TEST_F(TimelineTest, ARoundShownIsWhatARunPausedThereShows) {
    PlayWholeRun();
    for (const int32_t round : {1, 7, 25, 26, 49, 130}) {
        SCOPED_TRACE(round);
        window.Navigation().GoTo(window.Navigation().EndOfRound(round));
        EXPECT_TRUE(player().LookingBack());
        SteppedWindow paused(round);
        EXPECT_EQ(GridText(world()), GridText(paused.player().World()));
        // Each window's log begins with its own command line; the lines after it are compared.
        Shown here = WhatIsShown(window);
        Shown there = WhatIsShown(paused.window);
        here.Log = here.Log.section('\n', -round);
        there.Log = there.Log.section('\n', -round);
        EXPECT_EQ(form().runLog->blockCount(), round + 1);
        EXPECT_TRUE(here == there);
        EXPECT_EQ(Status(), "Round " + std::to_string(round) + " of 500 shown");
    }
    // Round 0 leaves the command line alone in the log, shown from its start: the lines that a
    // resumed run then writes are seen.
    window.show();
    window.Navigation().GoTo(window.Navigation().EndOfRound(0));
    Settle();
    EXPECT_EQ(form().runLog->blockCount(), 1);
    EXPECT_EQ(form().runLog->horizontalScrollBar()->value(), 0);
    // At the latest moment again, everything the run left, and its own status.
    window.Actions().Find(ActionName::LatestRound)->trigger();
    EXPECT_FALSE(player().LookingBack());
    EXPECT_EQ(testing::MemoLines(form()), HeadlessRun(form().CurrentSettings(), 5).Log);
    EXPECT_EQ(Status(), "Finished after 500 rounds: round limit");
}

TEST_F(TimelineTest, AMomentMidRoundIsThatTurnsWorld) {
    PlayWholeRun();
    const RunSettings settings = form().CurrentSettings();
    for (const RunMoment moment : {RunMoment{1, 1}, RunMoment{12, 1300}, RunMoment{12, 200}, RunMoment{300, 2499}}) {
        window.Navigation().GoTo(moment);
        EXPECT_EQ(MomentShown(), moment);
        EXPECT_EQ(GridText(world()), GridAt(settings, 5, moment));
        EXPECT_EQ(form().roundCounter->text().toInt(), moment.Round);
        EXPECT_EQ(form().turnCounter->text().toInt(), moment.Turn);
        // The lines of the rounds ended before it.
        EXPECT_EQ(form().runLog->blockCount(), moment.Round);
    }
}

TEST_F(TimelineTest, TheKeysAndTheBarMoveThroughTheRounds) {
    window.show();
    QApplication::setActiveWindow(&window);
    Settle();
    PlayWholeRun();
    Press(Qt::Key_Home);
    EXPECT_EQ(MomentShown(), (RunMoment{0, 0}));
    Press(Qt::Key_Right, Qt::ControlModifier);
    Press(Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(MomentShown(), (RunMoment{2, 2500}));
    Press(Qt::Key_Left, Qt::ControlModifier);
    EXPECT_EQ(MomentShown(), (RunMoment{1, 2500}));
    Press(Qt::Key_End);
    EXPECT_FALSE(player().LookingBack());
    EXPECT_EQ(MomentShown(), (RunMoment{500, 2500}));
    Press(Qt::Key_Left, Qt::ControlModifier);
    EXPECT_EQ(MomentShown(), (RunMoment{499, 2500}));
    EXPECT_EQ(window.Bar().Timeline->value(), 499);
    // From the middle of a round, a round back is the end of the one before; on, its own end.
    window.Navigation().GoTo({40, 10});
    Press(Qt::Key_Left, Qt::ControlModifier);
    EXPECT_EQ(MomentShown(), (RunMoment{39, 2500}));
    window.Navigation().GoTo({40, 10});
    Press(Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(MomentShown(), (RunMoment{40, 2500}));
    // A click on the bar shows the round under the pointer: about the middle one here.
    const QPoint middle = window.Bar().Timeline->rect().center();
    QTest::mouseClick(window.Bar().Timeline, Qt::LeftButton, {}, middle);
    EXPECT_NEAR(MomentShown().Round, 250, 50);
    EXPECT_EQ(window.Bar().Timeline->value(), MomentShown().Round);
    // Ctrl+G's dialog.
    window.AskDialog = [](QDialog& shown) {
        auto& dialog = dynamic_cast<RoundDialog&>(shown);
        dialog.RoundField()->setText("17");
        dialog.TurnField()->setText("4");
        dialog.accept();
        return dialog.result() == QDialog::Accepted;
    };
    Press(Qt::Key_G, Qt::ControlModifier);
    EXPECT_EQ(MomentShown(), (RunMoment{17, 4}));
}

TEST_F(TimelineTest, AClickOnARoundOfTheMeasuresChartGoesThere) {
    MeasuresWindow& measures = window.Measures();
    // Before any run there is no moment to go to: a click does nothing.
    Settle();
    QTest::mouseClick(measures.ChartArea(), Qt::LeftButton, {}, measures.PointOf(1, 0.5));
    EXPECT_EQ(player().Run(), nullptr);
    PlayWholeRun();
    Settle();
    QTest::mouseClick(measures.ChartArea(), Qt::LeftButton, {}, measures.PointOf(120, 0.5));
    EXPECT_EQ(MomentShown(), (RunMoment{120, 2500}));
    EXPECT_EQ(measures.Lines().front()->count(), 121);
    // Looking back, the later rounds stay on the axis: a click goes on as well as back.
    Settle();
    QTest::mouseClick(measures.ChartArea(), Qt::LeftButton, {}, measures.PointOf(400, 0.5));
    EXPECT_EQ(MomentShown(), (RunMoment{400, 2500}));
    // Outside the plot area, nothing.
    QTest::mouseClick(measures.ChartArea(), Qt::LeftButton, {}, measures.PointOf(100, -0.5));
    EXPECT_EQ(MomentShown(), (RunMoment{400, 2500}));
}

TEST_F(TimelineTest, AMoveWhilePlayingPausesAndTheLatestMomentIsWhereItWas) {
    window.Actions().Find(ActionName::Start)->trigger();
    Wait(550ms);  // round 3, turn 500
    window.Actions().Find(ActionName::FirstRound)->trigger();
    EXPECT_EQ(state(), RunPlayer::State::Paused);
    EXPECT_EQ(window.Bar().Timeline->maximum(), 3);
    // Looking back, "Start" resumes from here.
    EXPECT_EQ(window.Actions().Find(ActionName::Start)->text(), "Res&ume from here");
    EXPECT_TRUE(form().startButton->isEnabled());
    EXPECT_EQ(form().startButton->text(), "Resume");
    window.Actions().Find(ActionName::LatestRound)->trigger();
    EXPECT_EQ(MomentShown(), (RunMoment{3, 500}));
    EXPECT_EQ(window.Actions().Find(ActionName::Start)->text(), "&Start");
    EXPECT_FALSE(form().startButton->isEnabled());
    // It plays on from there as if never looked back at.
    window.Actions().Find(ActionName::Pause)->trigger();
    PlayToTheEnd();
    EXPECT_EQ(testing::MemoLines(form()), HeadlessRun(form().CurrentSettings(), 5).Log);
}

TEST_F(TimelineTest, AStopWhileLookingBackStopsTheRunWhereItHadGotTo) {
    window.Actions().Find(ActionName::Start)->trigger();
    Wait(550ms);  // round 3, turn 500
    window.Actions().Find(ActionName::FirstRound)->trigger();
    window.Actions().Find(ActionName::Stop)->trigger();
    RunSettings settings = form().CurrentSettings();
    settings.RoundLimit = 3;
    EXPECT_EQ(testing::MemoLines(form()), HeadlessRun(settings, 5).Log);
    EXPECT_EQ(Status(), "Finished after 3 rounds: stopped");
    EXPECT_FALSE(player().LookingBack());
}

/// How the run was left before it is looked back at and resumed.
enum class LeftAs { Finished, Stopped, PausedMidRound };

void PrintTo(const std::pair<LeftAs, RunMoment>& c, std::ostream* out) {
    *out << (c.first == LeftAs::Finished ? "finished" : c.first == LeftAs::Stopped ? "stopped" : "paused")
         << ", resumed from round " << c.second.Round << " turn " << c.second.Turn;
}

class ResumeTest : public TimelineTest, public ::testing::WithParamInterface<std::pair<LeftAs, RunMoment>> {};

TEST_P(ResumeTest, ResumingFromAnEarlierMomentEndsAsTheUninterruptedRun) {
    const auto [left, moment] = GetParam();
    window.Actions().Find(ActionName::Start)->trigger();
    if (left == LeftAs::Finished) {
        PlayToTheEnd();
    } else {
        Wait(15s);  // round 61
        if (left == LeftAs::Stopped) window.Actions().Find(ActionName::Stop)->trigger();
        if (left == LeftAs::PausedMidRound) window.Actions().Find(ActionName::Pause)->trigger();
    }
    const QString command = window.RunCommand();
    window.Navigation().GoTo(moment);
    // Whatever it had been, the run is the run of its round limit again.
    window.Actions().Find(ActionName::Start)->trigger();
    EXPECT_FALSE(player().LookingBack());
    PlayToTheEnd();
    const Headless expected = HeadlessRun(form().CurrentSettings(), 5);
    EXPECT_EQ(testing::MemoLines(form()), expected.Log);
    EXPECT_EQ(GridText(world()), expected.Grid);
    EXPECT_EQ(form().runLog->document()->firstBlock().text(), "# " + window.RunCommand());
    EXPECT_NE(window.RunCommand().indexOf("--rounds 500 "), -1) << window.RunCommand().toStdString();
    EXPECT_EQ(window.Session().Measures().size(), 501u);
    // And the chart, the measures and the log are the same as an uninterrupted run's.
    SteppedWindow whole(0);
    whole.window.Actions().Find(ActionName::Start)->trigger();
    whole.PlayToTheEnd();
    Shown here = WhatIsShown(window);
    Shown there = WhatIsShown(whole.window);
    EXPECT_TRUE(here.Chart == there.Chart && here.Map == there.Map && here.Measures == there.Measures);
}

INSTANTIATE_TEST_SUITE_P(Timeline, ResumeTest,
                         ::testing::Values(std::pair{LeftAs::Finished, RunMoment{10, 2500}},
                                           std::pair{LeftAs::Finished, RunMoment{0, 0}},
                                           std::pair{LeftAs::Stopped, RunMoment{10, 2500}},
                                           std::pair{LeftAs::PausedMidRound, RunMoment{12, 100}}));

TEST_F(TimelineTest, AfterAStopTheRunPlaysOnUntilAStopRuleHoldsOrItIsStoppedAgain) {
    window.Actions().Find(ActionName::Start)->trigger();
    Wait(15s);  // round 61
    window.Actions().Find(ActionName::Stop)->trigger();
    window.Navigation().GoTo(window.Navigation().EndOfRound(30));
    window.Actions().Find(ActionName::Start)->trigger();
    Wait(2500ms);  // round 40
    window.Actions().Find(ActionName::Stop)->trigger();
    RunSettings settings = form().CurrentSettings();
    settings.RoundLimit = 40;
    EXPECT_EQ(testing::MemoLines(form()), HeadlessRun(settings, 5).Log);
    EXPECT_NE(window.RunCommand().indexOf("--rounds 40 "), -1) << window.RunCommand().toStdString();
}

TEST_F(TimelineTest, ANewStartShowsTheWholeLogAndLeavesNoTimeline) {
    PlayWholeRun();
    const QString log = form().runLog->toPlainText();
    window.Navigation().GoTo(window.Navigation().EndOfRound(5));
    window.Actions().Find(ActionName::NewStart)->trigger();
    EXPECT_EQ(form().runLog->toPlainText(), log);
    EXPECT_FALSE(window.Actions().Find(ActionName::FirstRound)->isEnabled());
    EXPECT_FALSE(window.Bar().Timeline->isEnabled());
    EXPECT_EQ(window.Actions().Find(ActionName::Start)->text(), "&Start");
}

/// A window on a world of 300 x 300 cells whose run has been stepped to the end of round 4
/// and paused there: 72,000 agents, more than a going restores on the window's thread, so that
/// every going is played off it.
class LargeWorldGoToTest : public WindowTest {
protected:
    static constexpr int32_t Agents = 72'000;
    LargeWorldGoToTest() {
        WorldSettings large;
        large.Rows = large.Cols = 300;
        large.Agents = Agents;
        window.SetWorld(large);
        window.Actions().Find(ActionName::Measures)->trigger();
        window.Actions().Find(ActionName::Pace, 3)->trigger();
        for (int32_t round = 1; round <= 4; ++round) {
            window.Actions().Find(ActionName::Step)->trigger();
            while (state() == RunPlayer::State::Playing) player().Tick();
        }
    }
    RunMoment MomentShown() { return player().MomentShown(); }
    std::string GridOf(RunMoment moment) { return GridAt(player().Run()->Settings(), 7, moment); }
    Qt::CursorShape Cursor() { return window.cursor().shape(); }
    /// Goes to `moment` and waits until it is shown.
    void GoToAndWait(RunMoment moment) {
        window.Navigation().GoTo(moment);
        player().FinishGoTo();
    }
};

TEST_F(LargeWorldGoToTest, GoingToAMomentLeavesTheWindowToTheUserAndShowsHowFarItHasGot) {
    // Held half way: the round 1 kept, then 18,000 of the 36,000 turns to the moment.
    player().HoldGoToAfterForTesting(18'000);
    window.Navigation().GoTo({2, 36'000});
    ASSERT_EQ(player().GoingTo(), (RunMoment{2, 36'000}));
    player().WaitUntilGoToHeldForTesting();
    // The run waits where it was, on the screen, while the window goes on.
    EXPECT_EQ(MomentShown(), (RunMoment{4, Agents}));
    EXPECT_EQ(form().roundCounter->text(), "4");
    bool eventsGoOn = false;
    QTimer::singleShot(0, &window, [&eventsGoOn] { eventsGoOn = true; });
    QCoreApplication::processEvents();
    EXPECT_TRUE(eventsGoOn);
    window.Actions().Find(ActionName::Inspector)->trigger();
    EXPECT_TRUE(window.Inspector().isVisible());
    player().WatchGoTo();
    EXPECT_EQ(Status(), "50 % of the way to round 2, turn 36000");
    EXPECT_EQ(Cursor(), Qt::BusyCursor);
    EXPECT_EQ(window.Bar().Timeline->value(), 2);
    player().ReleaseGoToForTesting();
    player().FinishGoTo();
    EXPECT_FALSE(player().GoingTo());
    EXPECT_EQ(MomentShown(), (RunMoment{2, 36'000}));
    EXPECT_EQ(GridText(world()), GridOf({2, 36'000}));
    EXPECT_EQ(form().turnCounter->text(), "36000");
    EXPECT_EQ(Status(), "Round 2, turn 36000, of 4 shown");
    EXPECT_EQ(Cursor(), Qt::ArrowCursor);
}

TEST_F(LargeWorldGoToTest, AGoingReachedOffTheWindowsThreadShowsWhatAGoingAtOnceShows) {
    for (const RunMoment moment : {RunMoment{1, Agents}, RunMoment{0, 0}, RunMoment{3, 5}, RunMoment{2, 36'000},
                                   RunMoment{4, Agents}, RunMoment{3, Agents}}) {
        SCOPED_TRACE(std::to_string(moment.Round) + "/" + std::to_string(moment.Turn));
        // From the latest moment both times.
        GoToAndWait(player().LatestMoment());
        window.Navigation().GoTo(moment);
        EXPECT_TRUE(player().GoingTo() || moment == player().LatestMoment());
        player().FinishGoTo();
        const Shown apart = WhatIsShown(window);
        const std::string status = Status();
        EXPECT_EQ(GridText(world()), GridOf(moment));
        player().SetInstantGoToWork(std::numeric_limits<int64_t>::max());
        window.Navigation().GoTo(player().LatestMoment());
        window.Navigation().GoTo(moment);
        EXPECT_FALSE(player().GoingTo());
        player().SetInstantGoToWork(RunPlayer::InstantGoToWork);
        EXPECT_TRUE(WhatIsShown(window) == apart);
        EXPECT_EQ(Status(), status);
    }
}

TEST_F(LargeWorldGoToTest, ASecondGoingReplacesTheFirst) {
    player().HoldGoToAfterForTesting(100);
    window.Navigation().GoTo({2, 36'000});
    window.Navigation().GoTo({3, 1'000});
    EXPECT_EQ(player().GoingTo(), (RunMoment{3, 1'000}));
    player().ReleaseGoToForTesting();
    player().FinishGoTo();
    EXPECT_EQ(MomentShown(), (RunMoment{3, 1'000}));
    EXPECT_EQ(GridText(world()), GridOf({3, 1'000}));
    // A round back, pressed again while the run plays its way there, goes a round further.
    player().HoldGoToAfterForTesting(0);
    window.Actions().Find(ActionName::RoundBack)->trigger();
    window.Actions().Find(ActionName::RoundBack)->trigger();
    EXPECT_EQ(player().GoingTo(), (RunMoment{1, Agents}));
    EXPECT_EQ(window.Bar().Timeline->value(), 1);
    player().ReleaseGoToForTesting();
    player().FinishGoTo();
    EXPECT_EQ(MomentShown(), (RunMoment{1, Agents}));
    EXPECT_EQ(GridText(world()), GridOf({1, Agents}));
    EXPECT_EQ(Status(), "Round 1 of 4 shown");
}

/// How the run stands when a going begins that Esc then gives up.
enum class GoneFrom { Playing, LookingBack, Stopped };

void PrintTo(GoneFrom from, std::ostream* out) {
    *out << (from == GoneFrom::Playing ? "playing" : from == GoneFrom::LookingBack ? "looking back" : "stopped");
}

class EscDuringAGoingTest : public LargeWorldGoToTest, public ::testing::WithParamInterface<GoneFrom> {};

TEST_P(EscDuringAGoingTest, GivesUpTheGoingAndLeavesTheRunAndTheMomentShown) {
    window.show();
    QApplication::setActiveWindow(&window);
    Settle();
    if (GetParam() == GoneFrom::Playing) window.Actions().Find(ActionName::Pause)->trigger();
    if (GetParam() == GoneFrom::LookingBack) GoToAndWait({2, Agents});
    if (GetParam() == GoneFrom::Stopped) window.Actions().Find(ActionName::Stop)->trigger();
    const RunMoment shown = MomentShown();
    // A going pauses a playing run first, as it always did.
    const RunPlayer::State left = state() == RunPlayer::State::Playing ? RunPlayer::State::Paused : state();
    const QImage map = form().mapBox->image();
    player().HoldGoToAfterForTesting(10);
    window.Navigation().GoTo({1, 500});
    player().WaitUntilGoToHeldForTesting();
    QTest::keyClick(form().mapBox, Qt::Key_Escape);
    player().ReleaseGoToForTesting();
    EXPECT_FALSE(player().GoingTo());
    EXPECT_EQ(MomentShown(), shown);
    EXPECT_EQ(state(), left);
    EXPECT_EQ(player().LookingBack(), GetParam() == GoneFrom::LookingBack);
    EXPECT_EQ(player().Run()->Finished(), GetParam() == GoneFrom::Stopped);
    EXPECT_EQ(form().mapBox->image(), map);
    EXPECT_EQ(Cursor(), Qt::ArrowCursor);
    EXPECT_EQ(window.Bar().Timeline->value(), shown.Round);
    if (GetParam() == GoneFrom::Stopped) {
        EXPECT_EQ(Status(), "Finished after 4 rounds: stopped");
        return;
    }
    EXPECT_EQ(Status(), GetParam() == GoneFrom::Playing ? "Paused at round 4, turn 72000" : "Round 2 of 4 shown");
    // The run plays on from its latest moment as if the going had never begun.
    if (player().LookingBack()) GoToAndWait(player().LatestMoment());
    window.Actions().Find(ActionName::Step)->trigger();
    while (state() == RunPlayer::State::Playing) player().Tick();
    EXPECT_EQ(MomentShown(), (RunMoment{5, Agents}));
    EXPECT_EQ(GridText(world()), GridOf({5, Agents}));
}

INSTANTIATE_TEST_SUITE_P(Timeline, EscDuringAGoingTest,
                         ::testing::Values(GoneFrom::Playing, GoneFrom::LookingBack, GoneFrom::Stopped));

struct DialogCase {
    const char* Round;
    const char* Turn;
    bool Accepted;
    RunMoment Moment;
};

void PrintTo(const DialogCase& c, std::ostream* out) { *out << "round '" << c.Round << "', turn '" << c.Turn << "'"; }

class RoundDialogTest : public ::testing::TestWithParam<DialogCase> {};

TEST_P(RoundDialogTest, TakesOnlyMomentsTheRunHasReached) {
    const DialogCase& c = GetParam();
    // A run paused at round 20, turn 100, of 2,500 agents.
    RoundDialog dialog({3, 2500}, {20, 100}, 2500, nullptr);
    dialog.RoundField()->setText(c.Round);
    dialog.TurnField()->setText(c.Turn);
    dialog.accept();
    EXPECT_EQ(dialog.result() == QDialog::Accepted, c.Accepted);
    EXPECT_EQ(dialog.Message()->isHidden(), c.Accepted);
    if (c.Accepted) {
        EXPECT_EQ(dialog.Moment(), c.Moment);
    }
}

INSTANTIATE_TEST_SUITE_P(Timeline, RoundDialogTest,
                         ::testing::Values(DialogCase{"12", "", true, {12, 2500}},
                                           DialogCase{" 12 ", "7", true, {12, 7}},
                                           DialogCase{"0", "", true, {0, 0}},
                                           DialogCase{"20", "100", true, {20, 100}},
                                           DialogCase{"19", "", true, {19, 2500}},
                                           DialogCase{"20", "", false, {}},
                                           DialogCase{"20", "101", false, {}},
                                           DialogCase{"21", "", false, {}},
                                           DialogCase{"-1", "", false, {}},
                                           DialogCase{"", "", false, {}},
                                           DialogCase{"1e3", "", false, {}},
                                           DialogCase{"5", "0", false, {}},
                                           DialogCase{"5", "2501", false, {}},
                                           DialogCase{"0", "1", false, {}}));

TEST(RoundDialog, TakesTheDigitsOfTheUsersLocaleButNoGroupSeparator) {
    struct Case {
        QLocale locale;
        const char* round;
        const char* turn;
        std::optional<RunMoment> moment;  // none when refused
    };
    const Case cases[] = {
        {QLocale(QLocale::Arabic, QLocale::Egypt), "\u0661\u0662", "\u0667", RunMoment{12, 7}},
        {QLocale(QLocale::Arabic, QLocale::Egypt), "\u0661\u0662", "", RunMoment{12, 2500}},
        {QLocale(QLocale::German, QLocale::Germany), "12", "1.000", std::nullopt},
        {QLocale(QLocale::English, QLocale::UnitedStates), "12", "1,000", std::nullopt},
    };
    for (const Case& c : cases) {
        RoundDialog dialog({3, 2500}, {20, 100}, 2500, nullptr);
        dialog.setLocale(c.locale);
        dialog.RoundField()->setText(QString::fromUtf8(c.round));
        dialog.TurnField()->setText(QString::fromUtf8(c.turn));
        dialog.accept();
        EXPECT_EQ(dialog.result() == QDialog::Accepted, c.moment.has_value()) << c.round << " " << c.turn;
        if (c.moment) {
            EXPECT_EQ(dialog.Moment(), *c.moment) << c.round << " " << c.turn;
        }
    }
}

}  // namespace
}  // namespace vantiro
