#include "ui/run_player.h"

#include <cassert>
#include <chrono>
#include <cmath>
#include <limits>

#include "model/run_setup.h"

namespace vantiro {
namespace {

using std::chrono::nanoseconds;

/// Frames come at most 60 times a second: the map can change no more often than that anyway.
constexpr auto FrameInterval = std::chrono::milliseconds(16);
/// The longest a frame may play turns, leaving the rest of it to drawing and to the user.
constexpr auto FrameBudget = std::chrono::milliseconds(12);
/// How many turns are played between two looks at the clock.
constexpr int64_t TurnsBetweenLooks = 64;
/// A run this far behind its pace is said to be behind: a tenth of a second of turns.
constexpr int64_t BehindTenths = 10;
/// How often a going under way is looked at: its progress in the status bar, its end shown.
constexpr auto GoToWatchInterval = std::chrono::milliseconds(25);

}  // namespace

RunPlayer::RunPlayer(RunDisplay& display, const MonotonicClock& clock, std::size_t timelineBytes)
    : display_(display),
      clock_(clock),
      shown_(std::make_unique<RunCopy>(display)),
      twin_(std::make_unique<RunCopy>(display)),
      timeline_(timelineBytes) {
    QObject::connect(&timer_, &QTimer::timeout, [this] { Tick(); });
    QObject::connect(&goToTimer_, &QTimer::timeout, [this] { WatchGoTo(); });
    // What the twin plays is shown only once it has taken the shown run's place.
    twin_->Relay.Mute(true);
}

RunPlayer::~RunPlayer() { DropGoTo(false); }

void RunPlayer::SetStartSeed(std::optional<uint32_t> seed) {
    startRandom_ = seed ? MersenneSource(*seed) : MersenneSource();
}

void RunPlayer::ShowStart(const RunSettings& settings) {
    assert(state_ == State::Idle);
    DropGoTo(true);
    // The last run's moments are no longer what the map shows.
    timeline_.Clear();
    lookingBack_ = false;
    // As a run prepares its start: so that, seeded, the picture is the run's first.
    DefaultValues(settings, start_, startRandom_);
    showingStart_ = true;
    display_.StrategyMap();
    display_.DrawMap(start_);
    display_.ProcessFrame();
}

void RunPlayer::Start(const RunSettings& settings, uint32_t seed, RoundObserver* observer, bool pauseAfterFirstRound) {
    DropGoTo(true);
    RunCopy& shown = *shown_;
    for (RunCopy* copy : {shown_.get(), twin_.get()}) copy->Relay.SetObserver(observer);
    shown.Run = std::make_unique<RecordedRun>(settings, seed, shown.Relay, &shown.Relay);
    showingStart_ = false;
    // Made for this run's settings when it first plays a moment again.
    twin_->Run.reset();
    shown.Run->Start();
    lookingBack_ = false;
    const int32_t agents = shown.Run->World().Agents();
    timeline_.Begin(agents, settings.RoundLimit);
    timeline_.RoundEnded(*shown.Run);
    // Allocated now, so that looking back allocates nothing for it.
    latest_.Agents.reserve(static_cast<std::size_t>(agents));
    latest_.VisitOrder.reserve(static_cast<std::size_t>(agents));
    turns_ = 0;
    pauseAtRoundEndAfter_ = pauseAfterFirstRound ? std::optional<int64_t>(0) : std::nullopt;
    Anchor();
    SetState(State::Playing);
}

void RunPlayer::Pause() {
    if (state_ == State::Playing) SetState(State::Paused);
}

void RunPlayer::Resume() {
    DropGoTo(true);
    if (lookingBack_) {
        ResumeFromHere();
        return;
    }
    if (state_ != State::Paused) return;
    // The pace counts from now: a pause is not made up for afterwards.
    Anchor();
    SetState(State::Playing);
}

void RunPlayer::StepRound() {
    DropGoTo(true);
    if (state_ != State::Paused || lookingBack_) return;
    pauseAtRoundEndAfter_ = turns_;
    Anchor();
    SetState(State::Playing);
}

void RunPlayer::StepToTurnOf(int32_t agent) {
    DropGoTo(true);
    if (state_ == State::Idle || lookingBack_ || agent < 1 || agent > World().Agents()) return;
    pauseAtRoundEndAfter_.reset();
    pauseBeforeAgent_ = agent;
    stepFrom_ = turns_;
    Anchor();
    SetState(State::Playing);
}

void RunPlayer::Stop() {
    DropGoTo(true);
    if (lookingBack_) GoTo(LatestMoment());
    if (state_ == State::Idle) return;
    shown_->Run->RequestStop();
    while (!shown_->Run->Driver().Finished()) PlayTurn();
    SetState(State::Idle);
}

void RunPlayer::Abandon() {
    DropGoTo(false);
    timer_.stop();
    state_ = State::Idle;
}

void RunPlayer::SetRate(double roundsPerSecond) {
    rate_ = roundsPerSecond;
    Anchor();
    if (state_ == State::Playing) Schedule();
    if (Shown) Shown();
}

void RunPlayer::Tick() {
    if (state_ != State::Playing) return;
    const RecordedRun& recorded = *shown_->Run;
    const RunDriver& run = recorded.Driver();
    const int32_t agents = recorded.World().Agents();
    const auto start = clock_.Now();
    // At a pace, t seconds after it was set, floor(t x rounds a second x turns a round) turns.
    const double turnsDue = rate_ == 0.0 ? 0.0
                                         : std::floor(static_cast<double>(nanoseconds(start - anchorTime_).count()) * rate_ *
                                                      agents / static_cast<double>(nanoseconds(std::chrono::seconds(1)).count()));
    const int64_t target = rate_ == 0.0 ? std::numeric_limits<int64_t>::max() : anchorTurns_ + static_cast<int64_t>(turnsDue);
    const auto stepDone = [this, &run, &recorded] {
        if (run.Finished()) return false;
        if (pauseBeforeAgent_ != 0) return turns_ > stepFrom_ && recorded.NextAgent() == pauseBeforeAgent_;
        return pauseAtRoundEndAfter_ && turns_ > *pauseAtRoundEndAfter_ && run.BetweenRounds();
    };
    while (turns_ < target && !run.Finished() && !stepDone()) {
        PlayTurn();
        if (turns_ % TurnsBetweenLooks == 0 && clock_.Now() - start >= FrameBudget) break;
    }
    if (rate_ > 0.0 && static_cast<double>(target - turns_) > rate_ * agents / BehindTenths) {
        const double seconds = std::chrono::duration<double>(clock_.Now() - anchorTime_).count();
        reached_ = seconds > 0 ? static_cast<double>(turns_ - anchorTurns_) / agents / seconds : 0.0;
    } else {
        reached_.reset();
    }
    if (run.Finished()) {
        SetState(State::Idle);
    } else if (stepDone()) {
        SetState(State::Paused);
    } else if (Shown) {
        Shown();
    }
}

void RunPlayer::GoTo(RunMoment moment) { GoToMoment(moment, false); }

void RunPlayer::BeginGoTo(RunMoment moment) { GoToMoment(moment, true); }

void RunPlayer::GoToMoment(RunMoment moment, bool apart) {
    assert(shown_->Run && HasTimeline());
    if (replay_.Busy()) {
        if (apart) {
            // The one under way is for a moment no longer wanted: it stops after its turn, and
            // this one begins then (WatchGoTo), without the window waiting for it.
            if (replay_.Stopping() || moment != playingTo_) replay_.Stop();
            goingTo_ = moment;
            if (Shown) Shown();
            return;
        }
        DropGoTo(false);
    }
    RecordedRun& run = *shown_->Run;
    const int32_t agents = run.World().Agents();
    if (!lookingBack_) {
        run.SnapshotInto(latest_);
        latestTurns_ = turns_;
        latestState_ = state_ == State::Playing ? State::Paused : state_;
    }
    const RunMoment latest = LatestMoment();
    const int64_t target = moment.TurnsFromStart(agents);
    assert(moment.Round >= 0 && moment.Turn >= 0 && moment.Turn <= agents && target <= latest.TurnsFromStart(agents));
    if (moment == latest && !lookingBack_) {
        // The run stands there already.
        goingTo_.reset();
        ShowMoment(moment);
        return;
    }
    // The twin plays from a copy of its own, so that nothing it reads changes meanwhile: the
    // latest moment, or the kept snapshot before the moment.
    RunSnapshot& from = replay_.From();
    int64_t fromTurns = target;
    if (moment == latest) {
        from = latest_;
    } else {
        const RunSnapshot& kept = timeline_.KeptAtOrBefore(moment);
        const int64_t here = MomentShown().TurnsFromStart(agents);
        fromTurns = RunMoment{kept.RoundNo, kept.TurnNo}.TurnsFromStart(agents);
        // Onward from the moment shown when it is nearer than the snapshot: a round on, or a
        // drag forward, plays only the turns between.
        if (lookingBack_ && here <= target && here >= fromTurns) {
            run.SnapshotInto(from);
            fromTurns = here;
        } else {
            from = kept;
        }
    }
    const int64_t turns = target - fromTurns;
    const bool instant = !apart || agents + turns <= instantGoToWork_;
    goingTo_ = moment;
    playingTo_ = moment;
    replay_.Begin(std::move(twin_), run.Settings(), run.Seed(), turns, !instant);
    if (instant) {
        EndGoTo();
        return;
    }
    goToTimer_.start(GoToWatchInterval);
    // The run waits, paused, for the moment to be reached; the status says how far it is.
    SetState(latestState_);
}

double RunPlayer::GoToProgress() const {
    return goingTo_ && replay_.Busy() && !replay_.Stopping() ? replay_.Progress() : 0.0;
}

void RunPlayer::CancelGoTo() {
    if (!goingTo_) return;
    goingTo_.reset();
    // Its twin comes back once it has stopped (WatchGoTo): Esc is heard at once.
    replay_.Stop();
    if (Shown) Shown();
}

void RunPlayer::DropGoTo(bool tell) {
    const bool going = goingTo_.has_value();
    goingTo_.reset();
    goToTimer_.stop();
    if (replay_.Busy()) twin_ = replay_.Cancel();
    if (going && tell && Shown) Shown();
}

void RunPlayer::FinishGoTo() {
    while (replay_.Busy()) EndGoTo();
}

void RunPlayer::EndGoTo() {
    goToTimer_.stop();
    twin_ = replay_.Take();
    if (!goingTo_) return;
    const RunMoment moment = *goingTo_;
    goingTo_.reset();
    if (!replay_.Reached() || moment != playingTo_) {
        // Stopped for another moment: that one begins now.
        GoToMoment(moment, true);
        return;
    }
    // The twin stands at the moment: it is the run shown now, and the run shown until now the
    // twin of the next going.
    std::swap(shown_, twin_);
    twin_->Relay.Mute(true);
    shown_->Relay.Mute(false);
    lookingBack_ = moment != RunMoment{latest_.RoundNo, latest_.TurnNo};
    if (!lookingBack_) turns_ = latestTurns_;
    ShowMoment(moment);
}

void RunPlayer::WatchGoTo() {
    if (!replay_.Busy()) return;
    if (replay_.Done()) {
        EndGoTo();
    } else if (goingTo_ && GoToProgressed) {
        GoToProgressed();
    }
}

void RunPlayer::ShowMoment(RunMoment moment) {
    // As a run shows its start, and the counters as a run paused there shows them.
    display_.StrategyMap();
    display_.DrawMap(shown_->Run->World());
    display_.ShowRound(moment.Round);
    display_.ShowTurn(moment.Turn);
    SetState(latestState_);
    if (MomentReached) MomentReached();
}

void RunPlayer::ResumeFromHere() {
    DropGoTo(true);
    if (!lookingBack_) return;
    const RunMoment here = MomentShown();
    timeline_.ForgetAfter(here);
    lookingBack_ = false;
    turns_ = here.TurnsFromStart(World().Agents());
    Anchor();
    SetState(State::Playing);
}

void RunPlayer::PlayTurn() {
    RecordedRun& run = *shown_->Run;
    run.PlayTurn();
    ++turns_;
    if (run.Driver().BetweenRounds()) {
        timeline_.RoundEnded(run);
        if (RoundPlayed) RoundPlayed(run.Driver().Round());
    }
}

void RunPlayer::SetState(State state) {
    state_ = state;
    if (state != State::Playing) {
        pauseAtRoundEndAfter_.reset();
        pauseBeforeAgent_ = 0;
        reached_.reset();
    }
    Schedule();
    if (Shown) Shown();
}

void RunPlayer::Anchor() {
    anchorTime_ = clock_.Now();
    anchorTurns_ = turns_;
}

void RunPlayer::Schedule() {
    if (state_ != State::Playing) {
        timer_.stop();
        return;
    }
    timer_.start(rate_ == 0.0 ? std::chrono::milliseconds(0) : FrameInterval);
}

}  // namespace vantiro
