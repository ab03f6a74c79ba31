#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "main_window.h"
#include "map_view.h"
#include "paint_box.h"
#include "radio_group.h"
#include "run_driver.h"
#include "run_log.h"
#include "setting_choices.h"

namespace vantiro {
namespace {

/// The window, watched: counts PaintB1 and lets a test act at the start of a round.
class WatchedForm : public TForm1 {
public:
    int Paints = 0;
    int PaintsDuringRun = 0;
    std::function<void(int32_t)> AtRound;

    void PaintB1() override {
        ++Paints;
        TForm1::PaintB1();
    }
    void ShowRound(int32_t roundNo) override {
        TForm1::ShowRound(roundNo);
        if (AtRound) AtRound(roundNo);
    }
    void FinalReport(const WorldState& world) override {
        PaintsDuringRun = Paints;
        TForm1::FinalReport(world);
    }
};

/// The same run without a window, as its log lines.
std::vector<std::string> HeadlessLog(const RunSettings& settings, uint32_t seed) {
    std::vector<std::string> lines;
    RunLogLines collector([&lines](const std::string& line) { lines.push_back(line); });
    auto world = std::make_unique<WorldState>();
    MersenneSource random(seed);
    ExecuteRun(settings, collector, *world, random);
    return lines;
}

std::vector<std::string> MemoLines(const TForm1& form) {
    std::vector<std::string> lines;
    for (const QString& line : form.Memo1->toPlainText().split('\n')) lines.push_back(line.toStdString());
    return lines;
}

class MainWindowTest : public ::testing::Test {
protected:
    MainWindowTest() {
        QLocale::setDefault(QLocale::c());
        form.SeedForTesting(7);
        // Short runs: 50 rounds, search distance 3.
        form.RadioGroup1->SetItemIndex(0);
        form.RadioGroup9->SetItemIndex(0);
    }
    ~MainWindowTest() override { QLocale::setDefault(QLocale::system()); }

    void Settle() {
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    }

    WatchedForm form;
};

TEST_F(MainWindowTest, ControlsStandWhereTheLayoutPutsThem) {
    struct Place {
        const char* name;
        const char* parent;
        QRect bounds;
    };
    const Place places[] = {
        {"Label3", "Form1", {608, 76, 66, 16}},       {"MapBox", "Form1", {30, 46, 440, 440}},
        {"ProcessBox", "Form1", {486, 142, 251, 352}}, {"Label2", "Form1", {608, 46, 48, 16}},
        {"Panel1", "Form1", {198, 507, 497, 182}},    {"RadioGroup2", "Panel1", {14, 90, 125, 69}},
        {"CheckBox1", "Panel1", {257, 160, 128, 17}}, {"RadioGroup8", "Panel1", {147, 167, 89, 3}},
        {"BitBtn1", "Form1", {590, 600, 72, 24}},     {"BitBtn2", "Form1", {590, 636, 72, 24}},
        {"Edit1", "Form1", {692, 40, 40, 21}},        {"Edit2", "Form1", {692, 72, 40, 21}},
        {"Memo1", "Form1", {30, 520, 160, 152}},      {"RadioGroup1", "Form1", {212, 529, 125, 60}},
        {"StaticText1", "Form1", {30, 9, 371, 34}},   {"StaticText2", "Form1", {429, 11, 213, 27}},
        {"RadioGroup3", "Form1", {345, 529, 133, 60}}, {"RadioGroup4", "Form1", {345, 662, 89, 4}},
        {"RadioGroup5", "Form1", {486, 529, 156, 63}}, {"RadioGroup6", "Form1", {455, 648, 127, 5}},
        {"RadioGroup7", "Form1", {454, 622, 88, 5}},  {"RadioGroup9", "Form1", {345, 600, 133, 60}},
    };
    EXPECT_EQ(form.windowTitle(), "Vantiro 2021");
    EXPECT_EQ(form.size(), QSize(764, 698));
    const QWidget* previous = nullptr;
    for (const Place& place : places) {
        const auto* widget = form.findChild<QWidget*>(place.name);
        ASSERT_NE(widget, nullptr) << place.name;
        EXPECT_EQ(widget->geometry(), place.bounds) << place.name;
        EXPECT_EQ(widget->parentWidget()->objectName(), place.parent) << place.name;
        // Later controls of the same parent lie above earlier ones.
        if (previous && previous->parentWidget() == widget->parentWidget()) {
            const auto& siblings = widget->parentWidget()->children();
            EXPECT_LT(siblings.indexOf(previous), siblings.indexOf(widget)) << place.name;
        }
        previous = widget;
    }
    EXPECT_EQ(form.StaticText1->text(), "Vantiro 2021 move model");
    EXPECT_EQ(form.StaticText2->text(), "Demo Ver.4  2021.07.09");
    EXPECT_EQ(form.Label2->text(), "Round");
    EXPECT_EQ(form.Label3->text(), "Iteration");
    EXPECT_EQ(form.BitBtn1->text(), "Start");
    EXPECT_EQ(form.BitBtn2->text(), "End");
    EXPECT_TRUE(form.BitBtn2->isDefault());
    EXPECT_EQ(form.CheckBox1->text(), "variable thrs");
    EXPECT_FALSE(form.CheckBox1->isChecked());
    EXPECT_TRUE(form.Edit1->text().isEmpty());
    EXPECT_TRUE(form.Memo1->toPlainText().isEmpty());
}

TEST_F(MainWindowTest, OptionGroupsOfferTheirItemsWithTheirDefaults) {
    TForm1 fresh;
    struct Group {
        RadioGroup* group;
        const char* caption;
        QStringList items;
        int defaultItem;
    };
    const Group groups[] = {
        {fresh.RadioGroup1, "Rounds", {"50", "100", "150", "500"}, 1},
        {fresh.RadioGroup2, "Minority Discr", {"None", "Exists"}, 0},
        {fresh.RadioGroup3, "N Groups", {"2", "3", "4"}, 0},
        {fresh.RadioGroup4, "d_factor", {"0.0", "0.5", "1.0", "1.5"}, 0},
        {fresh.RadioGroup5, "Distance Par", {"nb", "0", "1", "2", "3", "4"}, 5},
        {fresh.RadioGroup6, "impact(dist)", {"d^2", "d", "d^1/2", "d^1/4", "R U"}, 1},
        {fresh.RadioGroup7, "Threshold", {"0.1", "0.3", "0.5", "0.7", "1.0", "2.0"}, 2},
        {fresh.RadioGroup8, "t_factor", {"0.5", "1.0", "3.0", "5.0"}, 1},
        {fresh.RadioGroup9, "SearchDist", {"3", "6", "9", "Global"}, 2},
    };
    for (const Group& g : groups) {
        EXPECT_EQ(g.group->title(), g.caption);
        ASSERT_EQ(g.group->ItemCount(), g.items.size()) << g.caption;
        for (int i = 0; i < g.items.size(); ++i) EXPECT_EQ(g.group->Item(i)->text(), g.items[i]);
        EXPECT_EQ(g.group->ItemIndex(), g.defaultItem) << g.caption;
    }
    // The window as it opens stands for the defaults of every front end.
    EXPECT_TRUE(fresh.CurrentSettings() == RunSettings{});
}

TEST_F(MainWindowTest, EachItemGivesTheSettingOfItsCaption) {
    // The captions' meanings are checked against the model in setting_choices_test; here the
    // window must pass on the value of the caption it shows.
    const auto check = [this](RadioGroup* group, const auto& table, auto field) {
        for (int i = 0; i < group->ItemCount(); ++i) {
            group->SetItemIndex(i);
            const std::string caption(table[static_cast<std::size_t>(i)].Caption);
            EXPECT_EQ(group->Item(i)->text().toStdString(), caption);
            EXPECT_TRUE(field(form.CurrentSettings()) == table[static_cast<std::size_t>(i)].Value) << caption;
        }
    };
    check(form.RadioGroup3, GroupChoices, [](const RunSettings& s) { return s.GroupCount; });
    check(form.RadioGroup2, DiscriminationChoices, [](const RunSettings& s) { return s.MinorityDiscrimination; });
    check(form.RadioGroup1, RoundChoices, [](const RunSettings& s) { return s.RoundLimit; });
    check(form.RadioGroup9, SearchChoices, [](const RunSettings& s) { return SearchAreaOf(s); });
    check(form.RadioGroup5, DecayChoices, [](const RunSettings& s) { return s.DecayOption; });
    check(form.RadioGroup6, ShapeChoices, [](const RunSettings& s) { return s.Shape; });
}

TEST_F(MainWindowTest, StartShowsTheWholeRunInCountersLogAndPictures) {
    form.show();
    Settle();
    form.BitBtn1->click();
    const std::vector<std::string> expected = HeadlessLog(form.CurrentSettings(), 7);
    EXPECT_EQ(MemoLines(form), expected);
    const int rounds = static_cast<int>(expected.size()) - 4;
    EXPECT_EQ(form.Edit1->text().toInt(), rounds);
    EXPECT_EQ(form.Edit2->text(), "2500");

    // The chart holds the last page's columns; the map the final grid.
    const QImage& chart = form.ProcessBox->image();
    const int column = (rounds - 1) % 25 + 1;
    EXPECT_EQ(chart.pixel(8 * column + 6, 300) & 0xFFFFFF, 0x00FFFFu);
    const QImage& map = form.MapBox->image();
    const WorldState& world = form.World();
    for (int32_t row = 1; row <= GridSize; row += 6) {
        for (int32_t col = 1; col <= GridSize; col += 5) {
            const QRgb expectedColour = world.CellGrid[row][col].Group == 0 ? 0x000000 : world.CellGrid[row][col].Group == 1 ? 0x00FFFF : 0xFF00FF;
            ASSERT_EQ(map.pixel(8 * row - 4, 8 * col - 4) & 0xFFFFFF, expectedColour) << row << "," << col;
        }
    }

    // A second run appends to the log.
    form.BitBtn1->click();
    std::vector<std::string> twice = expected;
    twice.insert(twice.end(), expected.begin(), expected.end());
    EXPECT_EQ(MemoLines(form), twice);
}

TEST_F(MainWindowTest, OptionsWithoutAMeaningChangeNothing) {
    form.BitBtn1->click();
    const std::string plain = form.Memo1->toPlainText().toStdString();
    form.Memo1->clear();
    form.RadioGroup4->SetItemIndex(3);
    form.RadioGroup7->SetItemIndex(0);
    form.RadioGroup8->SetItemIndex(3);
    form.CheckBox1->setChecked(true);
    form.BitBtn1->click();
    EXPECT_EQ(form.Memo1->toPlainText().toStdString(), plain);
}

TEST_F(MainWindowTest, FinalReportUsesTheLocalesDecimalSeparator) {
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    form.RadioGroup1->SetItemIndex(0);
    form.BitBtn1->click();
    EXPECT_TRUE(form.Memo1->toPlainText().endsWith(" 0,0 1,0 1,0\n 1,0 0,0 2,0\n 1,0 2,0 0,0"))
        << form.Memo1->toPlainText().toStdString();
}

TEST_F(MainWindowTest, AMoveRepaintsOnlyItsTwoCells) {
    // Watches the first turns of a run: between two turns only the moved agent's cells change.
    struct MoveWatch : TForm1 {
        QImage last;
        std::set<std::pair<int, int>> repainted;
        int turns = 0, strayPixels = 0, moves = 0;
        void ShowTurn(int32_t t) override {
            if (turns < 400) {
                const QImage& now = MapBox->image();
                if (!last.isNull()) {
                    for (int y = 0; y < MapHeight; ++y) {
                        for (int x = 0; x < MapWidth; ++x) {
                            if (now.pixel(x, y) != last.pixel(x, y) && !repainted.count({x / 8 + 1, y / 8 + 1})) ++strayPixels;
                        }
                    }
                }
                last = now.copy();
                repainted.clear();
                ++turns;
            }
            TForm1::ShowTurn(t);
        }
        void RepaintCell(int32_t row, int32_t col, int32_t group) override {
            repainted.insert({row, col});
            moves += turns < 400;
            TForm1::RepaintCell(row, col, group);
        }
    } watch;
    watch.SeedForTesting(3);
    watch.RadioGroup1->SetItemIndex(0);
    watch.RadioGroup9->SetItemIndex(0);
    watch.BitBtn1Click();
    EXPECT_GT(watch.moves, 20);
    EXPECT_EQ(watch.strayPixels, 0);
}

TEST_F(MainWindowTest, ExposingTheWindowBuildsAndDrawsANewStartConfiguration) {
    form.show();
    Settle();
    EXPECT_EQ(form.Paints, 1);
    form.BitBtn1->click();
    const QImage end = form.MapBox->image().copy();
    const QString log = form.Memo1->toPlainText();

    // "N Groups" takes effect only with the next start configuration.
    form.RadioGroup3->SetItemIndex(2);
    EXPECT_EQ(form.World().GroupCount, 2);
    form.hide();
    Settle();
    form.show();
    Settle();
    EXPECT_EQ(form.Paints, 2);
    EXPECT_EQ(form.World().GroupCount, 4);
    EXPECT_NE(form.MapBox->image(), end);
    EXPECT_EQ(form.ProcessBox->image().pixel(14, 300) & 0xFFFFFF, 0xFFFFFFu);  // an empty chart
    EXPECT_EQ(form.Memo1->toPlainText(), log);
    EXPECT_EQ(form.Edit2->text(), "2500");
}

TEST_F(MainWindowTest, AnExposeDuringARunIsKeptForAfterIt) {
    form.show();
    Settle();
    form.AtRound = [this](int32_t round) {
        if (round == 2) {
            form.hide();
            form.show();
        }
        if (round == 4) QTest::qWait(50);  // the run lets the window system in meanwhile
    };
    const int before = form.Paints;
    form.BitBtn1->click();
    EXPECT_EQ(form.PaintsDuringRun, before);
    EXPECT_EQ(form.Paints, before + 1);
    Settle();
    EXPECT_EQ(form.Paints, before + 1);
}

TEST_F(MainWindowTest, TabFollowsTheFormsOrderAndEntersAGroupAtItsChoice) {
    form.show();
    Settle();
    form.BitBtn1->setFocus();
    const char* expected[] = {"BitBtn1", "BitBtn2", "RadioGroup2/None", "CheckBox1", "RadioGroup8/1.0",
                              "Edit1", "Edit2", "Memo1", "RadioGroup1/50", "RadioGroup3/2",
                              "RadioGroup4/0.0", "RadioGroup5/4", "RadioGroup6/d", "RadioGroup7/0.5",
                              "RadioGroup9/3", "BitBtn1"};  // the fixture chose "50" and "3"
    for (const char* name : expected) {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QString shown = focus->objectName();
        if (auto* item = qobject_cast<QRadioButton*>(focus)) shown = item->parentWidget()->objectName() + "/" + item->text();
        EXPECT_EQ(shown.toStdString(), name);
        QTest::keyClick(focus, Qt::Key_Tab);
    }
}

TEST_F(MainWindowTest, EnterPressesTheDefaultButtonEnd) {
    form.show();
    Settle();
    form.Edit1->setFocus();
    QTest::keyClick(form.Edit1, Qt::Key_Return);
    EXPECT_FALSE(form.isVisible());
    EXPECT_TRUE(form.Memo1->toPlainText().isEmpty());
}

}  // namespace
}  // namespace vantiro
