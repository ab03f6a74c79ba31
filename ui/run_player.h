#pragma once

#include <QTimer>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "ui/display_relay.h"
#include "ui/moment_replay.h"
#include "ui/monotonic_clock.h"
#include "model/random_source.h"
#include "model/recorded_run.h"
#include "model/run_display.h"
#include "model/run_driver.h"
#include "ui/run_pace.h"
#include "model/run_snapshot.h"
#include "model/run_timeline.h"
#include "model/world_state.h"

namespace vantiro {

/// The window's run controller. It holds the world the window shows and the generator of the
/// start configurations shown between runs; it plays a run from the event loop at a chosen
/// pace, a frame's worth of turns at a time, so that the window stays responsive and the map
/// changes in small steps; and it pauses, steps and stops it. The run itself is the model's
/// RunDriver; this only decides when its turns come. What it shows goes to its display.
///
/// It keeps the run's timeline too: any moment of the run so far can be shown again, and the
/// run taken up from there. A moment that takes long to play again is played on a thread of its
/// own, on a twin of the run, while the window goes on.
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
    const WorldState& World() const { return showingStart_ ? start_ : shown_->Run->World(); }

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
    /// Rounds a second, 0 for as fast as the machine can; at once, mid-round too.
    void SetRate(double roundsPerSecond);

    /// Shows `moment` of the current or last run, at most its latest: the world as it was then
    /// on the map and the counters, played again from the timeline's snapshot before it with
    /// nothing shown on the way. A playing run is paused first; the run waits at its latest
    /// moment until it is resumed from here or shown again. Shown before it returns.
    void GoTo(RunMoment moment);
    /// GoTo, but where playing the moment again takes more than a few milliseconds, it is played
    /// off the window's thread and shown when reached (MomentReached), the moment shown until
    /// then staying on the screen. A going under way is replaced by the new one.
    void BeginGoTo(RunMoment moment);
    /// The moment a going under way is playing to.
    std::optional<RunMoment> GoingTo() const { return goingTo_; }
    /// The share of its turns played so far, 0 to 1.
    double GoToProgress() const;
    /// Gives up the going under way at once: the moment shown stays, and so does the run.
    void CancelGoTo();
    /// Waits for the going under way to reach its moment, and shows it.
    void FinishGoTo();
    /// Shows the moment reached once the going under way has reached it, else tells of its
    /// progress (GoToProgressed). The player's timer calls it about 40 times a second while a
    /// going is under way; tests call it when they like.
    void WatchGoTo();
    /// At most this many agents restored and turns played make a going that GoTo plays on the
    /// window's thread: a few milliseconds. Tests set it to have every going played apart, or
    /// none.
    void SetInstantGoToWork(int64_t work) { instantGoToWork_ = work; }
    static constexpr int64_t InstantGoToWork = 50'000;
    /// For tests: every later going waits after `turns` of its turns until ReleaseGoToForTesting.
    void HoldGoToAfterForTesting(int64_t turns) { replay_.HoldAfterForTesting(turns); }
    void WaitUntilGoToHeldForTesting() { replay_.WaitUntilHeldForTesting(); }
    void ReleaseGoToForTesting() { replay_.ReleaseForTesting(); }
    /// Whether a moment before the run's latest is shown.
    bool LookingBack() const { return lookingBack_; }
    /// Plays the run on from the moment shown, at the pace: the moments after it are played
    /// anew, exactly as they were unless a Stop had ended the run.
    void ResumeFromHere();
    /// The moment shown, and the latest the run has reached; only once a run has begun.
    RunMoment MomentShown() const { return {Run()->Round(), Run()->TurnsPlayed()}; }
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
    const RunDriver* Run() const { return shown_->Run ? &shown_->Run->Driver() : nullptr; }
    /// The same with its seed and generator, its snapshots taken whole.
    const RecordedRun* Recorded() const { return shown_->Run.get(); }
    /// When the run cannot keep its pace: the rounds a second it reaches.
    std::optional<double> RoundsPerSecondReached() const { return reached_; }

    /// Called after every frame of play and every change of state, for the window to show
    /// the counters and the status.
    std::function<void()> Shown;
    /// Called when a round of the run ends as it plays (not when it is played again), with the
    /// round.
    std::function<void(int32_t round)> RoundPlayed;
    /// Called once a moment gone to is shown, after Shown.
    std::function<void()> MomentReached;
    /// Called as a going under way plays on.
    std::function<void()> GoToProgressed;

private:
    /// Plays the run's next turn as the run goes on, keeping its rounds in the timeline.
    void PlayTurn();
    void SetState(State state);
    void Anchor();
    void Schedule();
    /// GoTo, played off the window's thread when `apart` and it takes long.
    void GoToMoment(RunMoment moment, bool apart);
    /// Drops the going under way, waiting for the twin to be let go of; with `tell`, Shown
    /// hears of it. Every command that plays or changes the run does this first.
    void DropGoTo(bool tell);
    /// Takes back the twin of the replay under way, waiting for it: shown when it has reached
    /// the moment gone to, else the going begins anew.
    void EndGoTo();
    /// Draws the moment the run stands at, with the run's state as it was when it was left.
    void ShowMoment(RunMoment moment);

    MersenneSource startRandom_;
    /// The start configuration shown with no run going, and whether it is shown.
    WorldState start_;
    bool showingStart_ = true;
    RunDisplay& display_;
    const MonotonicClock& clock_;
    QTimer timer_;
    /// The run shown, and its twin (none while it plays a moment again).
    std::unique_ptr<RunCopy> shown_;
    std::unique_ptr<RunCopy> twin_;
    RunTimeline timeline_;
    MomentReplay replay_;
    /// The moment gone to, if any, and the one the replay under way plays to: another when the
    /// going has been replaced and the replay is stopping.
    std::optional<RunMoment> goingTo_;
    RunMoment playingTo_;
    QTimer goToTimer_;
    int64_t instantGoToWork_ = InstantGoToWork;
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
