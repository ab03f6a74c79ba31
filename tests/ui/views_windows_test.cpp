// The Measures window and the impact inspector: the model's own numbers, live, and looking
// changes nothing.
#include <gtest/gtest.h>

#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QImage>
#include <QLineSeries>
#include <QPushButton>
#include <QTest>

#include <memory>
#include <string>
#include <vector>

#include "tests/support/default_world.h"
#include "tests/support/ui/caption_fit.h"
#include "tests/support/command_line.h"
#include "ui/group_colour.h"
#include "ui/heat_scale.h"
#include "model/impact_field.h"
#include "ui/impact_inspector.h"
#include "ui/measures_window.h"
#include "ui/paint_box.h"
#include "cli/run_command.h"
#include "tests/support/scratch_folder.h"
#include "ui/seed_dialog.h"
#include "model/turn_preview.h"
#include "tests/support/ui/window_fixture.h"
#include "ui/world_dialog.h"

namespace vantiro {
namespace {

using namespace std::chrono_literals;
using testing::GridText;
using testing::HeadlessRun;
using testing::MemoLines;
using testing::WindowTest;

/// The value of a measures line at row `row` of the CSV's columns, the way the window names them.
double ValueOf(const RoundMeasures& row, const QString& line) {
    // The names are matched exactly, and whatever is not one of these three falls through to the
    // isolation case at the end, so a newly added kind of line needs its own test here.
    if (line == "similar") return row.Measures.Similar;
    if (line == "dissimilarity") return row.Measures.Dissimilarity;
    if (line == "information") return row.Measures.Information;
    // The group number is the part after the first space and indexes the array directly:
    // "isolation 2" gives 2 and reads Isolation[2]. Groups count from 1, so no line the test
    // expects reads entry 0; a name without a number would, because toInt gives 0 for it.
    return row.Measures.Isolation[static_cast<std::size_t>(line.section(' ', 1).toInt())];
}

// Follows one run of seed 7 through the chart: opened part way, played to its end, compared point
// by point with the session's rows and then with the command line's CSV, and lastly replaced by a
// new run. The steps build on each other, so their order matters.
TEST_F(WindowTest, TheMeasuresWindowDrawsTheRunnersMetrics) {
    form().groupCountChoice->SetItemIndex(1);  // three groups
    window.Actions().Find(ActionName::Start)->trigger();
    // The count of 2 checked below rests on this wait: round 1 has to be complete and round 2 not,
    // so the wait belongs to the pace the window starts with.
    Wait(300ms);  // round 2 under way
    // Opened mid-run, it shows the rounds so far: the start and round 1.
    window.Actions().Find(ActionName::Measures)->trigger();
    EXPECT_EQ(window.Measures().windowTitle(), "Vantiro 2021: Measures");
    EXPECT_EQ(window.Measures().Lines()[0]->count(), 2);
    PlayToTheEnd();
    // This refers to the session's own rows and is not a copy, so it is used only up to the Step
    // further down, which starts another run.
    const std::vector<RoundMeasures>& rows = window.Session().Measures();
    // With just two rows the finished run would look like the chart opened part way, and the
    // comparison below would not show that the later rounds arrived.
    ASSERT_GT(rows.size(), 2u);
    // The order counts as well as the names, since the colour checks below pick lines by position.
    const auto lines = window.Measures().Lines();
    QStringList names;
    for (const QLineSeries* line : lines) names << line->name();
    EXPECT_EQ(names, (QStringList{"similar", "dissimilarity", "information", "isolation 1", "isolation 2", "isolation 3"}));
    for (const QLineSeries* line : lines) {
        // This has to stop the test, because the loop below uses the line's own point count to
        // index rows and a surplus point would read past their end.
        ASSERT_EQ(static_cast<std::size_t>(line->count()), rows.size()) << line->name().toStdString();
        for (int i = 0; i < line->count(); ++i) {
            EXPECT_EQ(line->at(i).x(), rows[static_cast<std::size_t>(i)].Round);
            // The comparison of doubles is exact on purpose: the chart must hold the model's
            // values themselves, not rounded ones.
            EXPECT_EQ(line->at(i).y(), ValueOf(rows[static_cast<std::size_t>(i)], line->name()));
        }
    }
    // Position 1 is dissimilarity and position 3 is "isolation 1", the first of the group lines,
    // which is why it is compared with the colour of group 1.
    EXPECT_EQ(lines[1]->pen().color(), QColor(Qt::gray));
    EXPECT_EQ(lines[3]->pen().color(), GroupColour(1));

    // The rows are those of vantiro-run --metrics for the same run.
    testing::ScratchFolder scratch;
    ASSERT_TRUE(window.Save(RunSave::Measures, QString::fromStdString((scratch / "window.csv").string())));
    // These arguments spell out the window's run. Whatever is not named here, such as decay or
    // shape, must have the same default on the command line as on the form, or the two files would
    // differ.
    std::vector<std::string> args{"--seed", "7", "--groups", "3", "--rounds", "50", "--search", "3",
                                  "--metrics", (scratch / "runner.csv").string()};
    const auto entry = [](int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
        return RunCommand(argc, argv, out, err);
    };
    ASSERT_EQ(testing::RunInProcess(entry, "vantiro-run", args).Status, 0);
    // The files are compared whole, so the heading, the number format and the line ends must agree
    // as well as the values.
    EXPECT_EQ(*testing::ReadWholeFile(scratch / "window.csv"), *testing::ReadWholeFile(scratch / "runner.csv"));

    // Kept after the run until the next Start, which begins anew.
    EXPECT_EQ(static_cast<std::size_t>(window.Measures().Lines()[0]->count()), rows.size());
    // With no run under way, Step begins a new one and plays a single round, so the count falls
    // from that of the whole last run to two points.
    window.Actions().Find(ActionName::Step)->trigger();
    Wait(10s);
    EXPECT_EQ(window.Measures().Lines()[0]->count(), 2);  // round 0 and round 1

    // Its title names the run it shows.
    EXPECT_EQ(window.Measures().findChild<QChartView*>()->chart()->title().toStdString(),
              "Seed 7: 3 groups, search 3, decay 4, shape d, discrimination none");
    // Its picture is saved as a PNG.
    chosenFile = QString::fromStdString((scratch / "measures.png").string());
    window.Measures().SavePictureButton->click();
    EXPECT_TRUE(warnings.empty());
    // QImage is null when a file is missing or cannot be read as a picture, so this checks more
    // than that something was written.
    EXPECT_FALSE(QImage(chosenFile).isNull());
}

// The title belongs to the run whose lines are drawn, not to the options now on the form: it
// appears with the first run, outlives changes on the form and gives way only when another run's
// lines replace it.
TEST_F(WindowTest, TheMeasuresChartsTitleStaysAsLongAsItsLines) {
    window.Actions().Find(ActionName::Measures)->trigger();
    const QChart* chart = window.Measures().findChild<QChartView*>()->chart();
    EXPECT_TRUE(chart->title().isEmpty());
    window.Actions().Find(ActionName::Start)->trigger();
    PlayToTheEnd();
    const QString caption = chart->title();
    EXPECT_EQ(caption.toStdString(), "Seed 7: 2 groups, search 3, decay 4, shape d, discrimination none");
    // A new start on the map leaves the run's lines in the chart until the next run: they
    // still say which run they are.
    for (QAction* change : {window.Actions().Find(ActionName::NewStart), window.Actions().Find(ActionName::ResetOptions)}) {
        change->trigger();
        // The title is only right to keep while the lines are still there, so their presence is
        // checked first.
        ASSERT_GT(window.Measures().Lines()[0]->count(), 0);
        EXPECT_EQ(chart->title(), caption) << change->text().toStdString();
    }
    window.Actions().Find(ActionName::Measures)->trigger();
    window.Actions().Find(ActionName::Measures)->trigger();
    EXPECT_EQ(chart->title(), caption) << "opened again";
    // The next run's lines bring its title.
    window.SetSeed(8);
    window.Actions().Find(ActionName::Step)->trigger();
    Wait(10s);
    EXPECT_EQ(window.Measures().Lines()[0]->count(), 2);
    // The seed was changed to 8 for this check. With seed 7 again the new title would equal the
    // old one, and a title that was never renewed would pass.
    EXPECT_TRUE(chart->title().startsWith("Seed 8: ")) << chart->title().toStdString();
}

// Steps through a fast run frame by frame, so that a chart brought up to date only now and then,
// or only at the end, is caught between rounds.
TEST_F(WindowTest, TheMeasuresWindowFollowsARunRoundByRound) {
    BusyRuns();
    window.Actions().Find(ActionName::Measures)->trigger();
    window.Actions().Find(ActionName::Pace, 2)->trigger();  // Fast: 20 rounds a second, 60 frames
    window.Actions().Find(ActionName::Start)->trigger();
    // Thirty frames of 16 ms make 480 ms, which at 20 rounds a second, or 50 ms a round, covers
    // about nine rounds.
    for (int frame = 1; frame <= 30; ++frame) {
        Wait(16ms);
        // At least once a round: never more than a round behind the run.
        EXPECT_GE(window.Measures().Lines()[0]->count(), player().Run()->Round()) << "frame " << frame;
    }
}

// Takes each window through a whole cycle by keys alone: start, pause, change of pace, stop, zoom
// in and back. Every step relies on the state the one before it left, and the cycle ends where it
// began so that the second window starts from the same state.
TEST_F(WindowTest, TheMenusKeysWorkInTheMeasuresAndImpactWindows) {
    window.show();
    Settle();
    BusyRuns();
    struct View {
        QAction* opens;
        QWidget* window;
        // The keys are sent to this control inside the window, so the test also shows that a
        // focused button or list lets them through to the menu.
        QWidget* focus;
    };
    for (const View view : {View{window.Actions().Find(ActionName::Measures), &window.Measures(), window.Measures().SavePictureButton},
                            View{window.Actions().Find(ActionName::Inspector), &window.Inspector(), window.Inspector().GroupChoice}}) {
        const std::string name = view.window->windowTitle().toStdString();
        view.opens->trigger();
        // The application's focus widget is one in its active window, so the window is made active
        // and the events are handled before the focus is set.
        QApplication::setActiveWindow(view.window);
        Settle();
        view.focus->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), view.focus) << name;
        QTest::keyClick(view.focus, Qt::Key_F5);
        EXPECT_EQ(state(), RunPlayer::State::Playing) << name;
        QTest::keyClick(view.focus, Qt::Key_P, Qt::ControlModifier);
        EXPECT_EQ(state(), RunPlayer::State::Paused) << name;
        QTest::keyClick(view.focus, Qt::Key_3, Qt::ControlModifier);
        // The pace actions are numbered from 0 and the keys from 1: Ctrl+3 is the action found
        // elsewhere as (Pace, 2).
        EXPECT_EQ(player().CurrentPace(), Pace::Fast) << name;
        QTest::keyClick(view.focus, Qt::Key_Escape);
        EXPECT_EQ(state(), RunPlayer::State::Idle) << name;
        QTest::keyClick(view.focus, Qt::Key_Equal, Qt::ControlModifier);
        EXPECT_EQ(window.Zooming().Chosen(), Zoom::OneAndAHalf) << name;
        QTest::keyClick(view.focus, Qt::Key_0, Qt::ControlModifier);
        EXPECT_EQ(window.Zooming().Chosen(), Zoom::Natural) << name;
        // Puts back another pace. If Fast were left standing, the check of Ctrl+3 would pass for
        // the next window even if the key did nothing there.
        window.Actions().Find(ActionName::Pace, 1)->trigger();
    }
}

// Opens the inspector before the seed and the options are set, so that it has to follow those
// changes, and leaves it with no run started. Tests that need a world in the middle of a run call
// PauseInTheThirdRound.
class InspectorTest : public WindowTest {
protected:
    InspectorTest() {
        window.Actions().Find(ActionName::Inspector)->trigger();
        window.SetSeed(11);
        form().groupCountChoice->SetItemIndex(1);  // three groups
        form().discriminationChoice->SetItemIndex(1);  // with discrimination
    }
    ImpactInspector& inspector() { return window.Inspector(); }
    /// Starts a run and pauses it in its third round.
    void PauseInTheThirdRound() {
        window.Actions().Find(ActionName::Start)->trigger();
        Wait(600ms);
        window.Actions().Find(ActionName::Pause)->trigger();
        // ASSERT_EQ may only stand in a function returning void, and on failure it leaves this
        // helper, not the test that called it.
        ASSERT_EQ(player().Run()->Round(), 3);
    }
};

// Computes each group's field anew from the model and holds it against both the inspector's
// numbers and the pixels of its map, so a wrong field and a wrong colour show up separately.
TEST_F(InspectorTest, EachCellShowsTheColourOfItsImpactOnTheScale) {
    EXPECT_EQ(inspector().windowTitle(), "Vantiro 2021: Impact");
    PauseInTheThirdRound();
    for (int group = 1; group <= 3; ++group) {
        // The list counts from 0 and the groups from 1, so group 3 is item 2.
        inspector().GroupChoice->setCurrentIndex(group - 1);
        auto expected = std::make_unique<ImpactGrid>();
        // NoCell means that no cell is taken as vacated: this is the field for the group at large,
        // not for the turn of one agent.
        ComputeImpactField(world(), form().CurrentSettings(), static_cast<uint8_t>(group), NoCell, *expected);
        const ImpactGrid& field = inspector().Field();
        const HeatScale scale(inspector().Low(), inspector().High());
        const QImage& map = inspector().HeatMap->image();
        bool darkest = false, brightest = false;
        for (int32_t row = 1; row <= GridSize; ++row) {
            for (int32_t col = 1; col <= GridSize; ++col) {
                ASSERT_EQ(field[row][col], (*expected)[row][col]);
                // Cells are 8 pixels wide, rows run along x and both coordinates count from 1. Row
                // 3 covers x 16 to 23, and 8 * 3 - 4 = 20 lies in its middle, clear of the
                // coloured edge.
                const QRgb centre = map.pixel(8 * row - 4, 8 * col - 4);
                ASSERT_EQ(centre, scale.ColourOf(field[row][col]).rgb()) << row << "," << col;
                darkest |= centre == HeatScale::At(0).rgb();
                brightest |= centre == HeatScale::At(1).rgb();
            }
        }
        // Both ends of the scale must occur on the map. Low and High set wider than the field
        // would still match cell by cell above, but could leave an end unused.
        EXPECT_TRUE(darkest && brightest) << "group " << group;
        EXPECT_EQ(inspector().ScaleLow->text(), QString::number(inspector().Low(), 'g', 4));
        EXPECT_EQ(inspector().ScaleHigh->text(), QString::number(inspector().High(), 'g', 4));
        EXPECT_EQ(inspector().ScaleTitle->text(), QStringLiteral("Impact for group %1").arg(group));
    }
    // Agents' cells wear their group's colour round the edge.
    const Agent& agent = world().AgentTable[5];
    // This is the first pixel of the agent's cell: row 3, column 2 begins at (16, 8). The loop
    // above has already shown that the centre keeps the colour of the impact.
    EXPECT_EQ(inspector().HeatMap->image().pixel(8 * (agent.Row - 1), 8 * (agent.Col - 1)), GroupColour(agent.Group).rgb());
}

// Works out the agent's turn with PreviewTurn and expects the inspector to show the same field,
// numbers and destinations once the agent's cell is clicked.
TEST_F(InspectorTest, APinnedAgentShowsHowItsNextTurnWouldDecide) {
    PauseInTheThirdRound();
    // An agent that has somewhere better to go.
    const WorldState& world = player().World();
    const RunSettings settings = player().Run()->Settings();
    int32_t agent = 1;
    for (; agent <= AgentCount; ++agent) {
        const TurnPreview preview = PreviewTurn(world, settings, agent);
        if (preview.BestImpact > preview.OwnImpact) break;
    }
    // If no agent had a better cell, the loop would end at AgentCount + 1, and the preview below
    // would be asked for an agent that does not exist.
    ASSERT_LE(agent, AgentCount);
    const TurnPreview expected = PreviewTurn(world, settings, agent);
    const CellPos cell = expected.Cell;
    inspector().Click(cell);
    EXPECT_EQ(inspector().Pinned(), cell);
    // The field as its turn sees it: its group's, its own cell vacated.
    auto seen = std::make_unique<ImpactGrid>();
    ComputeImpactField(world, settings, expected.Group, cell, *seen);
    EXPECT_EQ(inspector().Field(), *seen);
    EXPECT_NE(inspector().ScaleTitle->text().indexOf(QStringLiteral("agent %1's turn sees it (its cell vacated)").arg(agent)), -1);
    const std::string panel = inspector().Panel->text().toStdString();
    // Seventeen significant digits tell any two doubles apart, so the panel must show exactly the
    // model's value and not a rounded one.
    const auto exact = [](double value) { return QString::number(value, 'g', 17).toStdString(); };
    const auto shows = [&panel](const QString& text) { return panel.find(text.toStdString()) != std::string::npos; };
    EXPECT_TRUE(shows(QStringLiteral("agent %1 of group %2").arg(agent).arg(expected.Group))) << panel;
    EXPECT_TRUE(shows(QStringLiteral("impact at its own cell:  %1").arg(QString::fromStdString(exact(expected.OwnImpact)))))
        << panel;
    EXPECT_TRUE(shows(QString::fromStdString(exact(expected.BestImpact)))) << panel;
    EXPECT_TRUE(shows(QStringLiteral("tied best cells: %1").arg(expected.Destinations.size()))) << panel;
    // The text breaks off at "entr" so that it matches both "entry" and "entries", whatever the
    // count.
    EXPECT_TRUE(shows(QStringLiteral("(%1 entr").arg(expected.Candidates->Count))) << panel;
    // Its destinations are framed in white inside their edge, their centres the field's.
    for (const Destination& destination : expected.Destinations) {
        const QImage& map = inspector().HeatMap->image();
        // The white frame lies one pixel inside the cell, next to the edge that carries an agent's
        // group colour: for row 3, column 2 this is pixel (17, 9), while the centre checked next
        // is (20, 12).
        EXPECT_EQ(map.pixel(8 * (destination.Cell.Row - 1) + 1, 8 * (destination.Cell.Col - 1) + 1), qRgb(255, 255, 255));
        const QRgb centre = map.pixel(8 * destination.Cell.Row - 4, 8 * destination.Cell.Col - 4);
        EXPECT_EQ(centre, HeatScale(inspector().Low(), inspector().High())
                              .ColourOf(inspector().Field()[destination.Cell.Row][destination.Cell.Col])
                              .rgb());
    }
    // The next click lets it go.
    inspector().Click(cell);
    EXPECT_FALSE(inspector().Pinned());
}

// Plays a run that is looked into heavily while paused and compares it with the same run played
// without any window. Had a look drawn a random number or altered the world, the later turns would
// part from it and show in the log or the final grid.
TEST_F(InspectorTest, LookingDrawsNothingAndChangesNothing) {
    BusyRuns();
    form().roundLimitChoice->SetItemIndex(0);  // 50 rounds
    window.show();
    Settle();
    PauseInTheThirdRound();
    // Everywhere, on both maps, pinned and not.
    for (int32_t row = 1; row <= GridSize; row += 4) {
        for (int32_t col = 1; col <= GridSize; col += 6) {
            inspector().Hover(CellPos{row, col});
            form().mapBox->Clicked(QPoint(8 * row - 4, 8 * col - 4));
            // Row and column change places here, so the click mostly falls on another cell than
            // the hover. Both run from 1 to GridSize, so the swapped pair is still on the map.
            inspector().Click({col, row});
        }
    }
    inspector().GroupChoice->setCurrentIndex(2);
    window.Actions().Find(ActionName::Pause)->trigger();  // resumes
    PlayToTheEnd();
    // The form's settings have not been touched since the start, so they still describe the run
    // just played.
    const auto expected = HeadlessRun(form().CurrentSettings(), 5);
    EXPECT_EQ(MemoLines(form()), expected.Log);
    EXPECT_EQ(GridText(world()), expected.Grid);
}

// Hovering works before any run, and a click is refused during one: nothing gets pinned and the
// panel asks for a pause instead.
TEST_F(InspectorTest, ACellCanBeLookedIntoOnlyWhileNoRunPlays) {
    inspector().Hover(CellPos{3, 4});
    EXPECT_NE(inspector().Panel->text().indexOf("Cell (3, 4)"), -1);
    BusyRuns();
    window.Actions().Find(ActionName::Start)->trigger();
    Wait(100ms);
    inspector().Click({5, 5});
    EXPECT_FALSE(inspector().Pinned());
    EXPECT_NE(inspector().Panel->text().indexOf("Pause the run"), -1);
    // While it plays, the map still follows the world.
    auto expected = std::make_unique<ImpactGrid>();
    // Group 1 is the choice the inspector opens with, and NoCell fits because the refused click
    // left nothing pinned.
    ComputeImpactField(world(), player().Run()->Settings(), 1, NoCell, *expected);
    EXPECT_EQ(inspector().Field(), *expected);
}

TEST_F(InspectorTest, EveryCaptionFitsInEveryWindowAtTheSizeItOpensWith) {
    // Each window showing its longest texts: the inspector an agent's turn under a global
    // search, the bars of the main window a paused run in a world of its own with a seed from
    // the clock, the dialogs their messages.
    window.show();
    form().searchChoice->SetItemIndex(3);  // Global
    WorldSettings wide;
    wide.Rows = 110;
    wide.Cols = 80;
    wide.Radius = 7;
    window.SetWorld(wide);
    window.SetSeed(std::nullopt);
    window.Actions().Find(ActionName::Measures)->trigger();
    Settle();
    PauseInTheThirdRound();
    const WorldState& shown = world();
    int32_t agent = 1;
    // The agent is looked for because the seed is left to the clock. The bound is this world's own
    // number of agents, checked before each preview so that the search cannot run past the last
    // one.
    for (;; ++agent) {
        ASSERT_LE(agent, shown.Agents());
        const TurnPreview preview = PreviewTurn(shown, player().Run()->Settings(), agent);
        if (preview.BestImpact > preview.OwnImpact) break;
    }
    inspector().Click({shown.AgentTable[agent].Row, shown.AgentTable[agent].Col});
    // Makes sure the long text of a global search is really on show; otherwise the captions could
    // fit merely because a shorter one stood there.
    ASSERT_NE(inspector().Panel->text().indexOf("(the whole grid)"), -1) << inspector().Panel->text().toStdString();
    Settle();
    EXPECT_TRUE(testing::CaptionMisfits(inspector()).empty()) << ::testing::PrintToString(testing::CaptionMisfits(inspector()));
    EXPECT_TRUE(testing::CaptionMisfits(window.Measures()).empty())
        << ::testing::PrintToString(testing::CaptionMisfits(window.Measures()));
    EXPECT_TRUE(testing::CaptionMisfits(window, &form()).empty())
        << ::testing::PrintToString(testing::CaptionMisfits(window, &form()));

    SeedDialog seed(7, &window);
    seed.Field()->setText("4294967296");
    // The number is 2^32, one more than a 32-bit seed can hold, so the dialog refuses it and stays
    // with its message. It is accepted before it is shown so that the size it opens with already
    // has to allow for that message.
    seed.accept();
    seed.show();
    Settle();
    EXPECT_TRUE(testing::CaptionMisfits(seed).empty()) << ::testing::PrintToString(testing::CaptionMisfits(seed));
    window.Actions().Find(ActionName::Stop)->trigger();
    WorldDialog worldDialog(form().CurrentSettings(), &window);
    worldDialog.RowsField->setText("3000");
    worldDialog.accept();
    worldDialog.show();
    Settle();
    // As above, the refused entry must have produced a message before the fit of the captions says
    // anything about it.
    ASSERT_FALSE(worldDialog.Message->text().isEmpty());
    EXPECT_TRUE(testing::CaptionMisfits(worldDialog).empty())
        << ::testing::PrintToString(testing::CaptionMisfits(worldDialog));
}

TEST_F(InspectorTest, ItsKeysAreInTheKeyTable) {
    const auto has = [this](const char* item, const char* key) { return testing::ListsKey(window, item, key); };
    EXPECT_TRUE(has("View > Measures", "Ctrl+M"));
    EXPECT_TRUE(has("View > Impact inspector", "Ctrl+I"));
}

}  // namespace
}  // namespace vantiro
