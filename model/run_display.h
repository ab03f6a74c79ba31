#pragma once

#include <cstdint>

#include "model/world_state.h"

namespace vantiro {

/// Everything a run shows goes through these operations; the run never learns who listens.
/// Each does nothing by default, so a plain RunDisplay runs the model without a window.
/// None of them may change the world.
class RunDisplay {
public:
    virtual ~RunDisplay() = default;

    /// The map area filled black, after a new start configuration.
    virtual void StrategyMap() {}
    /// Every cell painted in its group's colour.
    virtual void DrawMap(const WorldState& /*world*/) {}
    /// The empty evolution chart.
    virtual void ProcessFrame() {}
    /// The round counter shows `roundNo`.
    virtual void ShowRound(int32_t /*roundNo*/) {}
    /// The turn counter shows `turnNo`, the position in the round's visiting order.
    virtual void ShowTurn(int32_t /*turnNo*/) {}
    /// One cell painted in the colour of `group` (0 for empty), whatever the grid holds.
    virtual void RepaintCell(int32_t /*row*/, int32_t /*col*/, int32_t /*group*/) {}
    /// The chart column of round `iRound`, from GroupCounts and PrevGroupCounts.
    virtual void DrawProcess(const WorldState& /*world*/, int32_t /*iRound*/) {}
    /// The log line of a round.
    virtual void LogRound(int32_t /*roundNo*/, int32_t /*movesThisRound*/) {}
    /// The closing lines of a run, with the social-distance matrix.
    virtual void FinalReport(const WorldState& /*world*/) {}
};

/// Hears of the world after the run's preparation (round 0, no moves) and after the recount
/// that ends each round, straight from the model: what needs the world round by round (the
/// segregation measures) needs no display for it.
class RoundObserver {
public:
    virtual ~RoundObserver() = default;
    virtual void RoundEnded(const WorldState& world, int32_t round, int32_t moves) = 0;
};

}  // namespace vantiro
