#include "radio_group.h"

#include <QButtonGroup>
#include <QFontMetrics>
#include <QRadioButton>

#include <algorithm>

namespace vantiro {

RadioGroup::RadioGroup(QWidget* parent, const QString& caption, const QStringList& items, int columns,
                       int defaultItem)
    : QGroupBox(caption, parent), buttons_(new QButtonGroup(this)), columns_(columns) {
    for (int i = 0; i < items.size(); ++i) buttons_->addButton(new QRadioButton(items[i], this), i);
    // Tab reaches a group at its chosen item only; the arrow keys move between the items.
    connect(buttons_, &QButtonGroup::buttonToggled, this, [this](QAbstractButton* item, bool checked) {
        if (reachable_) item->setFocusPolicy(checked ? Qt::StrongFocus : Qt::ClickFocus);
    });
    for (QAbstractButton* item : buttons_->buttons()) item->setFocusPolicy(Qt::ClickFocus);
    SetItemIndex(defaultItem);
}

int RadioGroup::ItemIndex() const { return buttons_->checkedId(); }

void RadioGroup::SetItemIndex(int index) { buttons_->button(index)->setChecked(true); }

QRadioButton* RadioGroup::Item(int index) const { return static_cast<QRadioButton*>(buttons_->button(index)); }

int RadioGroup::ItemCount() const { return static_cast<int>(buttons_->buttons().size()); }

void RadioGroup::SetKeyboardReachable(bool reachable) {
    reachable_ = reachable;
    for (QAbstractButton* item : buttons_->buttons()) {
        item->setFocusPolicy(!reachable ? Qt::NoFocus : item->isChecked() ? Qt::StrongFocus : Qt::ClickFocus);
    }
}

void RadioGroup::OnChosen(std::function<void(int item)> chosen) {
    connect(buttons_, &QButtonGroup::idToggled, this, [chosen = std::move(chosen)](int id, bool checked) {
        if (checked) chosen(id);
    });
}

void RadioGroup::resizeEvent(QResizeEvent* event) {
    QGroupBox::resizeEvent(event);
    LayOutItems();
}

void RadioGroup::LayOutItems() {
    const int count = ItemCount();
    const int rows = (count + columns_ - 1) / columns_;
    const int top = QFontMetrics(font()).height();
    const int left = 8;
    const int usableWidth = width() - 2 * left;
    const int usableHeight = height() - top - 4;
    for (int i = 0; i < count; ++i) {
        const int column = i / rows;
        const int row = i % rows;
        const int x = left + column * usableWidth / columns_;
        const int y = top + row * usableHeight / rows;
        const int nextY = top + (row + 1) * usableHeight / rows;
        Item(i)->setGeometry(x, y, usableWidth / columns_, std::max(nextY - y, 0));
    }
}

}  // namespace vantiro
