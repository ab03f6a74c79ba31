#pragma once

#include <QTimer>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "display_relay.h"
#include "monotonic_clock.h"
#include "random_source.h"
#include "run_display.h"
#include "run_driver.h"
#include "run_pace.h"
#include "run_snapshot.h"
#include "run_timeline.h"
#include "world_state.h"

namespace vantiro {

/// The window's run controller. It holds the world the window shows and the generator of the
/// start configurations shown between runs; it plays a run from the event loop at a chosen
/// pace, a frame's worth of turns at a time, so that the window stays responsive and the map
/// changes in small steps; and it pauses, steps and stops it. The run itself is the model's
/// RunDriver; this only decides when its turns come. What it shows goes to its display.
///
/// It keeps the run's timeline too: any moment of the run so far can be shown again, and the
/// run taken up from there.
class RunPlayer {
public:
    enum class State {
        Idle,     ///< no run going: none yet, or the last one has ended
        Playing,
        Paused,   ///< between two turns
    };

    /// The timeline of a run holds at most `timelineBytes` bytes of snapshots.
    RunPlayer(RunDisplay& display, const MonotonicClock& clock,
              std::size_t timelineBytes = RunTimeline::DefaultMemoryCap);
    ~RunPlayer();
    RunPlayer(const RunPlayer&) = delete;
    RunPlayer& operator=(const RunPlayer&) = delete;

    /// The world shown: the current or last run's, or the start configuration shown since.
    const WorldState& World() const { return world_; }

    /// The seed every later start configuration is built from, or none for the clock's.
    void SetStartSeed(std::optional<uint32_t> seed);
    /// Builds a fresh start configuration of `settings` and shows it with an empty chart; only
    /// with no run going. With a seed it is the start a run of that seed begins from.
    void ShowStart(const RunSettings& settings);

    /// Starts a run of `settings` with `seed` at both seeding points (its start configuration
    /// is shown at once); `observer` hears its rounds. With `pauseAfterFirstRound`, it plays
    /// one round and pauses.
    void Start(const RunSettings& settings, uint32_t seed, RoundObserver* observer, bool pauseAfterFirstRound);
    void Pause();
    /// Plays on; looking back, from the moment shown (ResumeFromHere).
    void Resume();
    /// Plays at the pace to the end of the round under way, or the whole next round when
    /// paused between rounds, then pauses.
    void StepRound();
    /// Plays at the pace to just before `agent`'s next turn, then pauses: its turn in this round
    /// if it has not come yet, else in the next round; when its turn is the very next, to the
    /// one after. A playing run is paused first; the end of the run ends the step too.
    void StepToTurnOf(int32_t agent);
    /// Ends the run after the current round: the rest of it at once, then the final report.
    /// Looking back, from the run's latest moment.
    void Stop();
    /// Drops the run where it is, shown no further: the program is ending.
    void Abandon();
    /// Takes effect at once, mid-round too.
    void SetPace(Pace pace) { SetRate(ChoiceOf(pace).RoundsPerSecond); }
    /// Rounds a second, 0 for as fast as the machine can; at once, mid-round too.
    void SetRate(double roundsPerSecond);

    /// Shows `moment` of the current or last run, at most its latest: the world as it was then
    /// on the map and the counters, played again from the timeline's snapshot before it with
    /// nothing shown on the way. A playing run is paused first; the run waits at its latest
    /// moment until it is resumed from here or shown again.
    void GoTo(RunMoment moment);
    /// Whether a moment before the run's latest is shown.
    bool LookingBack() const { return lookingBack_; }
    /// Plays the run on from the moment shown, at the pace: the moments after it are played
    /// anew, exactly as they were unless a Stop had ended the run.
    void ResumeFromHere();
    /// The moment shown, and the latest the run has reached; only once a run has begun.
    RunMoment MomentShown() const { return {run_->Round(), run_->TurnsPlayed()}; }
    RunMoment LatestMoment() const { return lookingBack_ ? RunMoment{latest_.RoundNo, latest_.TurnNo} : MomentShown(); }
    /// Whether there is a run to show moments of: none before the first, nor once a new start
    /// configuration has taken its place.
    bool HasTimeline() const { return !timeline_.Empty(); }
    const RunTimeline& Timeline() const { return timeline_; }

    /// Plays the turns that the pace allows by now. The player's timer calls it about 60
    /// times a second while a run plays; tests call it after setting their clock.
    void Tick();

    State CurrentState() const { return state_; }
    /// The menu pace played at, if the rate is one of theirs.
    std::optional<Pace> CurrentPace() const { return PaceOfRate(rate_); }
    double Rate() const { return rate_; }
    /// The run under way or the last one, if any has begun.
    const RunDriver* Run() const { return run_.get(); }
    /// When the run cannot keep its pace: the rounds a second it reaches.
    std::optional<double> RoundsPerSecondReached() const { return reached_; }

    /// Called after every frame of play and every change of state, for the window to show
    /// the counters and the status.
    std::function<void()> Shown;
    /// Called when a round of the run ends as it plays (not when it is played again), with the
    /// round.
    std::function<void(int32_t round)> RoundPlayed;

private:
    /// Plays the run's next turn as the run goes on, keeping its rounds in the timeline.
    void PlayTurn();
    void SetState(State state);
    void Anchor();
    void Schedule();

    WorldState world_;
    MersenneSource startRandom_;
    RunDisplay& display_;
    DisplayRelay relay_;
    const MonotonicClock& clock_;
    QTimer timer_;
    std::unique_ptr<MersenneSource> random_;
    std::unique_ptr<RunDriver> run_;
    RunTimeline timeline_;
    bool lookingBack_ = false;
    /// Looking back: where the run stood, its turns played and its state then.
    RunSnapshot latest_;
    int64_t latestTurns_ = 0;
    State latestState_ = State::Idle;
    State state_ = State::Idle;
    double rate_ = ChoiceOf(Pace::Normal).RoundsPerSecond;
    /// Turns played since the run started.
    int64_t turns_ = 0;
    /// Where the pace counts from: the time and the turns played then.
    MonotonicClock::TimePoint anchorTime_{};
    int64_t anchorTurns_ = 0;
    /// Set while a step plays: pause once a round ends after this many turns.
    std::optional<int64_t> pauseAtRoundEndAfter_;
    /// Set while a step to an agent's turn plays: pause once this agent is next, after at
    /// least one turn from where the step began.
    int32_t pauseBeforeAgent_ = 0;
    int64_t stepFrom_ = 0;
    std::optional<double> reached_;
};

}  // namespace vantiro
