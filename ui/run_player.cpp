#include "run_player.h"

#include <cassert>
#include <chrono>
#include <cmath>
#include <limits>

#include "run_setup.h"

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

}  // namespace

RunPlayer::RunPlayer(RunDisplay& display, const MonotonicClock& clock, std::size_t timelineBytes)
    : display_(display), relay_(display), clock_(clock), timeline_(timelineBytes) {
    QObject::connect(&timer_, &QTimer::timeout, [this] { Tick(); });
}

RunPlayer::~RunPlayer() = default;

void RunPlayer::SetStartSeed(std::optional<uint32_t> seed) {
    startRandom_ = seed ? MersenneSource(*seed) : MersenneSource();
}

void RunPlayer::ShowStart(const RunSettings& settings) {
    assert(state_ == State::Idle);
    // The last run's moments are no longer what the map shows.
    timeline_.Clear();
    lookingBack_ = false;
    // As a run prepares its start: so that, seeded, the picture is the run's first.
    DefaultValues(settings, world_, startRandom_);
    display_.StrategyMap();
    display_.DrawMap(world_);
    display_.ProcessFrame();
}

void RunPlayer::Start(const RunSettings& settings, uint32_t seed, RoundObserver* observer, bool pauseAfterFirstRound) {
    random_ = std::make_unique<MersenneSource>(seed);
    relay_.SetObserver(observer);
    run_ = std::make_unique<RunDriver>(settings, world_, *random_, relay_, ChoiceMethod::Fast, &relay_);
    run_->Start();
    lookingBack_ = false;
    timeline_.Begin(world_.Agents, settings.RoundLimit);
    timeline_.RoundEnded(*run_, *random_);
    // Allocated now, so that looking back allocates nothing for it.
    latest_.Agents.reserve(static_cast<std::size_t>(world_.Agents));
    latest_.VisitOrder.reserve(static_cast<std::size_t>(world_.Agents));
    turns_ = 0;
    pauseAtRoundEndAfter_ = pauseAfterFirstRound ? std::optional<int64_t>(0) : std::nullopt;
    Anchor();
    SetState(State::Playing);
}

void RunPlayer::Pause() {
    if (state_ == State::Playing) SetState(State::Paused);
}

void RunPlayer::Resume() {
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
    if (state_ != State::Paused || lookingBack_) return;
    pauseAtRoundEndAfter_ = turns_;
    Anchor();
    SetState(State::Playing);
}

void RunPlayer::StepToTurnOf(int32_t agent) {
    if (state_ == State::Idle || lookingBack_ || agent < 1 || agent > world_.Agents) return;
    pauseAtRoundEndAfter_.reset();
    pauseBeforeAgent_ = agent;
    stepFrom_ = turns_;
    Anchor();
    SetState(State::Playing);
}

void RunPlayer::Stop() {
    if (lookingBack_) GoTo(LatestMoment());
    if (state_ == State::Idle) return;
    run_->RequestStop();
    while (!run_->Finished()) PlayTurn();
    SetState(State::Idle);
}

void RunPlayer::Abandon() {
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
    const auto start = clock_.Now();
    // At a pace, t seconds after it was set, floor(t x rounds a second x turns a round) turns.
    const double turnsDue = rate_ == 0.0 ? 0.0
                                         : std::floor(static_cast<double>(nanoseconds(start - anchorTime_).count()) * rate_ *
                                                      world_.Agents / static_cast<double>(nanoseconds(std::chrono::seconds(1)).count()));
    const int64_t target = rate_ == 0.0 ? std::numeric_limits<int64_t>::max() : anchorTurns_ + static_cast<int64_t>(turnsDue);
    const auto stepDone = [this] {
        if (run_->Finished()) return false;
        if (pauseBeforeAgent_ != 0) return turns_ > stepFrom_ && run_->NextAgent(*random_) == pauseBeforeAgent_;
        return pauseAtRoundEndAfter_ && turns_ > *pauseAtRoundEndAfter_ && run_->BetweenRounds();
    };
    while (turns_ < target && !run_->Finished() && !stepDone()) {
        PlayTurn();
        if (turns_ % TurnsBetweenLooks == 0 && clock_.Now() - start >= FrameBudget) break;
    }
    if (rate_ > 0.0 && static_cast<double>(target - turns_) > rate_ * world_.Agents / BehindTenths) {
        const double seconds = std::chrono::duration<double>(clock_.Now() - anchorTime_).count();
        reached_ = seconds > 0 ? static_cast<double>(turns_ - anchorTurns_) / world_.Agents / seconds : 0.0;
    } else {
        reached_.reset();
    }
    if (run_->Finished()) {
        SetState(State::Idle);
    } else if (stepDone()) {
        SetState(State::Paused);
    } else if (Shown) {
        Shown();
    }
}

void RunPlayer::GoTo(RunMoment moment) {
    assert(run_ && HasTimeline());
    const int32_t agents = world_.Agents;
    if (!lookingBack_) {
        run_->SnapshotInto(*random_, latest_);
        latestTurns_ = turns_;
        latestState_ = state_ == State::Playing ? State::Paused : state_;
    }
    const RunMoment latest = LatestMoment();
    const int64_t target = moment.TurnsFromStart(agents);
    assert(moment.Round >= 0 && moment.Turn >= 0 && moment.Turn <= agents && target <= latest.TurnsFromStart(agents));
    if (moment == latest) {
        if (lookingBack_) run_->Restore(latest_, *random_);
        turns_ = latestTurns_;
        lookingBack_ = false;
    } else {
        const RunSnapshot& kept = timeline_.KeptAtOrBefore(moment);
        const int64_t here = MomentShown().TurnsFromStart(agents);
        // Onward from the moment shown when it is nearer than the snapshot: a round on, or a
        // drag forward, plays only the turns between.
        const bool onFromHere =
            lookingBack_ && here <= target && here >= RunMoment{kept.RoundNo, kept.TurnNo}.TurnsFromStart(agents);
        if (!onFromHere) run_->Restore(kept, *random_);
        relay_.Mute(true);
        while (MomentShown().TurnsFromStart(agents) < target) run_->PlayTurn();
        relay_.Mute(false);
        lookingBack_ = true;
    }
    // As a run shows its start, and the counters as a run paused there shows them.
    display_.StrategyMap();
    display_.DrawMap(world_);
    display_.ShowRound(moment.Round);
    display_.ShowTurn(moment.Turn);
    SetState(latestState_);
}

void RunPlayer::ResumeFromHere() {
    if (!lookingBack_) return;
    const RunMoment here = MomentShown();
    timeline_.ForgetAfter(here);
    lookingBack_ = false;
    turns_ = here.TurnsFromStart(world_.Agents);
    Anchor();
    SetState(State::Playing);
}

void RunPlayer::PlayTurn() {
    run_->PlayTurn();
    ++turns_;
    if (run_->BetweenRounds()) {
        timeline_.RoundEnded(*run_, *random_);
        if (RoundPlayed) RoundPlayed(run_->Round());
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
