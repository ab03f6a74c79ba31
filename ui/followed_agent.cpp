#include "ui/followed_agent.h"

#include <QPainter>
#include <QPolygonF>

#include <algorithm>

#include "model/recorded_run.h"
#include "ui/impact_inspector.h"
#include "ui/map_view.h"
#include "ui/paint_box.h"
#include "ui/run_player.h"

namespace vantiro {

void FollowedAgent::RoundEnded(int32_t round) {
    const int32_t agent = inspector_.PinnedAgent();
    if (agent == 0) return;
    const Agent& followed = player_.World().AgentTable[static_cast<std::size_t>(agent)];
    if (path_.empty() || round < from_) {
        path_.clear();
        from_ = round;
    }
    // Played anew after a look back, a round takes the place of the one it repeats.
    path_.resize(static_cast<std::size_t>(round - from_));
    path_.push_back({followed.Row, followed.Col});
}

void FollowedAgent::Trace(bool runShown) {
    path_.clear();
    const int32_t agent = inspector_.PinnedAgent();
    if (agent == 0 || !player_.HasTimeline() || !runShown) return;
    const RecordedRun& shown = *player_.Recorded();
    RecordedRun replay(shown.Settings(), shown.Seed());
    const WorldState& world = replay.World();
    const int32_t agents = player_.World().Agents();
    const int32_t rounds = player_.LatestMoment().RoundsEnded(agents);
    // A second's worth of turns or so (see Performance in the README); the timeline's snapshots
    // are kept near enough for going to a round within that.
    constexpr int64_t WholePathTurns = 10'000'000;
    const bool whole = int64_t{agents} * rounds <= WholePathTurns;
    const RunSnapshot& from = player_.Timeline().KeptAtOrBefore(whole || rounds == 0 ? RunMoment{0, 0} : RunMoment{rounds, agents});
    replay.Restore(from);
    from_ = from.RoundNo;
    const auto cellOf = [&world, agent] {
        const Agent& followed = world.AgentTable[static_cast<std::size_t>(agent)];
        return CellPos{followed.Row, followed.Col};
    };
    path_.push_back(cellOf());
    while (replay.Driver().Round() < rounds && !replay.Driver().Finished()) {
        replay.PlayRound();
        path_.push_back(cellOf());
    }
}

void FollowedAgent::KeepRounds(int32_t rounds) {
    const auto ended = static_cast<std::size_t>(rounds) + 1;
    const std::size_t kept = ended > static_cast<std::size_t>(from_) ? ended - static_cast<std::size_t>(from_) : 0;
    if (path_.size() > kept) path_.resize(kept);
}

std::vector<CellPos> FollowedAgent::Path() const {
    const int32_t agent = inspector_.PinnedAgent();
    if (agent == 0) return {};
    std::vector<CellPos> path;
    // Cells are kept only for a run shown, never for a start configuration.
    if (!path_.empty()) {
        const int32_t ended = player_.MomentShown().RoundsEnded(player_.World().Agents()) + 1 - from_;
        const auto count = std::min(static_cast<std::size_t>(std::max(0, ended)), path_.size());
        path.assign(path_.begin(), path_.begin() + static_cast<std::ptrdiff_t>(count));
    }
    const Agent& followed = player_.World().AgentTable[static_cast<std::size_t>(agent)];
    const CellPos now{followed.Row, followed.Col};
    if (path.empty() || path.back() != now) path.push_back(now);
    return path;
}

void FollowedAgent::DrawMarks(QPainter& painter, const PaintBox& map) const {
    if (!inspector_.isVisible() || !inspector_.Pinned()) return;
    const WorldState& world = player_.World();
    const MapScale scale(world.Rows(), world.Cols());
    // A cell's middle; on a pooled map, the pixel it falls in.
    const auto middle = [&scale](CellPos cell) {
        return scale.CellPixels() > 0 ? QRectF(scale.SquareOf(cell)).center() : QPointF(scale.PixelOf(cell)) + QPointF(0.5, 0.5);
    };
    // Drawn in the box's own pixels, so that at any zoom the line is one pixel wide and the
    // frame lies on the pixels that show the cell.
    const double zoom = map.DisplayScale();
    painter.resetTransform();
    // White, which no group wears, shows on every colour of the map and on its black.
    const std::vector<CellPos> path = Path();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setBrush(Qt::NoBrush);
    if (path.size() > 1) {
        painter.setPen(QPen(Qt::white, 1));
        QPolygonF line;
        for (const CellPos cell : path) line << middle(cell) * zoom;
        painter.drawPolyline(line);
    }
    const CellPos pinned = path.empty() ? *inspector_.Pinned() : path.back();
    // The pin's frame: two pixels inside the cell's edge while the cell has room for it and its
    // colour in the middle, else one round it.
    const QRect square = map.Shown(scale.CellPixels() > 0 ? scale.SquareOf(pinned) : QRect(scale.PixelOf(pinned), QSize(1, 1)));
    painter.setPen(QPen(Qt::white, 1));
    if (square.width() >= 4) {
        painter.drawRect(square.adjusted(0, 0, -1, -1));
        painter.drawRect(square.adjusted(1, 1, -2, -2));
    } else {
        painter.drawRect(square.adjusted(-2, -2, 1, 1));
    }
}

}  // namespace vantiro
