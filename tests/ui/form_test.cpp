// The form on its own: its controls, their items and keys, and what it shows of a run.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionFrame>
#include <QStyleOptionGroupBox>
#include <QTest>

#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "ui/fonts.h"
#include "ui/form.h"
#include "ui/form_layout.h"
#include "ui/map_view.h"
#include "ui/canvas.h"
#include "ui/paint_box.h"
#include "ui/radio_group.h"
#include "model/run_driver.h"
#include "model/run_log.h"
#include "model/run_settings.h"
#include "model/setting_choices.h"
#include "model/setting_table.h"

namespace vantiro {
namespace {

// Drives the main form without the rest of the window and checks what it lays out, offers, logs
// and draws. The fixture gives each test a fresh form and fixes the default locale, and Settle
// lets posted events run before a shown form is measured or grabbed. Layout tests walk FormLayout,
// option tests set radio groups and read CurrentSettings back, and run tests hand the form to
// ExecuteRun as its display and then look at its log or map. Pictures are compared pixel by pixel
// with a stored image, an enlarged copy or a map drawn afresh.
class FormTest : public ::testing::Test {
protected:
    // The member form is built before this body runs, so the locale set here governs what is
    // formatted afterwards, not the form's construction.
    FormTest() { QLocale::setDefault(QLocale::c()); }
    // The default locale belongs to the whole process, so it is put back even after a test that
    // chose another one.
    ~FormTest() override { QLocale::setDefault(QLocale::system()); }

    static void Settle() {
        // Handling one event can post others, such as a layout followed by a repaint, so the queue
        // is run several times.
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    }

    MainForm form;
};

/// The pairs of controls of `parent` (of the form when null) that overlap on the screen.
std::set<std::pair<std::string, std::string>> Overlaps(const MainForm& form, const QWidget* parent) {
    // Pairs are listed in the order of FormLayout, the earlier control first, so an expected pair
    // must be written in that order too. Controls are compared with siblings alone, because
    // geometry is relative to the parent. A layout name without a control would be dereferenced as
    // null, so the caller checks the names first.
    std::set<std::pair<std::string, std::string>> overlaps;
    std::vector<const QWidget*> controls;
    for (const ControlPlace& place : FormLayout) {
        const auto* control = form.findChild<QWidget*>(QString::fromUtf8(place.Name.data(), static_cast<qsizetype>(place.Name.size())));
        if (control->parentWidget() == (parent ? parent : &form)) controls.push_back(control);
    }
    for (std::size_t i = 0; i < controls.size(); ++i) {
        // Starting at i + 1 takes each pair once and keeps a control from being compared with
        // itself.
        for (std::size_t j = i + 1; j < controls.size(); ++j) {
            if (controls[i]->geometry().intersects(controls[j]->geometry())) {
                overlaps.emplace(controls[i]->objectName().toStdString(), controls[j]->objectName().toStdString());
            }
        }
    }
    return overlaps;
}

TEST_F(FormTest, TheLayoutHoldsTogetherAtEveryZoom) {
    // The controls the layout lays over others: the buttons and groups that stand on the grey
    // panel, and two thin strips across the foot of "SearchDist".
    std::set<std::pair<std::string, std::string>> laidOver{{"shapeChoice", "searchChoice"}, {"thresholdChoice", "searchChoice"}};
    // The panel comes first in these pairs because Overlaps puts the control that is earlier in
    // the layout first.
    for (const char* onPanel : {"startButton", "endButton", "roundLimitChoice", "groupCountChoice", "dFactorChoice", "decayChoice",
                                "shapeChoice", "thresholdChoice", "searchChoice"}) {
        laidOver.emplace("optionPanel", onPanel);
    }
    for (const double zoom : {0.5, 1.0, 1.5, 2.0}) {
        SCOPED_TRACE(zoom);
        form.SetZoom(zoom);
        EXPECT_EQ(form.size(), FormNaturalSize * zoom);
        const QWidget* previous = nullptr;
        for (const ControlPlace& place : FormLayout) {
            const std::string name(place.Name);
            const auto* control = form.findChild<QWidget*>(QString::fromStdString(name));
            ASSERT_NE(control, nullptr) << name;
            const QWidget* parent = control->parentWidget();
            // An empty parent name in the layout stands for the form itself.
            EXPECT_EQ(parent->objectName().toStdString(), place.Parent.empty() ? "mainForm" : std::string(place.Parent)) << name;
            EXPECT_TRUE(parent->rect().contains(control->geometry())) << name << " lies outside its parent";
            // Scaled as a whole: its place and size are the layout's times the zoom, to a pixel.
            const QRectF wanted(QPointF(place.Bounds.topLeft()) * zoom, QSizeF(place.Bounds.size()) * zoom);
            // One pixel of slack allows for rounding: at zoom 0.5 an odd coordinate such as 31
            // falls at 15.5, which no whole pixel can match.
            EXPECT_LE(std::abs(control->x() - wanted.x()), 1) << name;
            EXPECT_LE(std::abs(control->y() - wanted.y()), 1) << name;
            EXPECT_LE(std::abs(control->width() - wanted.width()), 1) << name;
            EXPECT_LE(std::abs(control->height() - wanted.height()), 1) << name;
            // Font sizes are rounded down, so a 13-pixel face at zoom 1.5 is 19 pixels and not 20.
            EXPECT_EQ(control->font().pixelSize(), static_cast<int>(std::floor(place.Pixels * zoom))) << name;
            // Later controls of the same parent lie above earlier ones.
            if (previous && previous->parentWidget() == parent) {
                // Qt keeps siblings in stacking order, so a lower index lies underneath. Only
                // neighbours in the layout with the same parent are compared.
                EXPECT_LT(parent->children().indexOf(previous), parent->children().indexOf(control)) << name;
            }
            previous = control;
        }
        EXPECT_EQ(Overlaps(form, nullptr), laidOver);
        EXPECT_TRUE(Overlaps(form, form.optionPanel).empty());
    }
    // The positions below are in unscaled pixels, so the zoom of 2.0 left by the loop has to be
    // undone first.
    form.SetZoom(1);
    // The map and the chart, which the views and the saves draw, stand where they always stood.
    EXPECT_EQ(form.mapBox->geometry(), QRect(30, 46, 440, 440));
    EXPECT_EQ(form.evolutionChart->geometry(), QRect(486, 142, 251, 352));
    EXPECT_EQ(form.titleCaption->text(), "Vantiro 2021 move model");
    EXPECT_EQ(form.versionCaption->text(), "Demo Ver.4  2021.07.09");
    EXPECT_EQ(form.roundCaption->text(), "Round");
    EXPECT_EQ(form.turnCaption->text(), "Iteration");
    EXPECT_EQ(form.startButton->text(), "Start");
    EXPECT_EQ(form.endButton->text(), "End");
    EXPECT_TRUE(form.endButton->isDefault());
    EXPECT_EQ(form.variableThresholdBox->text(), "variable thrs");
    EXPECT_FALSE(form.variableThresholdBox->isChecked());
    EXPECT_TRUE(form.roundCounter->text().isEmpty());
    EXPECT_TRUE(form.runLog->toPlainText().isEmpty());
}

TEST_F(FormTest, AtOneHundredPercentTheFormIsPixelForPixelWhatItWas) {
    // The form as it looked before it had a layout table or a zoom, drawn offscreen with the
    // fonts the set-up installs.
    const QImage before(QStringLiteral(VANTIRO_TEST_DATA "/form-at-100.png"));
    // A missing or unreadable file gives a null image, which is reported here and not as a
    // difference in size.
    ASSERT_FALSE(before.isNull());
    form.show();
    // Going up to 2 and back shows that a zoom leaves nothing behind, such as sizes rounded from
    // already scaled ones.
    for (const double zoom : {1.0, 2.0, 1.0}) {
        form.SetZoom(zoom);
        Settle();
    }
    // Both pictures are brought to one format so that equal colours give equal pixel values.
    const QImage now = form.grab().toImage().convertToFormat(before.format());
    ASSERT_EQ(now.size(), before.size());
    // Differences are added up so that a mismatch gives one failure with a count, not one message
    // for each pixel.
    int differing = 0;
    for (int y = 0; y < now.height(); ++y) {
        for (int x = 0; x < now.width(); ++x) differing += now.pixel(x, y) != before.pixel(x, y);
    }
    EXPECT_EQ(differing, 0);
}

TEST_F(FormTest, OptionGroupsOfferTheirItemsWithTheirDefaults) {
    // The default is an index into items, counted from 0: 1 for "Rounds" means "100", and 5 for
    // "Distance Par" means "4".
    struct Group {
        RadioGroup* group;
        const char* caption;
        QStringList items;
        int defaultItem;
    };
    const Group groups[] = {
        {form.roundLimitChoice, "Rounds", {"50", "100", "150", "500"}, 1},
        {form.discriminationChoice, "Minority Discr", {"None", "Exists"}, 0},
        {form.groupCountChoice, "N Groups", {"2", "3", "4"}, 0},
        {form.dFactorChoice, "d_factor", {"0.0", "0.5", "1.0", "1.5"}, 0},
        {form.decayChoice, "Distance Par", {"nb", "0", "1", "2", "3", "4"}, 5},
        {form.shapeChoice, "impact(dist)", {"d^2", "d", "d^1/2", "d^1/4", "R U"}, 1},
        {form.thresholdChoice, "Threshold", {"0.1", "0.3", "0.5", "0.7", "1.0", "2.0"}, 2},
        {form.tFactorChoice, "t_factor", {"0.5", "1.0", "3.0", "5.0"}, 1},
        {form.searchChoice, "SearchDist", {"3", "6", "9", "Global"}, 2},
    };
    for (const Group& g : groups) {
        EXPECT_EQ(g.group->title(), g.caption);
        // A wrong count has to stop the test here, before the loop asks the group for items by
        // index.
        ASSERT_EQ(g.group->ItemCount(), g.items.size()) << g.caption;
        for (int i = 0; i < g.items.size(); ++i) EXPECT_EQ(g.group->Item(i)->text(), g.items[i]);
        EXPECT_EQ(g.group->ItemIndex(), g.defaultItem) << g.caption;
    }
    // The form as it opens stands for the defaults of every front end.
    EXPECT_TRUE(form.CurrentSettings() == RunSettings{});
}

TEST_F(FormTest, TheControlsThatChangeNothingSaySo) {
    for (RadioGroup* inert : {form.thresholdChoice, form.tFactorChoice, form.dFactorChoice}) {
        EXPECT_NE(inert->toolTip().indexOf("\"" + inert->title() + "\" has no effect in this model"), -1)
            << inert->title().toStdString();
        // Mirrors the chosen index. These groups have an even number of items, so the choice
        // really changes: item 2 of 6 becomes item 3, and item 0 of 4 becomes item 3. With an odd
        // number the middle item would stay chosen and the test would prove nothing.
        inert->SetItemIndex(inert->ItemCount() - 1 - inert->ItemIndex());
    }
    EXPECT_NE(form.variableThresholdBox->toolTip().indexOf("\"variable thrs\" has no effect in this model"), -1);
    form.variableThresholdBox->setChecked(true);
    // As they say: the settings are those of a form left alone.
    EXPECT_TRUE(form.CurrentSettings() == RunSettings{});
    // Those that change the run say nothing of the kind.
    for (RadioGroup* option : {form.roundLimitChoice, form.discriminationChoice, form.groupCountChoice, form.decayChoice, form.shapeChoice,
                               form.searchChoice}) {
        EXPECT_EQ(option->toolTip().indexOf("no effect"), -1) << option->title().toStdString();
    }
}

TEST_F(FormTest, EachItemGivesTheSettingOfItsCaption) {
    // The captions' meanings are checked against the model in setting_vocabulary_test; here
    // the form must pass on the value of the caption it shows.
    const auto check = [this](RadioGroup* group, const auto& table, auto field) {
        // Items and table rows are matched by index, so the two must be in the same order. The
        // field function picks out the one setting that the group should change.
        for (int i = 0; i < group->ItemCount(); ++i) {
            group->SetItemIndex(i);
            const std::string caption(table[static_cast<std::size_t>(i)].Caption);
            EXPECT_EQ(group->Item(i)->text().toStdString(), caption);
            EXPECT_TRUE(field(form.CurrentSettings()) == table[static_cast<std::size_t>(i)].Value) << caption;
        }
    };
    check(form.groupCountChoice, GroupChoices, [](const RunSettings& s) { return s.GroupCount; });
    check(form.discriminationChoice, DiscriminationChoices, [](const RunSettings& s) { return s.MinorityDiscrimination; });
    check(form.roundLimitChoice, RoundChoices, [](const RunSettings& s) { return s.RoundLimit; });
    check(form.searchChoice, SearchChoices, [](const RunSettings& s) { return s.Search; });
    check(form.decayChoice, DecayChoices, [](const RunSettings& s) { return s.DecayOption; });
    check(form.shapeChoice, ShapeChoices, [](const RunSettings& s) { return s.Shape; });
}

// The table of settings decides which setting each option group stands for: a choice of the
// table is offered item for item, in its order, and no world setting has an option.
TEST_F(FormTest, EachSettingOfChoicesHasAnOptionOfThoseChoices) {
    int shown = 0;
    for (const SettingDescription& setting : SettingTable()) {
        // A null result means that the form has no option for the setting. That is required of
        // world settings and allowed for others without a list of choices.
        RadioGroup* group = form.OptionOf(setting.Key);
        if (setting.World) {
            EXPECT_EQ(group, nullptr) << setting.Name;
            continue;
        }
        const bool choices = !setting.Choices.empty();
        ASSERT_TRUE(group != nullptr || !choices) << setting.Name << " has choices and no option";
        if (group == nullptr) continue;
        ++shown;
        std::set<std::string> given;
        for (int i = 0; i < group->ItemCount(); ++i) {
            group->SetItemIndex(i);
            const std::string text = SettingText(setting.Key, form.CurrentSettings());
            // The insertion fails when an earlier item gave the same text, so two items that set
            // the same value are caught.
            EXPECT_TRUE(given.insert(text).second) << setting.Name << ": two items give " << text;
            if (choices) {
                // With more items than choices, at() throws and fails the test; the size check
                // after the loop catches fewer items than choices.
                EXPECT_EQ(text, setting.Choices.at(static_cast<std::size_t>(i))) << setting.Name;
            }
        }
        if (choices) {
            EXPECT_EQ(given.size(), setting.Choices.size()) << setting.Name;
        }
        group->SetItemIndex(0);
    }
    // Guards against a loop that finds no options and so passes without checking. Of the form's
    // nine groups, the three that have no effect are not among the six.
    EXPECT_EQ(shown, 6);
}

/// One round of the default world with a search of 3 rings from `seed`, shown by `form`.
void PlayOneRound(MainForm& form, uint32_t seed) {
    // The random source and the world last for this call alone. What the tests look at afterwards
    // is what the form kept as the display of the run.
    RunSettings settings;
    settings.RoundLimit = 1;
    settings.Search = {3};
    MersenneSource random(seed);
    WorldState world;
    ExecuteRun(settings, form, world, random);
}

TEST_F(FormTest, AMoveRepaintsOnlyItsTwoCells) {
    // Watches the first turns of a run: between two turns only the moved agent's cells change.
    struct MoveWatch : MainForm {
        // The map as it was at the previous watched turn, null until the first one has been seen.
        QImage last;
        // The cells redrawn since that turn, as row and column counted from 1.
        std::set<std::pair<int, int>> repainted;
        int turns = 0, strayPixels = 0, moves = 0;
        // The comparison comes before the base class shows the turn, while the set still describes
        // what was redrawn since the last one.
        void ShowTurn(int32_t t) override {
            // Comparing whole pictures is slow, so the watch ends after 400 turns and the rest of
            // the round just plays.
            if (turns < 400) {
                const QImage& now = mapBox->image();
                if (!last.isNull()) {
                    for (int y = 0; y < MapHeight; ++y) {
                        for (int x = 0; x < MapWidth; ++x) {
                            // A cell is 8 pixels square here, and rows run along x while columns
                            // run along y. Pixel (17, 5) belongs to row 17 / 8 + 1 = 3 and column
                            // 5 / 8 + 1 = 1. A changed pixel whose cell was not announced counts
                            // as stray.
                            if (now.pixel(x, y) != last.pixel(x, y) && !repainted.count({x / 8 + 1, y / 8 + 1})) ++strayPixels;
                        }
                    }
                }
                // The image is a reference to the one the form goes on drawing into, so the
                // earlier state has to be kept as a copy.
                last = now.copy();
                repainted.clear();
                ++turns;
            }
            MainForm::ShowTurn(t);
        }
        void RepaintCell(int32_t row, int32_t col, int32_t group) override {
            repainted.insert({row, col});
            // Adds one for each cell redrawn during the watched turns.
            moves += turns < 400;
            MainForm::RepaintCell(row, col, group);
        }
    } watch;
    // The watching form takes part in the run here, and the fixture's own form stays idle.
    PlayOneRound(watch, 3);
    // Without moves there would be no stray pixels either, so the next check needs this one to
    // mean something.
    EXPECT_GT(watch.moves, 20);
    EXPECT_EQ(watch.strayPixels, 0);
}

// Sizes and the number of agents for one case. A case with 0 agents must still give a world in
// which agents move, since the test asks for moves.
struct MapWorld {
    int32_t rows, cols, agents;
};

// FormTest is already a googletest Test, so the parameter comes from the interface class;
// TestWithParam would bring in a second Test base.
class FormMapTest : public FormTest, public ::testing::WithParamInterface<MapWorld> {};

TEST_P(FormMapTest, AfterARoundOfMovesTheMapIsThatOfTheGrid) {
    // Whole cells outlined, whole cells too small for an outline, pixels of several cells.
    RunSettings settings;
    settings.RoundLimit = 1;
    settings.Search = {3};
    settings.World.Rows = GetParam().rows;
    settings.World.Cols = GetParam().cols;
    settings.World.Agents = GetParam().agents;
    settings.World.Radius = 3;
    // Settings that the model would refuse are reported here, before a run is tried with them.
    ASSERT_FALSE(SettingsProblem(settings));
    MersenneSource random(5);
    WorldState world;
    // The form's map is kept up to date move by move, so a round without moves would leave nothing
    // to compare.
    ASSERT_GT(ExecuteRun(settings, form, world, random).MovesLastRound, 0);
    // A new QImage starts with undefined contents, so the drawing below has to cover the picture
    // before it is compared. It is drawn in one go from the final world, in contrast to the form's
    // map, which was updated during the run.
    QImage expected(MapWidth, MapHeight, QImage::Format_RGB32);
    Canvas canvas(expected);
    StrategyMap(canvas, 800, 760);
    DrawMap(canvas, world);
    const QImage& shown = form.mapBox->image();
    ASSERT_EQ(shown.size(), expected.size());
    int wrong = 0;
    for (int y = 0; y < MapHeight; ++y) {
        for (int x = 0; x < MapWidth; ++x) wrong += shown.pixel(x, y) != expected.pixel(x, y);
    }
    EXPECT_EQ(wrong, 0);
}

// The worlds with a stated number of agents leave many cells empty to move into: 300 agents on 31
// x 23 = 713 cells, 20000 on 90000 and 30000 on 300000.
INSTANTIATE_TEST_SUITE_P(Worlds, FormMapTest,
                         ::testing::Values(MapWorld{110, 80, 0}, MapWorld{31, 23, 300}, MapWorld{300, 300, 20000},
                                           MapWorld{600, 500, 30000}));

TEST_F(FormTest, TheTurnCounterShowsEveryDigitOfALargeWorldsTurns) {
    form.show();
    Settle();
    QStyleOptionFrame frame;
    frame.initFrom(form.turnCounter);
    // initFrom fills in the general parts of the option alone; without the frame's width the style
    // would give too much room.
    frame.lineWidth = form.turnCounter->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &frame, form.turnCounter);
    const int room = form.turnCounter->style()->subElementRect(QStyle::SE_LineEditContents, &frame, form.turnCounter).width() - 4;
    struct Case {
        int32_t turn;
        // Whether the number needs a smaller font than the usual 13 pixels to fit.
        bool smaller;  // than the form's face
    };
    // The short number comes last to show that the font grows back after the long ones have shrunk
    // it.
    for (const Case c : {Case{2500, false}, Case{99999, true}, Case{4194303, true}, Case{7, false}}) {
        form.ShowTurn(c.turn);
        // ShowTurn is given the number first, and this call has to follow before the field's text
        // and font are read.
        form.ShowTurnCounter();
        EXPECT_EQ(form.turnCounter->text(), QString::number(c.turn));
        EXPECT_LE(QFontMetrics(form.turnCounter->font()).horizontalAdvance(form.turnCounter->text()), room) << c.turn;
        EXPECT_EQ(form.turnCounter->font().pixelSize() < 13, c.smaller) << c.turn;
        EXPECT_EQ(form.turnCounter->font().family(), form.roundCounter->font().family());
    }
}

TEST_F(FormTest, TheThinStripsAreOutOfTheKeyboardOrder) {
    form.show();
    Settle();
    // Tab stops at the chosen button of a group, so the choices are set to make the expected names
    // below certain: "50" here and "3" for the search.
    form.roundLimitChoice->SetItemIndex(0);
    form.searchChoice->SetItemIndex(0);
    form.startButton->setFocus();
    // The list begins and ends with the start button, so the Tab key must go once round the whole
    // form with no other stops.
    const char* expected[] = {"startButton", "endButton",       "discriminationChoice/None", "variableThresholdBox",      "roundCounter",
                              "turnCounter",   "runLog",         "roundLimitChoice/50",   "groupCountChoice/2",  "decayChoice/4",
                              "searchChoice/3", "startButton"};
    for (const char* name : expected) {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QString shown = focus->objectName();
        // A radio button is named by its group and its caption, as in "decayChoice/4".
        if (auto* item = qobject_cast<QRadioButton*>(focus)) shown = item->parentWidget()->objectName() + "/" + item->text();
        EXPECT_EQ(shown.toStdString(), name);
        QTest::keyClick(focus, Qt::Key_Tab);
    }
    for (RadioGroup* strip : {form.dFactorChoice, form.shapeChoice, form.thresholdChoice, form.tFactorChoice}) {
        // The policy is checked on each button, since it is the buttons and not the group that
        // take the focus.
        for (int i = 0; i < strip->ItemCount(); ++i) EXPECT_EQ(strip->Item(i)->focusPolicy(), Qt::NoFocus);
    }
}

TEST_F(FormTest, EnterPressesEndButNotWhileARunIsGoing) {
    form.show();
    Settle();
    form.SetRunGoing(true);
    EXPECT_FALSE(form.startButton->isEnabled());
    // Disabling the start button must not pass the focus to End, where the Enter key would close
    // the form during a run.
    EXPECT_EQ(QApplication::focusWidget(), form.mapBox);
    QTest::keyClick(form.mapBox, Qt::Key_Return);
    EXPECT_TRUE(form.isVisible());
    form.SetRunGoing(false);
    // Enter in a field presses the form's default button, which is End, and the form closes.
    form.roundCounter->setFocus();
    QTest::keyClick(form.roundCounter, Qt::Key_Return);
    EXPECT_FALSE(form.isVisible());
}

TEST_F(FormTest, TheLogTakesNoTypingItIsSavedAsTheRunsWroteIt) {
    form.show();
    Settle();
    form.LogRunCommand("vantiro-run --seed 7");
    form.LogRound(1, 1182);
    // The text is noted after the program's own lines are in, so the check below covers both added
    // and deleted characters.
    const QString written = form.runLog->toPlainText();
    form.runLog->setFocus();
    QTest::keyClicks(form.runLog, "HELLO");
    QTest::keyClick(form.runLog, Qt::Key_Return);
    QTest::keyClick(form.runLog, Qt::Key_Backspace);
    EXPECT_EQ(form.runLog->toPlainText(), written);
}

TEST_F(FormTest, AZoomLeavesTheLogFollowingItsLines) {
    form.show();
    Settle();
    form.LogRunCommand("vantiro-run --seed 7");
    // Enough lines to overflow the log; with nothing to scroll, value and maximum would both be 0
    // and the checks would pass emptily.
    for (int32_t round = 1; round <= 40; ++round) form.LogRound(round, 100);
    Settle();
    const QScrollBar* scroll = form.runLog->verticalScrollBar();
    ASSERT_EQ(scroll->value(), scroll->maximum());
    for (const double zoom : {1.5, 2.0, 1.0}) {
        form.SetZoom(zoom);
        // The line is added before the events of the zoom are handled, so following the end must
        // survive both changes at once.
        form.LogRound(41, 100);
        Settle();
        EXPECT_EQ(scroll->value(), scroll->maximum()) << zoom;
    }
    // Scrolled back by the user, it stays there.
    form.runLog->verticalScrollBar()->setValue(3);
    form.LogRound(42, 100);
    form.SetZoom(1.5);
    Settle();
    EXPECT_EQ(scroll->value(), 3);
}

TEST_F(FormTest, AZoomedChartEnlargesItsPictureAndWritesItsWordsAnew) {
    form.show();
    form.SetZoom(2);
    Settle();
    const QImage natural = form.evolutionChart->image();
    // The fast transformation smooths nothing: each pixel becomes a block of 2 x 2 of the same
    // colour, which makes an exact comparison possible.
    const QImage enlarged = natural.scaled(natural.size() * 2, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    const QImage shown = form.evolutionChart->grab().toImage().convertToFormat(enlarged.format());
    ASSERT_EQ(shown.size(), enlarged.size());
    // Counts the differing pixels in the rows from top up to, but not including, bottom.
    const auto differing = [&](int top, int bottom) {
        int count = 0;
        for (int y = top; y < bottom; ++y) {
            for (int x = 0; x < shown.width(); ++x) count += shown.pixel(x, y) != enlarged.pixel(x, y);
        }
        return count;
    };
    // The axes and bands pixel for pixel, each a block of 2 x 2; the title written sharp, not
    // enlarged.
    EXPECT_EQ(differing(80, 640), 0);
    // Equal rows here would mean that the title had been enlarged with the picture and not written
    // at the new size.
    EXPECT_GT(differing(0, 40), 0);
}

TEST_F(FormTest, TheFinalReportUsesTheLocalesDecimalSeparator) {
    // Set before the run, because the report's numbers are turned into text while it plays; the
    // fixture's destructor puts the locale back.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    PlayOneRound(form, 7);
    EXPECT_TRUE(form.runLog->toPlainText().endsWith(" 0,0 1,0 1,0\n 1,0 0,0 2,0\n 1,0 2,0 0,0"))
        << form.runLog->toPlainText().toStdString();
}

TEST_F(FormTest, EveryCaptionAndItemFitsItsControlAtEveryZoom) {
    form.show();
    // Misfits are gathered over all the zooms and controls and reported together, so one run of
    // the test shows the whole list.
    std::vector<std::string> misfits;
    double zoom = 1;
    // Records a text wider than its room. The same test serves for heights, with the text marked
    // so that the message tells them apart.
    const auto check = [&misfits, &zoom](const QWidget* control, const QString& text, int advance, int room) {
        if (advance > room) {
            misfits.push_back(control->objectName().toStdString() + " '" + text.toStdString() + "' at " + std::to_string(zoom) +
                              ": " + std::to_string(advance) + " px in " + std::to_string(room));
        }
    };
    for (const double shown : {1.0, 1.5, 2.0}) {
        zoom = shown;
        form.SetZoom(zoom);
        Settle();
        for (QLabel* label : {form.roundCaption, form.turnCaption, form.titleCaption, form.versionCaption}) {
            const QFontMetrics metrics(label->font());
            check(label, label->text(), metrics.horizontalAdvance(label->text()), label->contentsRect().width());
            check(label, label->text() + " (height)", metrics.height(), label->contentsRect().height());
        }
        for (QPushButton* button : {form.startButton, form.endButton}) {
            QStyleOptionButton option;
            option.initFrom(button);
            // The margin is taken off on both sides, then the icon's width and 4 more pixels,
            // which leaves the room for the words.
            const int frame = 2 * button->style()->pixelMetric(QStyle::PM_ButtonMargin, &option, button);
            const int room = button->width() - frame - button->iconSize().width() - 4;
            check(button, button->text(), QFontMetrics(button->font()).horizontalAdvance(button->text()), room);
        }
        {
            QStyleOptionButton option;
            option.initFrom(form.variableThresholdBox);
            const QStyle* style = form.variableThresholdBox->style();
            // The caption gets what remains beside the tick box and the gap after it.
            const int room = form.variableThresholdBox->width() - style->pixelMetric(QStyle::PM_IndicatorWidth, &option) -
                             style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, &option);
            check(form.variableThresholdBox, form.variableThresholdBox->text(), QFontMetrics(form.variableThresholdBox->font()).horizontalAdvance(form.variableThresholdBox->text()),
                  room);
        }
        for (RadioGroup* group : form.findChildren<RadioGroup*>()) {
            QStyleOptionGroupBox box;
            box.initFrom(group);
            // initFrom knows nothing of a title, so the text, the parts shown and the alignment
            // are filled in by hand; the style needs them to place the label.
            box.text = group->title();
            box.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
            box.textAlignment = group->alignment();
            const QStyle* style = group->style();
            const QRect label = style->subControlRect(QStyle::CC_GroupBox, &box, QStyle::SC_GroupBoxLabel, group);
            // The label's rectangle is cut to the group's own width, since what sticks out is not
            // seen. The 1 is added because right() is the last pixel inside: from 8 to 57 is 50
            // pixels.
            check(group, group->title(), QFontMetrics(group->font()).horizontalAdvance(group->title()),
                  std::min(label.right(), group->width() - 1) - std::max(label.left(), 0) + 1);
            // Below the title, and inside the frame's one-pixel lines.
            const QRect contents = group->rect().adjusted(1, group->contentsRect().top(), -1, -1);
            // The limit grows with the zoom, so a group is judged the same at each size: below 10
            // pixels at 1.0, below 20 at 2.0.
            const bool strip = group->height() < 10 * zoom;  // the thin strips show no items
            for (int i = 0; i < group->ItemCount(); ++i) {
                QRadioButton* item = group->Item(i);
                QStyleOptionButton option;
                option.initFrom(item);
                const int room = item->width() - item->style()->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, &option) -
                                 item->style()->pixelMetric(QStyle::PM_RadioButtonLabelSpacing, &option);
                check(item, group->objectName() + "/" + item->text(), QFontMetrics(item->font()).horizontalAdvance(item->text()),
                      room);
                // Captions in a strip are still measured for width above; the checks of place and
                // height are left out.
                if (strip) continue;
                // Inside the frame, below its title, and within the box.
                if (!contents.contains(item->geometry())) {
                    misfits.push_back(group->objectName().toStdString() + "/" + item->text().toStdString() +
                                      " lies outside the group's frame");
                }
                // The round indicator has a fixed size of the style's choosing, so a row that is
                // too low would cut it off.
                const int indicator = item->style()->pixelMetric(QStyle::PM_ExclusiveIndicatorHeight, &option);
                check(item, group->objectName() + "/" + item->text() + " (height)", indicator, item->height());
            }
        }
    }
    EXPECT_TRUE(misfits.empty()) << ::testing::PrintToString(misfits);
}

}  // namespace
}  // namespace vantiro
