#pragma once

#include <QLabel>
#include <QStringList>

namespace vantiro {

/// A label of one line whose room is set apart from its text: it asks for the width of the
/// widest of the texts it makes room for, whatever it shows, so a new text moves nothing
/// beside it; where it is given less, a text that does not fit ends in "…", and its tooltip
/// shows it whole (a tooltip of its own, where it has one, stands for the whole text).
class ElidingLabel : public QLabel {
public:
    explicit ElidingLabel(QWidget* parent);

    /// The texts it asks room for; the widest in its font decides.
    void SetRoomFor(const QStringList& texts);
    /// Whether the text shown is cut short.
    bool Elided() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    /// Where the text goes: inside the margins.
    QRect TextRoom() const;
    void MeasureRoom();

    QStringList room_;
    /// The widest of them in the label's font.
    int roomWidth_ = 0;
};

}  // namespace vantiro
