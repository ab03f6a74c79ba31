#pragma once

#include <QStatusBar>

#include <cstdint>

#include "ui/eliding_label.h"

class QLabel;
class QSlider;

namespace vantiro {

struct RunSettings;
class TimelineBar;

/// The window's status bar: the run's state, its timeline, the speed slider and the pace, the
/// world (only when it is not the default), the seed. Each text keeps the width of its longest,
/// so that a new text moves nothing: the pace and the seed always whole; the run's state and the
/// world's caption end in "…" where the window is too narrow for them (the world's tooltip holds
/// its whole caption).
class RunStatusBar : public QStatusBar {
public:
    /// The slider starts at `roundsPerSecond`.
    RunStatusBar(double roundsPerSecond, QWidget* parent);

    /// The pace as it names it: the menu's name for the rate, else the rate itself.
    void ShowPace(double roundsPerSecond);
    /// The world of `next`, the next run's settings: nothing at all for the default world.
    void ShowWorld(const RunSettings& next);
    /// "Seed N", " (clock)" after it when the clock gave it; `tip` says whose seed it is.
    void ShowSeed(uint32_t seed, bool fromClock, const QString& tip);
    /// Gives the texts the room of their longest in the current font.
    void SizeTexts();

    ElidingLabel* RunStatus;
    TimelineBar* Timeline;
    /// Rounds a second on a logarithmic scale, Full speed at its right end (see run_pace.h).
    QSlider* PaceSlider;
    QLabel* PaceStatus;
    ElidingLabel* WorldStatus;
    QLabel* SeedStatus;

protected:
    bool event(QEvent* event) override;

private:
    /// The window's minimum width makes room for every part of the bar.
    void HoldMinimum();
};

}  // namespace vantiro
