// Where the Measures and Impact windows first open beside the main window.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "ui/form.h"
#include "ui/impact_inspector.h"
#include "ui/measures_window.h"
#include "ui/paint_box.h"
#include "tests/support/ui/window_fixture.h"
#include "ui/window_placement.h"

namespace vantiro {
namespace {

using testing::WindowTest;

// Tests where windows are placed, first as plain arithmetic and then on the real main window.
// Tables of rectangles go through PlaceBeside, WhereverScrolled and FitToScreen, which need no
// window, so screens of many sizes can be tried on one machine. The tests built on WindowTest then
// show the main window, let it settle, and read frames, scroll positions and focus back from the
// widgets. Those results depend on the screen the test runs on, so some checks are skipped or made
// conditional on its size.
struct PlaceCase {
    const char* what;
    ViewRoom room;
    QSize size;
    QSize least;
    QRect expected;
    /// The other view's frame after, where it shrinks it: empty, as it was.
    QRect otherAfter = {};
};

// googletest finds this by argument-dependent lookup, so a failing case is reported by its
// description instead of a dump of its bytes.
void PrintTo(const PlaceCase& c, std::ostream* out) { *out << c.what; }

class ViewPlaceTest : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(ViewPlaceTest, AViewOpensBesideTheMainWindowElseOverItsLowerPartAndNeverOverTheMap) {
    const PlaceCase& c = GetParam();
    const ViewPlace place = PlaceBeside(c.room, c.size, c.least);
    EXPECT_EQ(place.Place, c.expected) << c.what;
    // The loop below indexes both lists with one counter, so a difference in length has to end the
    // test here.
    ASSERT_EQ(place.Others.size(), c.room.Others.size()) << c.what;
    for (std::size_t i = 0; i < place.Others.size(); ++i) {
        // An empty otherAfter means that the other view must keep the frame it had in the room.
        // The one field serves every entry of Others, which is enough because the cases have at
        // most one other view.
        EXPECT_EQ(place.Others[i], c.otherAfter.isEmpty() ? c.room.Others[i].Frame : c.otherAfter) << c.what;
    }
}

// Its right edge is x = 800 and its bottom edge y = 700. With the gap of 8 pixels the expected
// places keep, a view beside it starts at x = 808 and one below it at y = 708.
const QRect Main(100, 50, 700, 650);
const QRect Map(131, 118, 440, 440);
// Already in the place to the right of Main, so a second view of the same height goes to y = 50 +
// 400 + 8 = 458, or past it to x = 1316.
const QRect Measures(808, 50, 500, 400);
const QSize View(500, 400);
const QSize Least(380, 250);
// As the program opens on the screens people told of, under openbox: the main window's frame,
// the map box and each view's frame wanted and least.
const QRect Xga(0, 0, 1024, 768);
// Leaves 173 pixels to its right, 71 to its left and 5 below, less than the least size of either
// view, so a view has to cover part of this window.
const QRect XgaMain(71, 0, 780, 763);
const QRect XgaMap(102, 90, 440, 440);
const QRect Scaled(0, 0, 960, 600);  // 1920 x 1200 at QT_SCALE_FACTOR=2
const QRect ScaledMain(71, 0, 780, 582);
const QRect ScaledMap(102, 79, 440, 440);

// The expected numbers follow from the edges and the gap of 8. To the left: 100 - 8 - 500 = -408.
// Shrunk to the right: 1250 - 808 = 442 wide. Over the lower part: the map ends at 558, so the
// view starts at 566 and has 850 - 566 = 284 left. On the 1024 x 768 screen the map ends at x =
// 542, which leaves 1024 - 550 = 474 beside it. Two views stacked in 400 pixels would need 254 +
// 214 + 8 = 476 at their least, so there the second covers the first.
INSTANTIATE_TEST_SUITE_P(
    Screens, ViewPlaceTest,
    ::testing::Values(
        PlaceCase{"to the right", {QRect(0, 0, 1920, 1080), Main, Map, {}}, View, Least, QRect(808, 50, 500, 400)},
        PlaceCase{"to the left", {QRect(-600, 0, 1500, 1080), Main, Map, {}}, View, Least, QRect(-408, 50, 500, 400)},
        PlaceCase{"below", {QRect(0, 0, 900, 1200), Main, Map, {}}, View, Least, QRect(100, 708, 500, 400)},
        PlaceCase{"above", {QRect(0, -500, 900, 1250), Main, Map, {}}, View, Least, QRect(100, -358, 500, 400)},
        PlaceCase{"under the other view", {QRect(0, 0, 1400, 1080), Main, Map, {{Measures, Least}}}, View, Least,
                  QRect(808, 458, 500, 400)},
        PlaceCase{"right of the other view", {QRect(0, 0, 1920, 800), Main, Map, {{Measures, Least}}}, View, Least,
                  QRect(1316, 50, 500, 400)},
        PlaceCase{"level with it where the screen ends", {QRect(0, 0, 1920, 1080), QRect(100, 800, 700, 280), Map, {}},
                  View, Least, QRect(808, 680, 500, 400)},
        PlaceCase{"shrunk to its right", {QRect(0, 0, 1250, 900), Main, Map, {}}, View, Least, QRect(808, 50, 442, 400)},
        PlaceCase{"shrunk below it", {QRect(0, 0, 1200, 1080), Main, Map, {}}, View, Least, QRect(100, 708, 500, 372)},
        PlaceCase{"over its lower part", {QRect(0, 0, 900, 850), Main, Map, {}}, View, Least, QRect(100, 566, 500, 284)},
        PlaceCase{"1024 x 768: beside the map", {Xga, XgaMain, XgaMap, {}}, QSize(784, 520), QSize(362, 267),
                  QRect(550, 0, 474, 520)},
        PlaceCase{"1024 x 768, the other view open: under the map",
                  {Xga, XgaMain, XgaMap, {{QRect(550, 0, 474, 520), QSize(362, 267)}}}, QSize(957, 613), QSize(362, 227),
                  QRect(67, 538, 957, 230)},
        PlaceCase{"scale 2: beside the map", {Scaled, ScaledMain, ScaledMap, {}}, QSize(784, 507), QSize(362, 254),
                  QRect(550, 0, 410, 507)},
        // Each gives up the same share of what it has above its least: 253 and 386 px, 515 px
        // too many.
        PlaceCase{"scale 2, Measures open: Impact stacked under it, both shrunk",
                  {Scaled, ScaledMain, ScaledMap, {{QRect(550, 0, 410, 507), QSize(362, 254)}}}, QSize(957, 600),
                  QSize(362, 214), QRect(550, 312, 410, 288), QRect(550, 0, 410, 304)},
        PlaceCase{"scale 2, Impact open: Measures stacked under it, both shrunk",
                  {Scaled, ScaledMain, ScaledMap, {{QRect(550, 0, 410, 600), QSize(362, 214)}}}, QSize(784, 507),
                  QSize(362, 254), QRect(550, 297, 410, 303), QRect(550, 0, 410, 289)},
        PlaceCase{"a column too short for both: over the other rather than too small",
                  {QRect(0, 0, 960, 400), ScaledMain, ScaledMap, {{QRect(550, 0, 410, 400), QSize(362, 214)}}},
                  QSize(784, 507), QSize(362, 254), QRect(550, 0, 410, 400)},
        PlaceCase{"a map that fills the screen", {QRect(0, 0, 300, 300), QRect(0, 0, 300, 300), QRect(0, 0, 300, 300), {}},
                  View, Least, QRect(0, 0, 300, 300)},
        PlaceCase{"no screen known yet", {QRect(), Main, Map, {}}, View, Least, QRect(808, 50, 500, 400)}));

// The expected rectangle is all the ground the map box covers over the whole scroll range, cut to
// the frame. Shown at y = -37 with the offset at 116 of 116, the box would lie at 79 when scrolled
// back, so it covers -37 to 519, and 0 to 519 after the cut. Halfway, at y = 21 with offset 58,
// the same ends come out.
TEST(WindowPlacementTest, TheMapIsKeptOffWhereverTheFormIsScrolled) {
    const QRect frame(71, 0, 780, 582);
    struct Case {
        const char* what;
        QRect shown;
        QPoint offset;
        QPoint most;
        QRect expected;
    };
    for (const Case& c : {Case{"no scrolling", QRect(102, 79, 440, 440), {0, 0}, {0, 0}, QRect(102, 79, 440, 440)},
                          Case{"scrolled to the bottom", QRect(102, -37, 440, 440), {0, 116}, {0, 116},
                               QRect(102, 0, 440, 519)},
                          Case{"halfway", QRect(102, 21, 440, 440), {0, 58}, {0, 116}, QRect(102, 0, 440, 519)},
                          Case{"scrolled to the top, its bottom out of sight", QRect(102, 300, 440, 440), {0, 0}, {0, 50},
                               QRect(102, 250, 440, 332)},
                          Case{"across too", QRect(30, 79, 440, 440), {60, 0}, {60, 0}, QRect(71, 79, 459, 440)}}) {
        EXPECT_EQ(WhereverScrolled(c.shown, c.offset, QPoint(0, 0), c.most, frame), c.expected) << c.what;
    }
}

// A window too low on the screen is moved up before it is shrunk, and 32 pixels of the screen's
// height stay free. On 800 pixels the top becomes 800 - 32 - 742 = 26; on 600 the top reaches 0
// and the height drops to 568. The position is also brought onto a screen that does not start at
// 0, and a size never falls below 1 x 1.
TEST(WindowPlacementTest, TheWindowFitsTheScreenItOpensOn) {
    const QRect wanted(71, 87, 764, 742);
    struct Case {
        const char* what;
        QRect screen;
        QRect expected;
    };
    for (const Case& c : {Case{"room enough: as it is", QRect(0, 0, 1920, 1200), wanted},
                          Case{"none known yet", QRect(), wanted},
                          Case{"moved up to fit", QRect(0, 0, 1024, 800), QRect(71, 26, 764, 742)},
                          Case{"a scaled-up screen: shrunk", QRect(0, 0, 960, 600), QRect(71, 0, 764, 568)},
                          Case{"a second screen", QRect(1920, 0, 1280, 1024), QRect(1920, 87, 764, 742)},
                          Case{"a tiny screen", QRect(0, 0, 20, 20), QRect(0, 0, 1, 1)}}) {
        EXPECT_EQ(FitToScreen(wanted, c.screen), c.expected) << c.what;
    }
}

/// Run on its own on a screen of 640 x 480 (see tests/CMakeLists.txt); passed over elsewhere.
TEST_F(WindowTest, SmallScreenTheFormScrollsInAWindowThatFits) {
    const QRect free = window.screen()->availableGeometry();
    // The form alone is 698 pixels high, so a screen with 700 or more free does not put the
    // scrolling to the test.
    if (free.height() >= 700) GTEST_SKIP() << "the screen holds the whole window";
    window.show();
    Settle();
    EXPECT_TRUE(free.contains(window.geometry())) << window.geometry().height();
    auto* area = qobject_cast<QScrollArea*>(window.centralWidget());
    ASSERT_NE(area, nullptr);
    // The form keeps its full size in the smaller window; it is scrolled, not squeezed.
    EXPECT_EQ(form().size(), QSize(764, 698));
    // Everything below the map can be reached.
    area->ensureWidgetVisible(form().endButton);
    // The visible region leaves out what the viewport clips, so equal sizes mean that the whole
    // button shows.
    EXPECT_TRUE(form().endButton->visibleRegion().boundingRect().size() == form().endButton->size());
}

TEST_F(WindowTest, StartLeavesTheFormWhereItWasScrolledAndTabBringsAControlIntoView) {
    window.show();
    // Too low for the form, as on a screen at scale 2: the form scrolls.
    window.resize(window.width(), 420);
    // Keyboard focus belongs to the active window; without this focusWidget() could not report the
    // form's controls.
    QApplication::setActiveWindow(&window);
    Settle();
    auto* area = qobject_cast<QScrollArea*>(window.centralWidget());
    QScrollBar* scroll = area->verticalScrollBar();
    // If the whole form fitted, the scroll value could not move and the checks below would hold
    // without proving anything.
    ASSERT_GT(scroll->maximum(), 0);
    // The user's Tab brings the control it reaches into view: the counters at the top.
    scroll->setValue(scroll->maximum());
    form().variableThresholdBox->setFocus();
    Settle();
    QTest::keyClick(form().variableThresholdBox, Qt::Key_Tab);
    Settle();
    ASSERT_EQ(QApplication::focusWidget(), form().roundCounter);
    // Put in the viewport's coordinates, so that it can be compared directly with the viewport's
    // own rectangle.
    const QRect counter(form().roundCounter->mapTo(area->viewport(), QPoint(0, 0)), form().roundCounter->size());
    EXPECT_TRUE(area->viewport()->rect().contains(counter)) << counter.y();

    form().startButton->setFocus();
    // Set after the focus, so that a scroll caused by the focus change cannot spoil the starting
    // value of 0.
    scroll->setValue(0);
    Settle();
    // F5 from "Start", which gives up the focus to the map as the run begins.
    QTest::keyClick(form().startButton, Qt::Key_F5);
    Settle();
    ASSERT_EQ(QApplication::focusWidget(), form().mapBox);
    EXPECT_EQ(scroll->value(), 0);
    window.Actions().Find(ActionName::Pause)->trigger();
    Settle();
    EXPECT_EQ(scroll->value(), 0);
}

/// Which view opens first: Measures, or Impact.
class ScreensTest : public WindowTest, public ::testing::WithParamInterface<bool> {};

/// Run on its own on a screen of 1024 x 768 and on one of 1920 x 1200 at scale 2 (see
/// tests/CMakeLists.txt), and on the default screen with the others. The form is scrolled to its
/// bottom first, where the screen is too small for it: the map box lies lower once it is
/// scrolled back.
TEST_P(ScreensTest, ScreensTheMeasuresAndImpactWindowsOpenOffTheMapAndOffEachOther) {
    window.show();
    Settle();
    const QRect screen = window.screen()->availableGeometry();
    const QRect main = window.frameGeometry();
    auto* area = qobject_cast<QScrollArea*>(window.centralWidget());
    const QWidget* viewport = area->viewport();
    // The part of the map box really on the screen: its global rectangle cut to the viewport's,
    // since what is scrolled out of the viewport covers nothing.
    const auto mapShown = [&] {
        return QRect(form().mapBox->mapToGlobal(QPoint(0, 0)), form().mapBox->size()) &
               QRect(viewport->mapToGlobal(QPoint(0, 0)), viewport->size());
    };
    area->verticalScrollBar()->setValue(area->verticalScrollBar()->minimum());
    Settle();
    const QRect mapAtTheTop = mapShown();
    // The views open from this position, with the map box at its highest, and must still keep
    // clear of where it lies at the top.
    area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
    Settle();
    const QRect mapAtTheBottom = mapShown();
    // An empty rectangle intersects nothing, which would let the overlap check pass for a view
    // lying anywhere.
    ASSERT_FALSE(mapAtTheTop.isEmpty());
    std::vector<std::pair<QAction*, QWidget*>> views{{window.Actions().Find(ActionName::Measures), &window.Measures()},
                                                    {window.Actions().Find(ActionName::Inspector), &window.Inspector()}};
    // The order matters: the first view finds the room free, while the second has to allow for the
    // first.
    if (!GetParam()) std::swap(views[0], views[1]);
    for (const auto& [item, view] : views) {
        item->trigger();
        Settle();
    }
    // Checked once both are open, because opening the second may change the frame of the first.
    for (const auto& [item, view] : views) {
        const QRect place = view->frameGeometry();
        const std::string name = view->windowTitle().toStdString() + " at " + ::testing::PrintToString(place);
        EXPECT_TRUE(screen.contains(place)) << name;
        EXPECT_FALSE(place.intersects(mapAtTheTop)) << name;
        EXPECT_FALSE(place.intersects(mapAtTheBottom)) << name;
        EXPECT_EQ(window.frameGeometry(), main) << name;
    }
    // On the screens, which have room for both at their least (the default one has not).
    if (screen.size() == QSize(1024, 768) || screen.size() == QSize(960, 600)) {
        EXPECT_FALSE(views[0].second->frameGeometry().intersects(views[1].second->frameGeometry()))
            << ::testing::PrintToString(views[0].second->frameGeometry()) << " and "
            << ::testing::PrintToString(views[1].second->frameGeometry());
    }
}

INSTANTIATE_TEST_SUITE_P(FirstOpened, ScreensTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& first) { return first.param ? "Measures" : "Impact"; });

// The item's check mark and the window's visibility must agree, whether the item or the window
// itself brings about the change.
TEST_F(WindowTest, TheViewItemsOpenAndCloseTheirWindows) {
    for (const auto& [item, view] : {std::pair<QAction*, QWidget*>{window.Actions().Find(ActionName::Measures), &window.Measures()},
                                     std::pair<QAction*, QWidget*>{window.Actions().Find(ActionName::Inspector), &window.Inspector()}}) {
        const std::string name = view->windowTitle().toStdString();
        ASSERT_TRUE(item->isCheckable()) << name;
        item->trigger();
        EXPECT_TRUE(view->isVisible()) << name;
        EXPECT_TRUE(item->isChecked()) << name;
        item->trigger();
        EXPECT_FALSE(view->isVisible()) << name;
        // Closed by its own close box, the item follows.
        item->trigger();
        view->close();
        EXPECT_FALSE(item->isChecked()) << name;
    }
}

}  // namespace
}  // namespace vantiro
