/*
 * Turns a list of rows into menus and answers later questions from the same list. The constructor
 * walks the rows once, making each menu when its path first appears and adding one action per row,
 * so rows_[i] and actions_[i] are the same item. The lookups, both Enable overloads and KeyTable
 * rely on that shared index. Enabled states are not watched: the rows' conditions are asked only
 * when Enable is called.
 */
#include "ui/action_table.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QMenuBar>
#include <QStringList>

#include <cassert>

namespace vantiro {
namespace {

QString Plain(QString text) { return text.remove(QLatin1Char('&')); }

const QString MenuStep = QStringLiteral(" > ");

}  // namespace

ActionTable::ActionTable(QMenuBar& bar, std::vector<ActionRow> rows) : rows_(std::move(rows)) {
    std::map<ActionName, QActionGroup*> groups;
    for (const ActionRow& row : rows_) {
        // The menus it is in, made as their first item comes; a new section before a new menu
        // is the separator that leads to it.
        QMenu* menu = nullptr;
        QString path;
        bool separated = !row.NewSection;
        for (const QString& title : row.Menu.split(MenuStep)) {
            // Menus are keyed by their whole path, "&" included, so equal titles under different
            // parents stay apart.
            path = path.isEmpty() ? title : path + MenuStep + title;
            if (auto found = menus_.find(path); found != menus_.end()) {
                menu = found->second;
                continue;
            }
            // For a new section at "&Run > P&ace" with only "&Run" made so far, the separator goes
            // into Run ahead of Pace, and the flag then keeps a second one out of Pace.
            if (!separated && menu != nullptr) menu->addSeparator();
            separated = true;
            menu = menus_[path] = menu == nullptr ? bar.addMenu(title) : menu->addMenu(title);
        }
        if (!separated) menu->addSeparator();
        QAction* action = menu->addAction(row.Text);
        action->setShortcuts(row.Keys);
        // The Measures and Impact windows are windows of their own: the keys work there too.
        action->setShortcutContext(Qt::ApplicationShortcut);
        action->setAutoRepeat(row.Repeats);
        if (row.Checks != ActionRow::Check::None) {
            action->setCheckable(true);
            action->setChecked(row.Checked);
        }
        if (row.Checks == ActionRow::Check::OneOf || row.Checks == ActionRow::Check::AtMostOneOf) {
            // Rows of one name share a group; the first of them makes it and sets its policy.
            QActionGroup*& group = groups[row.Name];
            if (group == nullptr) {
                group = new QActionGroup(&bar);
                if (row.Checks == ActionRow::Check::AtMostOneOf) group->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
            }
            group->addAction(action);
        }
        // setChecked does not emit triggered, so checking an item from code leaves Chosen
        // uncalled.
        if (row.Chosen) QObject::connect(action, &QAction::triggered, action, [chosen = row.Chosen] { chosen(); });
        actions_.push_back(action);
    }
}

QAction* ActionTable::Find(ActionName name, std::size_t index) const {
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        // The index counts down only on rows of that name: index 2 passes over two matches and
        // returns the third.
        if (rows_[i].Name == name && index-- == 0) return actions_[i];
    }
    assert(false && "no such menu item");
    return nullptr;
}

void ActionTable::Enable() const {
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        if (rows_[i].Enabled) actions_[i]->setEnabled(rows_[i].Enabled());
    }
}

void ActionTable::Enable(ActionName name) const {
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        if (rows_[i].Name == name && rows_[i].Enabled) actions_[i]->setEnabled(rows_[i].Enabled());
    }
}

std::vector<std::pair<QString, QString>> ActionTable::KeyTable() const {
    std::vector<std::pair<QString, QString>> table;
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        const QAction* action = actions_[i];
        if (action->shortcuts().isEmpty()) continue;
        QStringList keys;
        for (const QKeySequence& key : action->shortcuts()) keys << key.toString(QKeySequence::NativeText);
        // The text comes from the action, not the row, so a later change of it shows here.
        table.emplace_back(Plain(rows_[i].Menu) + MenuStep + Plain(action->text()), keys.join(QStringLiteral(", ")));
    }
    return table;
}

}  // namespace vantiro
