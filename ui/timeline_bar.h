#pragma once

#include <QSlider>

#include <cstdint>
#include <functional>

namespace vantiro {

/// The thin bar in the status bar that holds the rounds of the run shown, 0 to its latest: a
/// click puts the handle where the pointer is (not a page toward it), and dragging it goes
/// through the rounds.
class TimelineBar : public QSlider {
public:
    explicit TimelineBar(QWidget* parent);

    /// Shows rounds 0 to `latest` with the handle at `shown`; tells nobody.
    void ShowRounds(int32_t shown, int32_t latest);
    /// Told of the round the user chose on the bar.
    std::function<void(int32_t round)> Chosen;

    /// Wide enough that a round can be picked with the pointer (64 pixels at scale 1, the keys
    /// and Go to round pick any), narrow enough to leave the run's status its room beside a
    /// world's caption at the window's natural width.
    QSize sizeHint() const override;

protected:
    void mousePressEvent(QMouseEvent* event) override;
};

}  // namespace vantiro
