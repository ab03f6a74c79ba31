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
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionFrame>
#include <QStyleOptionGroupBox>
#include <QTest>

#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "fonts.h"
#include "form.h"
#include "map_view.h"
#include "canvas.h"
#include "paint_box.h"
#include "radio_group.h"
#include "run_driver.h"
#include "run_log.h"
#include "run_settings.h"
#include "setting_choices.h"

namespace vantiro {
namespace {

class FormTest : public ::testing::Test {
protected:
    FormTest() { QLocale::setDefault(QLocale::c()); }
    ~FormTest() override { QLocale::setDefault(QLocale::system()); }

    static void Settle() {
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    }

    TForm1 form;
};

TEST_F(FormTest, ControlsStandWhereTheLayoutPutsThem) {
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

TEST_F(FormTest, OptionGroupsOfferTheirItemsWithTheirDefaults) {
    struct Group {
        RadioGroup* group;
        const char* caption;
        QStringList items;
        int defaultItem;
    };
    const Group groups[] = {
        {form.RadioGroup1, "Rounds", {"50", "100", "150", "500"}, 1},
        {form.RadioGroup2, "Minority Discr", {"None", "Exists"}, 0},
        {form.RadioGroup3, "N Groups", {"2", "3", "4"}, 0},
        {form.RadioGroup4, "d_factor", {"0.0", "0.5", "1.0", "1.5"}, 0},
        {form.RadioGroup5, "Distance Par", {"nb", "0", "1", "2", "3", "4"}, 5},
        {form.RadioGroup6, "impact(dist)", {"d^2", "d", "d^1/2", "d^1/4", "R U"}, 1},
        {form.RadioGroup7, "Threshold", {"0.1", "0.3", "0.5", "0.7", "1.0", "2.0"}, 2},
        {form.RadioGroup8, "t_factor", {"0.5", "1.0", "3.0", "5.0"}, 1},
        {form.RadioGroup9, "SearchDist", {"3", "6", "9", "Global"}, 2},
    };
    for (const Group& g : groups) {
        EXPECT_EQ(g.group->title(), g.caption);
        ASSERT_EQ(g.group->ItemCount(), g.items.size()) << g.caption;
        for (int i = 0; i < g.items.size(); ++i) EXPECT_EQ(g.group->Item(i)->text(), g.items[i]);
        EXPECT_EQ(g.group->ItemIndex(), g.defaultItem) << g.caption;
    }
    // The form as it opens stands for the defaults of every front end.
    EXPECT_TRUE(form.CurrentSettings() == RunSettings{});
}

TEST_F(FormTest, TheControlsThatChangeNothingSaySo) {
    for (RadioGroup* inert : {form.RadioGroup7, form.RadioGroup8, form.RadioGroup4}) {
        EXPECT_NE(inert->toolTip().indexOf("\"" + inert->title() + "\" has no effect in this model"), -1)
            << inert->title().toStdString();
        inert->SetItemIndex(inert->ItemCount() - 1 - inert->ItemIndex());
    }
    EXPECT_NE(form.CheckBox1->toolTip().indexOf("\"variable thrs\" has no effect in this model"), -1);
    form.CheckBox1->setChecked(true);
    // As they say: the settings are those of a form left alone.
    EXPECT_TRUE(form.CurrentSettings() == RunSettings{});
    // Those that change the run say nothing of the kind.
    for (RadioGroup* option : {form.RadioGroup1, form.RadioGroup2, form.RadioGroup3, form.RadioGroup5, form.RadioGroup6,
                               form.RadioGroup9}) {
        EXPECT_EQ(option->toolTip().indexOf("no effect"), -1) << option->title().toStdString();
    }
}

TEST_F(FormTest, EachItemGivesTheSettingOfItsCaption) {
    // The captions' meanings are checked against the model in setting_vocabulary_test; here
    // the form must pass on the value of the caption it shows.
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
    check(form.RadioGroup9, SearchChoices, [](const RunSettings& s) { return s.Search; });
    check(form.RadioGroup5, DecayChoices, [](const RunSettings& s) { return s.DecayOption; });
    check(form.RadioGroup6, ShapeChoices, [](const RunSettings& s) { return s.Shape; });
}

TEST_F(FormTest, AMoveRepaintsOnlyItsTwoCells) {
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
    RunSettings settings;
    settings.RoundLimit = 1;
    settings.Search = {3};
    MersenneSource random(3);
    WorldState world;
    ExecuteRun(settings, watch, world, random);
    EXPECT_GT(watch.moves, 20);
    EXPECT_EQ(watch.strayPixels, 0);
}

struct MapWorld {
    int32_t rows, cols, agents;
};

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
    ASSERT_FALSE(SettingsProblem(settings));
    MersenneSource random(5);
    WorldState world;
    ASSERT_GT(ExecuteRun(settings, form, world, random).MovesLastRound, 0);
    QImage expected(MapWidth, MapHeight, QImage::Format_RGB32);
    Canvas canvas(expected);
    StrategyMap(canvas, 800, 760);
    DrawMap(canvas, world);
    const QImage& shown = form.MapBox->image();
    ASSERT_EQ(shown.size(), expected.size());
    int wrong = 0;
    for (int y = 0; y < MapHeight; ++y) {
        for (int x = 0; x < MapWidth; ++x) wrong += shown.pixel(x, y) != expected.pixel(x, y);
    }
    EXPECT_EQ(wrong, 0);
}

INSTANTIATE_TEST_SUITE_P(Worlds, FormMapTest,
                         ::testing::Values(MapWorld{110, 80, 0}, MapWorld{31, 23, 300}, MapWorld{300, 300, 20000},
                                           MapWorld{600, 500, 30000}));

TEST_F(FormTest, TheTurnCounterShowsEveryDigitOfALargeWorldsTurns) {
    form.show();
    Settle();
    QStyleOptionFrame frame;
    frame.initFrom(form.Edit2);
    frame.lineWidth = form.Edit2->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &frame, form.Edit2);
    const int room = form.Edit2->style()->subElementRect(QStyle::SE_LineEditContents, &frame, form.Edit2).width() - 4;
    struct Case {
        int32_t turn;
        bool smaller;  // than the form's face
    };
    for (const Case c : {Case{2500, false}, Case{99999, true}, Case{4194303, true}, Case{7, false}}) {
        form.ShowTurn(c.turn);
        form.ShowTurnCounter();
        EXPECT_EQ(form.Edit2->text(), QString::number(c.turn));
        EXPECT_LE(QFontMetrics(form.Edit2->font()).horizontalAdvance(form.Edit2->text()), room) << c.turn;
        EXPECT_EQ(form.Edit2->font().pixelSize() < 13, c.smaller) << c.turn;
        EXPECT_EQ(form.Edit2->font().family(), form.Edit1->font().family());
    }
}

TEST_F(FormTest, TheThinStripsAreOutOfTheKeyboardOrder) {
    form.show();
    Settle();
    form.RadioGroup1->SetItemIndex(0);
    form.RadioGroup9->SetItemIndex(0);
    form.BitBtn1->setFocus();
    const char* expected[] = {"BitBtn1", "BitBtn2",       "RadioGroup2/None", "CheckBox1",      "Edit1",
                              "Edit2",   "Memo1",         "RadioGroup1/50",   "RadioGroup3/2",  "RadioGroup5/4",
                              "RadioGroup9/3", "BitBtn1"};
    for (const char* name : expected) {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QString shown = focus->objectName();
        if (auto* item = qobject_cast<QRadioButton*>(focus)) shown = item->parentWidget()->objectName() + "/" + item->text();
        EXPECT_EQ(shown.toStdString(), name);
        QTest::keyClick(focus, Qt::Key_Tab);
    }
    for (RadioGroup* strip : {form.RadioGroup4, form.RadioGroup6, form.RadioGroup7, form.RadioGroup8}) {
        for (int i = 0; i < strip->ItemCount(); ++i) EXPECT_EQ(strip->Item(i)->focusPolicy(), Qt::NoFocus);
    }
}

TEST_F(FormTest, EnterPressesEndButNotWhileARunIsGoing) {
    form.show();
    Settle();
    form.SetRunGoing(true);
    EXPECT_FALSE(form.BitBtn1->isEnabled());
    EXPECT_EQ(QApplication::focusWidget(), form.MapBox);
    QTest::keyClick(form.MapBox, Qt::Key_Return);
    EXPECT_TRUE(form.isVisible());
    form.SetRunGoing(false);
    form.Edit1->setFocus();
    QTest::keyClick(form.Edit1, Qt::Key_Return);
    EXPECT_FALSE(form.isVisible());
}

TEST_F(FormTest, TheFinalReportUsesTheLocalesDecimalSeparator) {
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    RunSettings settings;
    settings.RoundLimit = 1;
    settings.Search = {3};
    MersenneSource random(7);
    WorldState world;
    ExecuteRun(settings, form, world, random);
    EXPECT_TRUE(form.Memo1->toPlainText().endsWith(" 0,0 1,0 1,0\n 1,0 0,0 2,0\n 1,0 2,0 0,0"))
        << form.Memo1->toPlainText().toStdString();
}

TEST_F(FormTest, EveryCaptionAndItemFitsItsControl) {
    form.show();
    Settle();
    std::vector<std::string> misfits;
    const auto check = [&misfits](const QWidget* control, const QString& text, int advance, int room) {
        if (advance > room) {
            misfits.push_back(control->objectName().toStdString() + " '" + text.toStdString() + "': " +
                              std::to_string(advance) + " px in " + std::to_string(room));
        }
    };
    for (QLabel* label : {form.Label2, form.Label3, form.StaticText1, form.StaticText2}) {
        const QFontMetrics metrics(label->font());
        check(label, label->text(), metrics.horizontalAdvance(label->text()), label->contentsRect().width());
        check(label, label->text() + " (height)", metrics.height(), label->contentsRect().height());
    }
    for (QPushButton* button : {form.BitBtn1, form.BitBtn2}) {
        QStyleOptionButton option;
        option.initFrom(button);
        const int frame = 2 * button->style()->pixelMetric(QStyle::PM_ButtonMargin, &option, button);
        const int room = button->width() - frame - button->iconSize().width() - 4;
        check(button, button->text(), QFontMetrics(button->font()).horizontalAdvance(button->text()), room);
    }
    {
        QStyleOptionButton option;
        option.initFrom(form.CheckBox1);
        const QStyle* style = form.CheckBox1->style();
        const int room = form.CheckBox1->width() - style->pixelMetric(QStyle::PM_IndicatorWidth, &option) -
                         style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, &option);
        check(form.CheckBox1, form.CheckBox1->text(), QFontMetrics(form.CheckBox1->font()).horizontalAdvance(form.CheckBox1->text()),
              room);
    }
    for (RadioGroup* group : form.findChildren<RadioGroup*>()) {
        QStyleOptionGroupBox box;
        box.initFrom(group);
        box.text = group->title();
        box.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
        box.textAlignment = group->alignment();
        const QStyle* style = group->style();
        const QRect label = style->subControlRect(QStyle::CC_GroupBox, &box, QStyle::SC_GroupBoxLabel, group);
        check(group, group->title(), QFontMetrics(group->font()).horizontalAdvance(group->title()),
              std::min(label.right(), group->width() - 1) - std::max(label.left(), 0) + 1);
        // Below the title, and inside the frame's one-pixel lines.
        const QRect contents = group->rect().adjusted(1, group->contentsRect().top(), -1, -1);
        const bool strip = group->height() < 10;  // the thin strips show no items
        for (int i = 0; i < group->ItemCount(); ++i) {
            QRadioButton* item = group->Item(i);
            QStyleOptionButton option;
            option.initFrom(item);
            const int room = item->width() - item->style()->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, &option) -
                             item->style()->pixelMetric(QStyle::PM_RadioButtonLabelSpacing, &option);
            check(item, group->objectName() + "/" + item->text(), QFontMetrics(item->font()).horizontalAdvance(item->text()),
                  room);
            if (strip) continue;
            // Inside the frame, below its title, and within the box.
            if (!contents.contains(item->geometry())) {
                misfits.push_back(group->objectName().toStdString() + "/" + item->text().toStdString() +
                                  " lies outside the group's frame");
            }
            const int indicator = item->style()->pixelMetric(QStyle::PM_ExclusiveIndicatorHeight, &option);
            check(item, group->objectName() + "/" + item->text() + " (height)", indicator, item->height());
        }
    }
    EXPECT_TRUE(misfits.empty()) << ::testing::PrintToString(misfits);
}

TEST_F(FormTest, TheNamedFacesResolveToTheirDebianSubstitutes) {
    struct Face {
        QString named;
        bool bold;
        const char* family;
        int weight;
    };
    const Face faces[] = {{PGothic, false, "IPAPGothic", QFont::Normal},
                          {Gothic, true, "IPAGothic", QFont::Bold},
                          {QStringLiteral("Times New Roman"), true, "Liberation Serif", QFont::Bold},
                          {QStringLiteral("Georgia"), true, "DejaVu Serif", QFont::Bold},
                          {QStringLiteral("Arial Black"), false, "Roboto", QFont::Black}};
    for (const Face& face : faces) {
        const QFontInfo resolved(NamedFont(face.named, 16, face.bold));
        EXPECT_EQ(resolved.family().toStdString(), face.family) << face.named.toStdString();
        EXPECT_EQ(resolved.weight(), face.weight) << face.named.toStdString();
    }
}

}  // namespace
}  // namespace vantiro
