// Following an agent: a click on its cell pins it wherever it moves, the main map draws its
// path and the pin, and Run > Step to its next turn pauses just before it plays. Time comes
// from a fake clock.
#include <gtest/gtest.h>

#include <QImage>

#include <cmath>
#include <memory>
#include <vector>

#include "ui/impact_inspector.h"
#include "ui/map_view.h"
#include "ui/paint_box.h"
#include "tests/support/ui/window_fixture.h"

namespace vantiro {
namespace {

using testing::HeadlessRun;
using testing::WindowTest;

/// The agents at the end of rounds 0 to `rounds` of the run of `settings` and `seed`, played
/// without a window.
std::vector<std::vector<Agent>> HeadlessAgents(const RunSettings& settings, uint32_t seed, int32_t rounds) {
    auto world = std::make_unique<WorldState>();
    MersenneSource random(seed);
    RunDisplay display;
    RunDriver run(settings, *world, random, display);
    run.Start();
    std::vector<std::vector<Agent>> agents{world->AgentTable};
    while (run.Round() < rounds) {
        run.PlayRound();
        agents.push_back(world->AgentTable);
    }
    return agents;
}

std::vector<CellPos> PathOf(const std::vector<std::vector<Agent>>& rounds, int32_t agent) {
    std::vector<CellPos> path;
    for (const std::vector<Agent>& round : rounds) {
        path.push_back({round[static_cast<std::size_t>(agent)].Row, round[static_cast<std::size_t>(agent)].Col});
    }
    return path;
}

class FollowTest : public WindowTest {
protected:
    FollowTest() {
        BusyRuns();
        window.Actions().Find(ActionName::Inspector)->trigger();
        window.Actions().Find(ActionName::Pace, 3)->trigger();
    }
    ImpactInspector& inspector() { return window.Inspector(); }
    void StepRounds(int32_t rounds) {
        for (int32_t r = 0; r < rounds; ++r) {
            window.Actions().Find(ActionName::Step)->trigger();
            while (state() == RunPlayer::State::Playing) player().Tick();
        }
    }
    CellPos CellOf(int32_t agent) {
        const Agent& a = world().AgentTable[static_cast<std::size_t>(agent)];
        return {a.Row, a.Col};
    }
    /// The first empty cell, row by row.
    CellPos EmptyCell() {
        for (int32_t row = 1; row <= world().Rows(); ++row) {
            for (int32_t col = 1; col <= world().Cols(); ++col) {
                if (world().CellGrid[row][col].AgentNo == 0) return {row, col};
            }
        }
        ADD_FAILURE() << "no empty cell";
        return {1, 1};
    }
};

TEST_F(FollowTest, APinnedAgentIsFollowedAsItMovesAndItsPathIsItsCellsAtRoundEnds) {
    // One that moved both before it is pinned and after.
    const auto rounds = HeadlessAgents(form().CurrentSettings(), 5, 9);
    int32_t followed = 1;
    while (PathOf(rounds, followed)[0] == PathOf(rounds, followed)[3] || PathOf(rounds, followed)[3] == PathOf(rounds, followed)[9]) {
        ++followed;
    }
    const std::vector<CellPos> headless = PathOf(rounds, followed);
    StepRounds(3);
    inspector().Click(CellOf(followed));
    ASSERT_EQ(inspector().PinnedAgent(), followed);
    // Rounds played before it was pinned are in its path too.
    EXPECT_EQ(window.Followed().Path(), std::vector<CellPos>(headless.begin(), headless.begin() + 4));
    for (int32_t round = 4; round <= 9; ++round) {
        StepRounds(1);
        EXPECT_EQ(inspector().PinnedAgent(), followed);
        EXPECT_EQ(inspector().Pinned(), CellOf(followed));
    }
    EXPECT_EQ(window.Followed().Path(), headless);
    // Looking back at round 5, the path up to it; played on from there, the same path again.
    window.Navigation().GoTo(window.Navigation().EndOfRound(5));
    EXPECT_EQ(inspector().Pinned(), headless[5]);
    EXPECT_EQ(window.Followed().Path(), std::vector<CellPos>(headless.begin(), headless.begin() + 6));
    window.Actions().Find(ActionName::Start)->trigger();  // Resume from here
    window.Actions().Find(ActionName::Pause)->trigger();
    StepRounds(4);
    EXPECT_EQ(window.Followed().Path(), headless);
    // A click on it lets it go.
    inspector().Click(CellOf(followed));
    EXPECT_EQ(inspector().PinnedAgent(), 0);
    EXPECT_TRUE(window.Followed().Path().empty());
}

TEST_F(FollowTest, AnEmptyCellPinsTheCell) {
    StepRounds(1);
    const CellPos empty = EmptyCell();
    inspector().Click(empty);
    EXPECT_EQ(inspector().Pinned(), empty);
    EXPECT_EQ(inspector().PinnedAgent(), 0);
    EXPECT_TRUE(window.Followed().Path().empty());
    EXPECT_FALSE(window.Actions().Find(ActionName::StepToTurn)->isEnabled());
}

TEST_F(FollowTest, StepToItsNextTurnPausesWithThatAgentNextAndTheRunEndsAsItWould) {
    EXPECT_TRUE(testing::ListsKey(window, "Run > Step to its next turn", "Ctrl+T"));
    StepRounds(2);
    // One whose turn in this round has not come yet, one whose turn has: found by the order of
    // the round under way, two turns in.
    window.Actions().Find(ActionName::Step)->trigger();
    player().Pause();
    player().StepToTurnOf(1);
    while (state() == RunPlayer::State::Playing) player().Tick();
    const RunState& run = player().Run()->State();
    ASSERT_FALSE(player().Run()->BetweenRounds());
    ASSERT_EQ(run.VisitOrder[static_cast<std::size_t>(run.TurnNo) + 1], 1);
    const int32_t round = run.RoundNo;
    const int32_t soon = run.VisitOrder[static_cast<std::size_t>(run.TurnNo) + 3];
    const int32_t past = run.VisitOrder[static_cast<std::size_t>(run.TurnNo)];
    // Its turn in this round when it has not come yet, else in the next; when it is the very
    // next, the one after.
    struct Step {
        int32_t Agent;
        int32_t Round;
    };
    for (const Step step : {Step{soon, round}, Step{past, round + 1}, Step{past, round + 2}}) {
        SCOPED_TRACE(step.Agent);
        if (inspector().PinnedAgent() != step.Agent) inspector().Click(CellOf(step.Agent));
        ASSERT_EQ(inspector().PinnedAgent(), step.Agent);
        ASSERT_TRUE(window.Actions().Find(ActionName::StepToTurn)->isEnabled());
        window.Actions().Find(ActionName::StepToTurn)->trigger();
        while (state() == RunPlayer::State::Playing) player().Tick();
        EXPECT_EQ(state(), RunPlayer::State::Paused);
        ASSERT_FALSE(player().Run()->BetweenRounds());
        EXPECT_EQ(run.VisitOrder[static_cast<std::size_t>(run.TurnNo) + 1], step.Agent);
        EXPECT_EQ(player().MomentShown().Round, step.Round);
    }
    window.Actions().Find(ActionName::Pause)->trigger();  // resumes
    PlayToTheEnd();
    const auto expected = HeadlessRun(form().CurrentSettings(), 5);
    EXPECT_EQ(testing::MemoLines(form()), expected.Log);
    EXPECT_EQ(testing::GridText(world()), expected.Grid);
}

TEST_F(FollowTest, TheMainMapMarksThePinWhileItsPictureStaysTheGrids) {
    window.show();
    StepRounds(2);
    Settle();
    const QImage before = form().mapBox->image();
    constexpr int32_t followed = 40;
    const CellPos cell = CellOf(followed);
    inspector().Click(cell);
    StepRounds(2);
    Settle();
    const QImage picture = form().mapBox->image();
    const QImage shown = form().mapBox->grab().toImage().convertToFormat(picture.format());
    // The picture is the grid's alone: drawn again from the world, it is the same.
    PaintBox fresh(nullptr, Qt::black);
    fresh.SetSize(picture.width(), picture.height());
    DrawMap(fresh.canvas(), world());
    EXPECT_EQ(picture, fresh.image());
    EXPECT_NE(picture, before);
    // On the screen, the pin's frame round the agent's cell now, in white.
    const QRect square = MapScale(world().Rows(), world().Cols()).SquareOf(CellOf(followed));
    const QPoint edge(square.left(), square.center().y());
    EXPECT_EQ(shown.pixel(edge), qRgb(255, 255, 255));
    EXPECT_NE(picture.pixel(edge), qRgb(255, 255, 255));
    // At a zoom the frame lies on the cell's own pixels, its two rings whole to their corners.
    for (const double zoom : {1.5, 2.0}) {
        form().SetZoom(zoom);
        Settle();
        const QImage zoomed = form().mapBox->grab().toImage();
        const QRect cellShown = form().mapBox->Shown(square);
        for (const QPoint ring : {cellShown.topLeft(), cellShown.topLeft() + QPoint(1, 1), cellShown.bottomRight(),
                                  cellShown.bottomRight() - QPoint(1, 1), QPoint(cellShown.left(), cellShown.center().y())}) {
            EXPECT_EQ(zoomed.pixel(ring), qRgb(255, 255, 255)) << zoom << " at " << ring.x() << "," << ring.y();
        }
        // Just outside it, on whichever side the map goes on.
        const QPoint outside = cellShown.left() > 0 ? cellShown.topLeft() - QPoint(1, 0) : cellShown.topRight() + QPoint(1, 0);
        EXPECT_NE(zoomed.pixel(outside), qRgb(255, 255, 255)) << zoom;
        EXPECT_NE(zoomed.pixel(cellShown.center()), qRgb(255, 255, 255)) << zoom;
    }
    form().SetZoom(1.0);
    // Let go, the screen is the picture again.
    inspector().Click(CellOf(followed));
    Settle();
    EXPECT_EQ(form().mapBox->grab().toImage().convertToFormat(picture.format()), picture);
}

}  // namespace
}  // namespace vantiro
