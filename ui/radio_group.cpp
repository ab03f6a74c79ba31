#include "ui/radio_group.h"

#include <QButtonGroup>
#include <QRadioButton>

#include <algorithm>

namespace vantiro {

RadioGroup::RadioGroup(QWidget* parent, const QString& caption, const QStringList& items, int columns,
                       int defaultItem)
    : QGroupBox(caption, parent), buttons_(new QButtonGroup(this)), columns_(columns), defaultItem_(defaultItem) {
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
    // The items share the box's contents, below its title and inside its frame, in equal
    // columns filled column by column. They may come down to just inside the frame's
    // one-pixel bottom line: the layout's boxes are that tight.
    QRect area = contentsRect();
    area.setBottom(height() - 2);
    const int count = ItemCount();
    const int rows = (count + columns_ - 1) / columns_;
    for (int i = 0; i < count; ++i) {
        const int column = i / rows;
        const int row = i % rows;
        const int x = area.left() + column * area.width() / columns_;
        const int nextX = area.left() + (column + 1) * area.width() / columns_;
        const int y = area.top() + row * area.height() / rows;
        const int nextY = area.top() + (row + 1) * area.height() / rows;
        Item(i)->setGeometry(x, y, nextX - x, std::max(nextY - y, 0));
    }
}

}  // namespace vantiro
