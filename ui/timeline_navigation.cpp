#include "ui/timeline_navigation.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "model/run_session.h"
#include "ui/evolution_chart.h"
#include "ui/followed_agent.h"
#include "ui/form.h"
#include "ui/paint_box.h"
#include "ui/run_player.h"

namespace vantiro {

bool TimelineNavigation::Open() const { return player_.HasTimeline() && runShown_(); }

int32_t TimelineNavigation::RoundsEnded(RunMoment moment) const { return moment.RoundsEnded(player_.World().Agents()); }

RunMoment TimelineNavigation::EndOfRound(int32_t round) const {
    const RunMoment latest = player_.LatestMoment();
    if (round >= latest.Round) return latest;
    return {std::max(0, round), round <= 0 ? 0 : player_.World().Agents()};
}

void TimelineNavigation::GoTo(RunMoment moment) {
    if (!Open()) return;
    const int32_t agents = player_.World().Agents();
    const RunMoment latest = player_.LatestMoment();
    if (moment.TurnsFromStart(agents) >= latest.TurnsFromStart(agents)) moment = latest;
    // The chart and the log follow once the moment is reached (MomentReached).
    player_.BeginGoTo(moment);
}

void TimelineNavigation::GoToRound(int32_t round) {
    // The chart and the bar can be clicked before any run, or after a new start.
    if (Open()) GoTo(EndOfRound(round));
}

void TimelineNavigation::RoundBack() {
    GoTo(EndOfRound(std::max(0, player_.GoingTo().value_or(player_.MomentShown()).Round - 1)));
}

void TimelineNavigation::RoundOn() {
    const RunMoment shown = player_.GoingTo().value_or(player_.MomentShown());
    GoTo(EndOfRound(RoundsEnded(shown) == shown.Round ? shown.Round + 1 : shown.Round));
}

QString TimelineNavigation::GoToText() const {
    const std::optional<RunMoment> aim = player_.GoingTo();
    if (!aim) return {};
    // The share first: a short bar cuts the text's end, and the share is what changes.
    QString text = QStringLiteral("%1 % of the way to round %2")
                       .arg(static_cast<int>(player_.GoToProgress() * 100))
                       .arg(aim->Round);
    if (RoundsEnded(*aim) != aim->Round) text += QStringLiteral(", turn %1").arg(aim->Turn);
    return text;
}

void TimelineNavigation::ShowChartAndLogOfMoment() {
    const RunMoment shown = player_.MomentShown();
    const std::vector<RoundMeasures>& measures = session_.Measures();
    const auto ended = std::min(static_cast<std::size_t>(RoundsEnded(shown)), measures.size() - 1);
    // The chart drawn again column by column as the rounds drew it, from the counts they left:
    // the same picture.
    form_.ProcessFrame();
    Canvas& chart = form_.evolutionChart->canvas();
    for (std::size_t round = 1; round <= ended; ++round) {
        DrawProcess(chart, measures[round].Counts, measures[round - 1].Counts, measures[round].GroupCount,
                    player_.World().Agents(), static_cast<int32_t>(round));
    }
    form_.evolutionChart->Changed();
    form_.ShowLogLines(player_.LookingBack() ? std::optional<int>(session_.LogLinesAtEndOf(static_cast<int32_t>(ended))) : std::nullopt);
}

void TimelineNavigation::ResumeFromHere() {
    if (!player_.LookingBack()) return;
    const int32_t roundsEnded = RoundsEnded(player_.MomentShown());
    session_.KeepRounds(roundsEnded);
    form_.KeepLogLinesShown();
    followed_.KeepRounds(roundsEnded);
    // A run that a Stop ended plays on as the run of its round limit, until a stop rule holds
    // or it is stopped again: its command says so again.
    if (session_.SetRoundLimit(player_.Run()->Settings().RoundLimit)) form_.ReviseRunCommand(session_.Command());
    player_.ResumeFromHere();
}

}  // namespace vantiro
