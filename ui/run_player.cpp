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

RunPlayer::RunPlayer(RunDisplay& display, const MonotonicClock& clock) : display_(display), clock_(clock) {
    QObject::connect(&timer_, &QTimer::timeout, [this] { Tick(); });
}

RunPlayer::~RunPlayer() = default;

void RunPlayer::SetStartSeed(std::optional<uint32_t> seed) {
    startRandom_ = seed ? MersenneSource(*seed) : MersenneSource();
}

void RunPlayer::ShowStart(const RunSettings& settings) {
    assert(state_ == State::Idle);
    // As a run prepares its start: so that, seeded, the picture is the run's first.
    DefaultValues(settings, world_, startRandom_);
    display_.StrategyMap();
    display_.DrawMap(world_);
    display_.ProcessFrame();
}

void RunPlayer::Start(const RunSettings& settings, uint32_t seed, RoundObserver* observer, bool pauseAfterFirstRound) {
    random_ = std::make_unique<MersenneSource>(seed);
    run_ = std::make_unique<RunDriver>(settings, world_, *random_, display_, ChoiceMethod::Fast, observer);
    run_->Start();
    turns_ = 0;
    pauseAtRoundEndAfter_ = pauseAfterFirstRound ? std::optional<int64_t>(0) : std::nullopt;
    Anchor();
    SetState(State::Playing);
}

void RunPlayer::Pause() {
    if (state_ == State::Playing) SetState(State::Paused);
}

void RunPlayer::Resume() {
    if (state_ != State::Paused) return;
    // The pace counts from now: a pause is not made up for afterwards.
    Anchor();
    SetState(State::Playing);
}

void RunPlayer::StepRound() {
    if (state_ != State::Paused) return;
    pauseAtRoundEndAfter_ = turns_;
    Anchor();
    SetState(State::Playing);
}

void RunPlayer::Stop() {
    if (state_ == State::Idle) return;
    run_->RequestStop();
    while (!run_->Finished()) {
        run_->PlayTurn();
        ++turns_;
    }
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
        return pauseAtRoundEndAfter_ && turns_ > *pauseAtRoundEndAfter_ && run_->BetweenRounds();
    };
    while (turns_ < target && !run_->Finished() && !stepDone()) {
        run_->PlayTurn();
        ++turns_;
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
        pauseAtRoundEndAfter_.reset();
        SetState(State::Paused);
    } else if (Shown) {
        Shown();
    }
}

void RunPlayer::SetState(State state) {
    state_ = state;
    if (state != State::Playing) {
        pauseAtRoundEndAfter_.reset();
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
