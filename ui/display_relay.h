#pragma once

#include "model/run_display.h"

namespace vantiro {

/// Passes what a run shows and what its rounds leave on to the window, unless muted: a moment
/// played again is shown once, when it is reached, and not counted a second time.
class DisplayRelay final : public RunDisplay, public RoundObserver {
public:
    explicit DisplayRelay(RunDisplay& display) : display_(display) {}

    void Mute(bool muted) { muted_ = muted; }
    void SetObserver(RoundObserver* observer) { observer_ = observer; }

    void StrategyMap() override {
        if (!muted_) display_.StrategyMap();
    }
    void DrawMap(const WorldState& world) override {
        if (!muted_) display_.DrawMap(world);
    }
    void ProcessFrame() override {
        if (!muted_) display_.ProcessFrame();
    }
    void ShowRound(int32_t roundNo) override {
        if (!muted_) display_.ShowRound(roundNo);
    }
    void ShowTurn(int32_t turnNo) override {
        if (!muted_) display_.ShowTurn(turnNo);
    }
    void RepaintCell(int32_t row, int32_t col, int32_t group) override {
        if (!muted_) display_.RepaintCell(row, col, group);
    }
    void DrawProcess(const WorldState& world, int32_t iRound) override {
        if (!muted_) display_.DrawProcess(world, iRound);
    }
    void LogRound(int32_t roundNo, int32_t movesThisRound) override {
        if (!muted_) display_.LogRound(roundNo, movesThisRound);
    }
    void FinalReport(const WorldState& world) override {
        if (!muted_) display_.FinalReport(world);
    }
    void RoundEnded(const WorldState& world, int32_t round, int32_t moves) override {
        if (!muted_ && observer_ != nullptr) observer_->RoundEnded(world, round, moves);
    }

private:
    RunDisplay& display_;
    RoundObserver* observer_ = nullptr;
    bool muted_ = false;
};

}  // namespace vantiro
