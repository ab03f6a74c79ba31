// Where the Measures and Impact windows first open beside the main window.
#include <gtest/gtest.h>

#include <QAction>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>

#include "form.h"
#include "impact_inspector.h"
#include "measures_window.h"
#include "window_fixture.h"
#include "window_placement.h"

namespace vantiro {
namespace {

using testing::WindowTest;

// The first four screens each leave room on one side only. With main ending at x 800 and y 700 and
// an 8-pixel gap, the view starts at 808 on the right (800 + 8), 708 below (700 + 8), -408 on the
// left (100 - 8 - 500) or -358 above (50 - 8 - 400). With a second window taken, the same gap
// applies to it: 450 + 8 = 458 under it, 1308 + 8 = 1316 to its right.
TEST(WindowPlacementTest, AViewOpensBesideTheWindowsThereWhereTheScreenHasRoom) {
    const QRect main(100, 50, 700, 650);
    const QRect measures(808, 50, 500, 400);
    const QSize view(500, 400);
    struct Case {
        const char* what;
        std::vector<QRect> taken;
        QRect screen;
        QPoint expected;
    };
    for (const Case& c : {Case{"to the right", {main}, QRect(0, 0, 1920, 1080), QPoint(808, 50)},
                          Case{"below", {main}, QRect(0, 0, 900, 1200), QPoint(100, 708)},
                          Case{"to the left", {main}, QRect(-600, 0, 1500, 1080), QPoint(-408, 50)},
                          Case{"above", {main}, QRect(0, -500, 900, 1250), QPoint(100, -358)},
                          Case{"under the other view", {main, measures}, QRect(0, 0, 1400, 1080), QPoint(808, 458)},
                          Case{"right of the other view", {main, measures}, QRect(0, 0, 1920, 800), QPoint(1316, 50)},
                          Case{"nowhere whole: at the right edge", {main}, QRect(0, 0, 1024, 768), QPoint(524, 50)},
                          Case{"a screen smaller than the view", {main}, QRect(0, 0, 300, 300), QPoint(0, 0)}}) {
        EXPECT_EQ(PlaceBeside(c.taken, view, c.screen), c.expected) << c.what;
    }
}

// A 32-pixel reserve is kept free in both directions. On a screen 800 high the window may be 768
// high, so its top moves from 87 to 768 - 742 = 26; on one 600 high it shrinks to 568 and starts
// at the top. Where the reserve exceeds the screen, the size stops at 1 x 1 and does not go
// negative.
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
    if (free.height() >= 700) GTEST_SKIP() << "the screen holds the whole window";
    window.show();
    Settle();
    EXPECT_TRUE(free.contains(window.geometry())) << window.geometry().height();
    auto* area = qobject_cast<QScrollArea*>(window.centralWidget());
    // The cast gives null when the central widget is no scroll area, and area is dereferenced
    // below, so the test has to stop here.
    ASSERT_NE(area, nullptr);
    // The form keeps its full size and the scroll area shows a part of it; it is not squeezed into
    // the small window.
    EXPECT_EQ(form().size(), QSize(764, 698));
    // Everything below the map can be reached.
    area->ensureWidgetVisible(form().endButton);
    // The visible region is what the scroll area leaves unclipped, so equal sizes mean that the
    // whole button has come into view.
    EXPECT_TRUE(form().endButton->visibleRegion().boundingRect().size() == form().endButton->size());
}

TEST_F(WindowTest, TheViewItemsOpenAndCloseTheirWindows) {
    for (const auto& [item, view] : {std::pair<QAction*, QWidget*>{window.MeasuresAction, &window.Measures()},
                                     std::pair<QAction*, QWidget*>{window.InspectorAction, &window.Inspector()}}) {
        const std::string name = view->windowTitle().toStdString();
        // Triggering flips the checked state of a checkable action only, so the steps below would
        // prove nothing without this.
        ASSERT_TRUE(item->isCheckable()) << name;
        item->trigger();
        EXPECT_TRUE(view->isVisible()) << name;
        EXPECT_TRUE(item->isChecked()) << name;
        item->trigger();
        EXPECT_FALSE(view->isVisible()) << name;
        // Closed by its own close box, the item follows.
        item->trigger();
        // This closes the window without going through the action, so the check mark has to be
        // updated from the window's side.
        view->close();
        EXPECT_FALSE(item->isChecked()) << name;
    }
}

}  // namespace
}  // namespace vantiro
