#pragma once

#include <QKeySequence>
#include <QList>
#include <QString>

#include <cstddef>
#include <functional>
#include <map>
#include <utility>
#include <vector>

class QAction;
class QMenu;
class QMenuBar;

namespace vantiro {

/// The window's menu items, each named for what it does. Pace, Shape and Zoom are families: an
/// item for each of PaceChoices, ShapeChoices and ZoomChoices, in their order.
enum class ActionName {
    SavePicture, SaveMapPicture, SaveLog, SaveMeasures, ExportMovie, Quit,
    Start, Pause, Step, StepToTurn, Stop, NewStart, ResetOptions,
    GoToRound, RoundBack, RoundOn, FirstRound, LatestRound,
    Pace, Shape, Seed, World, CopyCommand,
    Measures, Inspector, Zoom, ZoomIn, ZoomOut,
    Keys, About,
};

/// One menu item: where it is, its keys, what it does and when it can be chosen.
struct ActionRow {
    /// How a check item is checked.
    enum class Check {
        None,
        /// By itself.
        Alone,
        /// With its family: always one of them.
        OneOf,
        /// With its family: one of them, or none.
        AtMostOneOf,
    };

    ActionName Name{};
    /// The menus it is in, from the menu bar down, "&" before each one's key letter: "&Run > P&ace".
    QString Menu{};
    QString Text{};
    QList<QKeySequence> Keys{};
    /// What choosing it does (a check item is checked or unchecked first).
    std::function<void()> Chosen{};
    /// Whether it can be chosen now; always when none.
    std::function<bool()> Enabled{};
    Check Checks = Check::None;
    /// Checked when the menu is made.
    bool Checked = false;
    /// A separator before it, or before the menu it opens when it is its menu's first item.
    bool NewSection = false;
    /// Whether a held key chooses it again and again.
    bool Repeats = true;
};

/// The menu bar made from one table of its items: each item found by its name, enabled as its
/// row says, and listed with its keys.
class ActionTable {
public:
    /// Builds the menus of `rows`, in their order, on `bar`. The items' keys work in every
    /// window of the program (though not past a dialog that waits for an answer).
    ActionTable(QMenuBar& bar, std::vector<ActionRow> rows);

    /// The item `name`; in a family, its `index`th.
    QAction* Find(ActionName name, std::size_t index = 0) const;
    /// The menu `menu` (as ActionRow::Menu names it).
    QMenu* MenuOf(const QString& menu) const { return menus_.at(menu); }
    /// Enables every item whose row says when, as it says.
    void Enable() const;
    /// Enables the items `name` as their row says.
    void Enable(ActionName name) const;
    /// The items with keys, as Help > Keys lists them: the item's path (its text as shown now)
    /// and its keys.
    std::vector<std::pair<QString, QString>> KeyTable() const;

private:
    std::vector<ActionRow> rows_;
    /// The item of each row.
    std::vector<QAction*> actions_;
    std::map<QString, QMenu*> menus_;
};

}  // namespace vantiro
