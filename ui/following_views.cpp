#include "ui/following_views.h"

#include <chrono>
#include <cstddef>
#include <vector>

#include "model/run_session.h"
#include "ui/impact_inspector.h"
#include "ui/measures_window.h"
#include "ui/run_player.h"
#include "ui/timeline_navigation.h"
#include "ui/world_caption.h"

namespace vantiro {

void FollowingViews::Refresh() {
    const bool playing = player_.CurrentState() == RunPlayer::State::Playing;
    if (playing && (measures_.isVisible() || inspector_.isVisible())) {
        // Redrawing the views costs more than a frame of turns: while a run plays they follow
        // it 30 times a second, and at a pace at least once a round; a pause, the end of a run
        // and any other change show at once.
        const auto now = clock_.Now();
        const int32_t round = player_.Run()->Round();
        const bool newRound = round != shownRound_ && player_.Rate() != 0.0;
        if (!newRound && now - shownAt_ < std::chrono::milliseconds(33)) return;
        shownAt_ = now;
        shownRound_ = round;
    }
    // A closed view costs nothing.
    if (measures_.isVisible()) {
        // The lines are the last run's until the next begins, a new start shown on the map or not:
        // the title that says which run they are stays with them.
        const auto& last = session_.Last();
        measures_.SetTitle(last ? RunCaption(last->Settings, last->Seed) : QString());
        if (player_.LookingBack()) {
            const auto ended = static_cast<std::ptrdiff_t>(navigation_.RoundsEnded(player_.MomentShown())) + 1;
            const std::vector<RoundMeasures>& measures = session_.Measures();
            measures_.Show(std::vector<RoundMeasures>(measures.begin(), measures.begin() + ended), player_.LatestMoment().Round);
        } else {
            measures_.Show(session_.Measures());
        }
    }
    if (inspector_.isVisible()) inspector_.Show(player_.World(), settingsInForce_(), player_.CurrentState() != RunPlayer::State::Playing);
}

}  // namespace vantiro
