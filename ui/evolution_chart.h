#pragma once

#include <array>
#include <cstdint>

#include "ui/canvas.h"
#include "model/world_state.h"

class QPainter;

namespace vantiro {

// The "Evolution Process" chart: one 8-pixel column per round, 25 rounds to a page, each group
// a band as high as its agents divided by 10. Coordinates come from the nominal extents, not
// from the box, which is wider and taller.

inline constexpr int ChartWidth = 220;
inline constexpr int ChartHeight = 350;

/// The empty chart: white box, title, axes and labels.
void ProcessFrame(Canvas& canvas, int formWidth, int formHeight);
/// The chart's title and labels as ProcessFrame draws them, through `painter`: over a zoomed
/// chart they are drawn again at the screen's pixels, sharp rather than enlarged.
void ChartCaptions(QPainter& painter);
/// The column of round `iRound` from GroupCounts (right edge) and PrevGroupCounts (left edge).
void DrawProcess(Canvas& canvas, const WorldState& world, int32_t iRound);
/// The same from the counts of the round (`counts`) and of the round before (`previous`), of
/// a world of `groupCount` groups and `agents` agents: a chart drawn again from the counts
/// that the rounds left.
void DrawProcess(Canvas& canvas, const std::array<int32_t, MaxGroups + 1>& counts,
                 const std::array<int32_t, MaxGroups + 1>& previous, int groupCount, int32_t agents, int32_t iRound);

}  // namespace vantiro
