#pragma once

#include <QGroupBox>
#include <QStringList>

#include <functional>

class QButtonGroup;
class QRadioButton;

namespace vantiro {

/// A captioned box of mutually exclusive items laid out in columns, filled column by column.
/// Items of a box too small to hold them are clipped, as the window's thin strips are.
class RadioGroup : public QGroupBox {
public:
    RadioGroup(QWidget* parent, const QString& caption, const QStringList& items, int columns,
               int defaultItem);

    /// The zero-based position of the chosen item.
    int ItemIndex() const;
    void SetItemIndex(int index);
    QRadioButton* Item(int index) const;
    int ItemCount() const;
    /// The item chosen when the group was made.
    int DefaultItem() const { return defaultItem_; }
    /// Whether Tab reaches the group (at its chosen item) and the arrow keys move within it.
    void SetKeyboardReachable(bool reachable);
    /// Called with the item chosen, whoever chose it.
    void OnChosen(std::function<void(int item)> chosen);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void LayOutItems();

    QButtonGroup* buttons_;
    int columns_;
    int defaultItem_;
    bool reachable_ = true;
};

}  // namespace vantiro
