// Every control that takes the keyboard focus shows it: what the window shows round the control
// changes plainly when the focus comes to it.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QChartView>
#include <QComboBox>
#include <QImage>
#include <QPlainTextEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "ui/form.h"
#include "ui/impact_inspector.h"
#include "ui/measures_window.h"
#include "ui/movie_export.h"
#include "ui/paint_box.h"
#include "ui/round_dialog.h"
#include "ui/seed_dialog.h"
#include "tests/support/ui/window_fixture.h"
#include "ui/world_dialog.h"

namespace vantiro {
namespace {

using namespace std::chrono_literals;
using testing::WindowTest;

/// The relative luminance of an sRGB colour (0 for black, 1 for white).
double Luminance(QRgb pixel) {
    const auto linear = [](int channel) {
        const double c = channel / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(qRed(pixel)) + 0.7152 * linear(qGreen(pixel)) + 0.0722 * linear(qBlue(pixel));
}

/// The pixels at which two pictures of one place differ with a contrast of 3 to 1 at least:
/// the contrast that a mark needs to be seen against what it replaces.
int ContrastingPixels(const QImage& one, const QImage& other) {
    EXPECT_EQ(one.size(), other.size());
    int count = 0;
    for (int y = 0; y < std::min(one.height(), other.height()); ++y) {
        for (int x = 0; x < std::min(one.width(), other.width()); ++x) {
            const double a = Luminance(one.pixel(x, y));
            const double b = Luminance(other.pixel(x, y));
            if ((std::max(a, b) + 0.05) / (std::min(a, b) + 0.05) >= 3.0) ++count;
        }
    }
    return count;
}

void Settle() {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

/// Whether `control`, which has the focus, shows it: round it, its window looks plainly other
/// than with the focus nowhere, over as many pixels as a line one pixel wide round it has.
/// The focus comes back to it after.
::testing::AssertionResult ShowsFocus(QWidget* control) {
    const std::string name = control->metaObject()->className() + std::string(" '") + control->objectName().toStdString() + "'";
    if (!control->hasFocus()) return ::testing::AssertionFailure() << name << " has not the focus";
    QWidget* window = control->window();
    // As after a Tab from the keyboard, which the style's own focus marks wait for.
    window->setAttribute(Qt::WA_KeyboardFocusChange);
    control->update();
    Settle();
    const QRect around = QRect(control->mapTo(window, QPoint(0, 0)), control->size()).adjusted(-4, -4, 4, 4);
    const QImage focused = window->grab(around).toImage().convertToFormat(QImage::Format_RGB32);
    control->clearFocus();
    Settle();
    const QImage unfocused = window->grab(around).toImage().convertToFormat(QImage::Format_RGB32);
    control->setFocus(Qt::TabFocusReason);
    Settle();
    const int shown = ContrastingPixels(focused, unfocused);
    const int needed = 2 * (control->width() + control->height());
    if (shown >= needed) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << name << " shows its focus in " << shown << " pixels of the " << needed << " needed";
}

/// The controls that Tab reaches in `window`, from its first, each checked on the way.
std::set<QWidget*> WalkTheTabChain(QWidget* window, QWidget* first) {
    window->show();
    window->raise();
    QApplication::setActiveWindow(window);
    Settle();
    first->setFocus(Qt::TabFocusReason);
    Settle();
    std::set<QWidget*> reached;
    for (int stop = 0; stop < 40; ++stop) {
        QWidget* focus = QApplication::focusWidget();
        if (focus == nullptr || !reached.insert(focus).second) break;
        EXPECT_TRUE(ShowsFocus(focus)) << "stop " << stop;
        QTest::keyClick(focus, Qt::Key_Tab);
        Settle();
    }
    return reached;
}

/// Every control of `window` shown that takes the focus in any way (a click too) shows it.
void EveryFocusableControlShowsIt(QWidget* window) {
    for (QWidget* control : window->findChildren<QWidget*>()) {
        if (control->focusPolicy() == Qt::NoFocus || !control->isVisibleTo(window) || !control->isEnabled()) continue;
        // Parts of a control (a viewport or a button of it) hand the focus to the control.
        if (control->focusProxy() != nullptr) continue;
        control->setFocus(Qt::OtherFocusReason);
        Settle();
        if (!control->hasFocus()) continue;
        EXPECT_TRUE(ShowsFocus(control));
    }
}

TEST_F(WindowTest, EveryTabStopOfTheFormShowsTheFocus) {
    const std::set<QWidget*> reached = WalkTheTabChain(&window, form().startButton);
    // "Start", "End", the four options' chosen items, "Minority Discr"'s, the check box, the
    // counters and the log.
    EXPECT_GE(reached.size(), 11u);
    EXPECT_EQ(reached.count(form().endButton), 1u);
    EXPECT_EQ(reached.count(form().variableThresholdBox), 1u);
    EXPECT_EQ(reached.count(form().runLog), 1u);
    EveryFocusableControlShowsIt(&window);
}

TEST_F(WindowTest, TheMapShowsTheFocusItHasDuringARun) {
    window.show();
    QApplication::setActiveWindow(&window);
    Settle();
    BusyRuns();
    window.Actions().Find(ActionName::Start)->trigger();
    Settle();
    ASSERT_EQ(QApplication::focusWidget(), form().mapBox);
    EXPECT_TRUE(ShowsFocus(form().mapBox));
}

TEST_F(WindowTest, TheMeasuresAndImpactWindowsShowTheFocus) {
    window.Actions().Find(ActionName::Start)->trigger();
    PlayToTheEnd();
    window.Actions().Find(ActionName::Measures)->trigger();
    MeasuresWindow& measures = window.Measures();
    EXPECT_GE(WalkTheTabChain(&measures, measures.SavePictureButton).size(), 2u);
    EveryFocusableControlShowsIt(&measures);
    window.Actions().Find(ActionName::Inspector)->trigger();
    ImpactInspector& inspector = window.Inspector();
    // Opened on this small screen it scrolls: a control that takes the focus comes into sight.
    inspector.resize(500, 200);
    inspector.Panel->setFocus(Qt::OtherFocusReason);
    Settle();
    QScrollBar* scroll = inspector.findChild<QScrollArea*>()->verticalScrollBar();
    scroll->setValue(scroll->maximum());
    Settle();
    inspector.GroupChoice->setFocus(Qt::OtherFocusReason);
    Settle();
    EXPECT_EQ(inspector.GroupChoice->visibleRegion().boundingRect(), inspector.GroupChoice->rect());
    // A control partly out of sight shows only part of its ring: at a size that holds the
    // window whole, every ring shows all round.
    inspector.resize(1200, 900);
    EXPECT_GE(WalkTheTabChain(&inspector, inspector.SavePictureButton).size(), 3u);
    EveryFocusableControlShowsIt(&inspector);
}

TEST_F(WindowTest, TheDialogsShowTheFocus) {
    window.show();
    Settle();
    {
        SeedDialog seed(7, &window);
        // The field, "OK" (the default button) and "Cancel".
        EXPECT_GE(WalkTheTabChain(&seed, seed.findChild<QLineEdit*>()).size(), 3u);
        EveryFocusableControlShowsIt(&seed);
    }
    // The World dialog as Run > World... opens it.
    std::size_t worldStops = 0;
    window.AskDialog = [&worldStops](QDialog& shown) {
        auto& world = dynamic_cast<WorldDialog&>(shown);
        worldStops = WalkTheTabChain(&world, world.RowsField).size();
        EveryFocusableControlShowsIt(&world);
        return false;
    };
    window.Actions().Find(ActionName::World)->trigger();
    // Seven fields, "Browse...", "Defaults", "OK" and "Cancel".
    EXPECT_GE(worldStops, 11u);
    {
        RoundDialog round(RunMoment{3, 0}, RunMoment{10, 0}, AgentCount, &window);
        EXPECT_GE(WalkTheTabChain(&round, round.findChild<QLineEdit*>()).size(), 4u);
        EveryFocusableControlShowsIt(&round);
    }
    {
        MovieOptionsDialog movie(&window, AgentCount);
        QWidget* first = movie.nextInFocusChain();
        while (first->focusPolicy() == Qt::NoFocus) first = first->nextInFocusChain();
        EXPECT_GE(WalkTheTabChain(&movie, first).size(), 3u);
        EveryFocusableControlShowsIt(&movie);
    }
}

/// The controls that Tab reaches in the message box that `ask` shows, from the one that has the
/// focus as it opens; the box is closed after with Esc's answer.
std::set<QWidget*> WalkTheQuestion(const std::function<void()>& ask) {
    std::set<QWidget*> reached;
    QTimer::singleShot(0, [&reached] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) return;
        Settle();
        reached = WalkTheTabChain(box, box->focusWidget() != nullptr ? box->focusWidget() : box->defaultButton());
        EveryFocusableControlShowsIt(box);
        box->reject();
    });
    ask();
    return reached;
}

TEST_F(WindowTest, TheQuestionsAndMessagesShowTheFocus) {
    // The fixture answers the window's own questions; another window asks as the program does.
    MainWindow asking(clock);
    asking.show();
    Settle();
    EXPECT_GE(WalkTheQuestion([&asking] { asking.AskDiscardRun(); }).size(), 2u) << "Discard this run and quit?";
    EXPECT_GE(WalkTheQuestion([&asking] { asking.Movie().AskStop(); }).size(), 2u) << "Stop the export and quit?";
    EXPECT_GE(WalkTheQuestion([&asking] { asking.Warn(QStringLiteral("The log was not saved.")); }).size(), 1u);
}

}  // namespace
}  // namespace vantiro
