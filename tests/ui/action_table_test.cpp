// The menu bar made from one table of items: the window's menus as they have always been, and
// what the table gives any menu (its sections, its check groups, its enabling, its key list).
#include <gtest/gtest.h>

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QMenuBar>
#include <QStringList>

#include <string>
#include <vector>

#include "tests/support/ui/window_fixture.h"
#include "ui/action_table.h"

namespace vantiro {
namespace {

using testing::WindowTest;

/// Every item of `menu` under `path`, one a line: its text, its keys, how it is checked, and
/// whether a held key repeats it; a separator as "---", a menu by its items.
void ListItems(const QMenu& menu, const QString& path, std::string& lines) {
    // Goes through the actions in menu order and appends to lines, so the text records places as
    // well as contents. Texts keep their ampersands, and a moved mnemonic therefore shows as a
    // difference.
    for (const QAction* action : menu.actions()) {
        if (action->isSeparator()) {
            lines += (path + QStringLiteral(" > ---\n")).toStdString();
            continue;
        }
        const QString name = path + QStringLiteral(" > ") + action->text();
        // A submenu gets no line of its own: its name becomes the path of its items. An empty
        // submenu would leave no trace in the list.
        if (action->menu() != nullptr) {
            ListItems(*action->menu(), name, lines);
            continue;
        }
        QStringList marks;
        // The native text of a key depends on the platform: the spelled-out "Ctrl+S" expected
        // below is not how macOS writes it.
        for (const QKeySequence& key : action->shortcuts()) marks << key.toString(QKeySequence::NativeText);
        if (action->isCheckable()) {
            const QActionGroup* group = action->actionGroup();
            // A checkable item with no group stands alone. In a group, any policy other than
            // Exclusive is listed as "at most one of", where choosing the checked item again can
            // leave none checked.
            marks << (group == nullptr ? QStringLiteral("check")
                      : group->exclusionPolicy() == QActionGroup::ExclusionPolicy::Exclusive ? QStringLiteral("one of")
                                                                                              : QStringLiteral("at most one of"));
            if (action->isChecked()) marks << QStringLiteral("checked");
        }
        // Qt lets actions repeat by default, so only the exception is marked.
        if (!action->autoRepeat()) marks << QStringLiteral("no repeat");
        // The brackets appear only when there is something to put in them: "&Quit [Ctrl+Q]", but
        // plain "&About".
        lines += (name + (marks.isEmpty() ? QString() : QStringLiteral(" [") + marks.join(QStringLiteral("; ")) + QStringLiteral("]")) +
                  QStringLiteral("\n"))
                     .toStdString();
    }
}

// Each entry of the bar must open a menu, because its menu is dereferenced without a test for
// null.
std::string MenuBarItems(const QMenuBar& bar) {
    std::string lines;
    for (const QAction* top : bar.actions()) ListItems(*top->menu(), top->text(), lines);
    return lines;
}

// Comparing one whole string makes a missing, added, renamed or moved item fail alike. The checked
// marks are those of a window just made. Whether an item is enabled is not listed, so this test
// says nothing about it.
TEST_F(WindowTest, TheMenusHoldTheirItemsInTheirPlaces) {
    // With no run going: a held Ctrl+R starts none.
    EXPECT_EQ(MenuBarItems(*window.menuBar()),
              "&File > Save &picture... [Ctrl+S]\n"
              "&File > Save m&ap picture...\n"
              "&File > Save &log...\n"
              "&File > Save &measures...\n"
              "&File > Export mo&vie...\n"
              "&File > ---\n"
              "&File > &Quit [Ctrl+Q]\n"
              "&Run > &Start [F5; no repeat]\n"
              "&Run > &Pause [Ctrl+P]\n"
              "&Run > Step one roun&d [Ctrl+R; no repeat]\n"
              "&Run > Step to its ne&xt turn [Ctrl+T]\n"
              "&Run > S&top [Esc]\n"
              "&Run > &New start [Ctrl+N]\n"
              "&Run > &Reset options\n"
              "&Run > ---\n"
              "&Run > &Go to round... [Ctrl+G]\n"
              "&Run > A round &back [Ctrl+Left]\n"
              "&Run > A round &on [Ctrl+Right]\n"
              "&Run > &First round [Home]\n"
              "&Run > &Latest round [End]\n"
              "&Run > ---\n"
              "&Run > P&ace > Slow (1 round/s) [Ctrl+1; at most one of]\n"
              "&Run > P&ace > Normal (4 rounds/s) [Ctrl+2; at most one of; checked]\n"
              "&Run > P&ace > Fast (20 rounds/s) [Ctrl+3; at most one of]\n"
              "&Run > P&ace > Full speed [Ctrl+4; at most one of]\n"
              "&Run > &Impact shape > d^2 [one of]\n"
              "&Run > &Impact shape > d [one of; checked]\n"
              "&Run > &Impact shape > d^1/2 [one of]\n"
              "&Run > &Impact shape > d^1/4 [one of]\n"
              "&Run > &Impact shape > R U [one of]\n"
              "&Run > ---\n"
              "&Run > S&eed... [Ctrl+E]\n"
              "&Run > &World... [Ctrl+W]\n"
              "&Run > &Copy command [Ctrl+Shift+C]\n"
              "&View > &Measures [Ctrl+M; check]\n"
              "&View > &Impact inspector [Ctrl+I; check]\n"
              "&View > ---\n"
              "&View > &Zoom > &100 % [Ctrl+0; one of; checked]\n"
              "&View > &Zoom > 1&50 % [one of]\n"
              "&View > &Zoom > &200 % [one of]\n"
              "&View > &Zoom > &Fit [one of]\n"
              "&View > &Zoom > ---\n"
              "&View > &Zoom > Zoom &in [Ctrl++; Ctrl+=]\n"
              "&View > &Zoom > Zoom &out [Ctrl+-]\n"
              "&Help > &Keys\n"
              "&Help > &About\n");
}

/// A small table: two plain items, a family of three of which at most one is checked in a menu
/// of its own, and an item that can be chosen only while `allowed` holds.
struct SmallMenu {
    // The rows' functions capture this and work on the counters and the flag below, so a test can
    // see what was chosen and steer what is allowed. They are called later than the constructor,
    // and the object must stay where it is for as long as the table may call them.
    SmallMenu() {
        std::vector<ActionRow> rows{
            {.Name = ActionName::Start, .Menu = QStringLiteral("&Run"), .Text = QStringLiteral("&Start"), .Keys = {QKeySequence(Qt::Key_F5)},
             .Chosen = [this] { ++started; }, .Repeats = false},
            {.Name = ActionName::Stop, .Menu = QStringLiteral("&Run"), .Text = QStringLiteral("S&top"), .Keys = {QKeySequence(Qt::Key_Escape)},
             .Enabled = [this] { return allowed; }},
        };
        // The three rows share one name and are told apart by their place, counted from 0. Only
        // the first opens a section, and the middle one starts checked, so that a test can see the
        // check move.
        for (int i = 0; i < 3; ++i) {
            // i is captured by value: each function keeps its own number after the loop has ended.
            rows.push_back({.Name = ActionName::Pace, .Menu = QStringLiteral("&Run > P&ace"), .Text = QString::number(i),
                            .Chosen = [this, i] { paced = i; }, .Checks = ActionRow::Check::AtMostOneOf, .Checked = i == 1,
                            .NewSection = i == 0});
        }
        // No keys, no function and no enabling rule: the row for an item that has only a text and
        // a place.
        rows.push_back({.Name = ActionName::About, .Menu = QStringLiteral("&Run"), .Text = QStringLiteral("&About"), .NewSection = true});
        table = std::make_unique<ActionTable>(bar, std::move(rows));
    }
    QMenuBar bar;
    // Declared after the bar it is built on, so it is destroyed first. It is a pointer because the
    // rows are put together in the constructor's body before the table can be made.
    std::unique_ptr<ActionTable> table;
    int started = 0;
    // -1 stands for no choice yet, since 0 is the first pace.
    int paced = -1;
    bool allowed = false;
};

TEST(ActionTable, MakesSectionsAndSubmenusInTheTablesOrder) {
    SmallMenu menu;
    // The separator of a new section that opens a menu leads to the menu.
    EXPECT_EQ(MenuBarItems(menu.bar), "&Run > &Start [F5; no repeat]\n"
                                      "&Run > S&top [Esc]\n"
                                      "&Run > ---\n"
                                      "&Run > P&ace > 0 [at most one of]\n"
                                      "&Run > P&ace > 1 [at most one of; checked]\n"
                                      "&Run > P&ace > 2 [at most one of]\n"
                                      "&Run > ---\n"
                                      "&Run > &About\n");
}

TEST(ActionTable, FindsItemsByNameAndPlaceInTheirFamily) {
    SmallMenu menu;
    menu.table->Find(ActionName::Start)->trigger();
    EXPECT_EQ(menu.started, 1);
    // Place 2 is the third pace. Triggering it runs its function, which sets paced to 2, and takes
    // the check from place 1, which had it at the start.
    menu.table->Find(ActionName::Pace, 2)->trigger();
    EXPECT_EQ(menu.paced, 2);
    EXPECT_TRUE(menu.table->Find(ActionName::Pace, 2)->isChecked());
    EXPECT_FALSE(menu.table->Find(ActionName::Pace, 1)->isChecked());
    EXPECT_EQ(menu.table->Find(ActionName::Pace, 0)->text(), "0");
}

TEST(ActionTable, EnablesOnlyTheItemsWhoseRowSaysWhen) {
    SmallMenu menu;
    // Start has no rule of its own. It is disabled by hand so that an Enable() which switched on
    // such items would be caught.
    menu.table->Find(ActionName::Start)->setEnabled(false);
    // Without a name, Enable() goes by the rules in the table; Stop's returns false here, as
    // allowed starts false.
    menu.table->Enable();
    EXPECT_FALSE(menu.table->Find(ActionName::Stop)->isEnabled());
    // An item with no rule is left as it is.
    EXPECT_FALSE(menu.table->Find(ActionName::Start)->isEnabled());
    // Changing the flag does not reach the action by itself: the rule is read again when Enable is
    // called, here for Stop by name.
    menu.allowed = true;
    menu.table->Enable(ActionName::Stop);
    EXPECT_TRUE(menu.table->Find(ActionName::Stop)->isEnabled());
}

TEST(ActionTable, ListsTheItemsWithKeysByTheirTextsNow) {
    SmallMenu menu;
    // The text is changed on the action after the table was built, so the list has to come from
    // the action and not from the row's first text.
    menu.table->Find(ActionName::Start)->setText(QStringLiteral("Res&ume"));
    // The ampersands are gone from both the menu's name and the item's. The paces and About have
    // no keys and are left out.
    const std::vector<std::pair<QString, QString>> expected{{"Run > Resume", "F5"}, {"Run > Stop", "Esc"}};
    EXPECT_EQ(menu.table->KeyTable(), expected);
}

}  // namespace
}  // namespace vantiro
