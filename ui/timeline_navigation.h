#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <utility>

#include "model/run_timeline.h"

namespace vantiro {

class FollowedAgent;
class MainForm;
class RunPlayer;
class RunSession;

/// The window's way through the current or last run's moments: the moment gone to, what the
/// chart and the log show of it, and the run played on from there.
class TimelineNavigation {
public:
    /// `runShown`: the map shows the run, not a start configuration built since it began.
    TimelineNavigation(RunPlayer& player, RunSession& session, MainForm& form, FollowedAgent& followed,
                       std::function<bool()> runShown)
        : player_(player), session_(session), form_(form), followed_(followed), runShown_(std::move(runShown)) {}

    /// A run's moments to go to are shown.
    bool Open() const;
    /// Shows `moment` of the run (its latest at most): the map, the chart, the counters, the
    /// log up to it and the open views as they were then. A playing run pauses. At once when
    /// the run plays its way there in a few milliseconds; else the window goes on, busy, while
    /// the run plays there off its thread (Esc gives up), and shows it then (Player().FinishGoTo()
    /// waits for that).
    void GoTo(RunMoment moment);
    /// The round's end, or the latest moment when the run has not ended that round yet; only
    /// once a run has begun.
    RunMoment EndOfRound(int32_t round) const;
    /// Shows the end of `round` (or the latest moment) when there is a run to show.
    void GoToRound(int32_t round);
    /// From the moment being gone to, if any, so that a key pressed again goes a round further:
    /// back from the middle of a round too, to the end of the one before; on to the next end.
    void RoundBack();
    void RoundOn();
    /// Rounds whose end `moment` is at or after.
    int32_t RoundsEnded(RunMoment moment) const;
    /// The status of a going under way: where to, and how far it has got.
    QString GoToText() const;
    /// The chart and the log as they stood at the moment shown.
    void ShowChartAndLogOfMoment();
    /// Plays the run on from the moment shown, dropping what came after it.
    void ResumeFromHere();

private:
    RunPlayer& player_;
    RunSession& session_;
    MainForm& form_;
    FollowedAgent& followed_;
    std::function<bool()> runShown_;
};

}  // namespace vantiro
