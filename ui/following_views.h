#pragma once

#include <cstdint>
#include <functional>
#include <utility>

#include "model/run_settings.h"
#include "ui/monotonic_clock.h"

namespace vantiro {

class ImpactInspector;
class MeasuresWindow;
class RunPlayer;
class RunSession;
class TimelineNavigation;

/// The Measures window and the inspector, which show what the main window shows.
class FollowingViews {
public:
    /// `settingsInForce`: the settings the world is rated by.
    FollowingViews(MeasuresWindow& measures, ImpactInspector& inspector, const RunPlayer& player, const RunSession& session,
                   const TimelineNavigation& navigation, const MonotonicClock& clock, std::function<RunSettings()> settingsInForce)
        : measures_(measures), inspector_(inspector), player_(player), session_(session), navigation_(navigation),
          clock_(clock), settingsInForce_(std::move(settingsInForce)) {}

    /// The open views show the run, or the start, as the main window shows it now.
    void Refresh();

private:
    MeasuresWindow& measures_;
    ImpactInspector& inspector_;
    const RunPlayer& player_;
    const RunSession& session_;
    const TimelineNavigation& navigation_;
    const MonotonicClock& clock_;
    std::function<RunSettings()> settingsInForce_;
    /// When the open views last followed a playing run, and at which round.
    MonotonicClock::TimePoint shownAt_{};
    int32_t shownRound_ = -1;
};

}  // namespace vantiro
