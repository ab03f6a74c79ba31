/*
 * Checks which cell an agent moves to, on a world where hand-placed empty and group-2 cells give
 * known whole-number impacts. A case edits the grid and calls Choose, which runs the literal or
 * the fast method and leaves its candidates behind for Listed. The scripted generator supplies the
 * draw and records how many were made and with what bound. The last test instead runs the literal
 * choice on a seeded start world.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "model/fast_relocation.h"
#include "model/impact_field.h"
#include "model/relocation_choice.h"
#include "model/run_driver.h"
#include "tests/support/scripted_random.h"
#include "tests/support/seeded_world.h"
#include "tests/support/test_worlds.h"

namespace vantiro {
namespace {

// Everyone is in group 1 under shape "d" without decay, so an impact is 960 less 1 for each
// empty cell (the mover's own included) and 2 for each group-2 cell within distance 15. Every
// case runs on the literal choice and on the fast path.
class ChooseDestinationTest : public ::testing::TestWithParam<ChoiceMethod> {
protected:
    void SetUp() override {
        settings.Shape = ImpactShape::Linear;
        settings.DecayOption = Decay::Nb;
        settings.Search = {3};
        testing::PlaceMover(*world, mover, 1);
    }

    // Writes the grid cell alone; AgentTable and the group counts stay as they were, so it suits
    // cells other than the mover's.
    void Empty(CellPos c) { world->At(c) = {}; }
    void Other(CellPos c) { world->At(c) = {0, 2}; }
    double Impact(CellPos c) const { return ImpactAt(*world, settings, c.Row, c.Col, 1, mover); }

    CellPos Choose() {
        if (GetParam() == ChoiceMethod::Literal) {
            return ChooseDestination(*world, settings, random, 1, mover, candidates);
        }
        // The tests change the grid directly and fast was built with default settings, so it is
        // prepared anew before each choice.
        fast->Prepare(*world, settings);
        // The fast path takes the mover's position from AgentTable, the literal one from mover, so
        // the two have to agree.
        return fast->ChooseDestination(*world, settings, random, PackedAgent(world->AgentTable[1]), candidates);
    }
    CellPos ChooseWithDraw(int32_t k) {
        random.Ints = {k};
        return Choose();
    }
    std::vector<CellPos> Listed() const {
        std::vector<CellPos> cells;
        for (int32_t i = 1; i <= candidates.Count; ++i) {
            cells.push_back({candidates.Entries[i].Row, candidates.Entries[i].Col});
        }
        return cells;
    }

    std::unique_ptr<WorldState> world = testing::FilledWorld(1);
    RunSettings settings;
    testing::ScriptedRandom random;
    CandidateList candidates;
    std::unique_ptr<FastRelocation> fast = std::make_unique<FastRelocation>(RunSettings{});
    CellPos mover{28, 28};
};

TEST_P(ChooseDestinationTest, StaysWithoutADrawWhenNoCellReachesTheCurrentOne) {
    const CellPos e{28, 29};
    Empty(e);
    Other({28, 44});  // 15 from e, 16 from the mover
    ASSERT_EQ(Impact(mover), 959);
    ASSERT_EQ(Impact(e), 957);
    EXPECT_EQ(Choose(), mover);
    EXPECT_EQ(random.IntDraws, 0);
    EXPECT_EQ(Listed(), std::vector<CellPos>{mover});
}

TEST_P(ChooseDestinationTest, ASingleBetterCellHoldsTwoEntriesAndIsAlwaysTaken) {
    const CellPos e{28, 29};
    Empty(e);
    Other({28, 13});  // 15 from the mover, 16 from e
    ASSERT_EQ(Impact(mover), 957);
    ASSERT_EQ(Impact(e), 959);
    // The first cell that beats the current one is entered twice in place of it, so the draw has
    // bound 2 and either outcome, 0 or 1, gives e.
    for (int32_t k : {0, 1}) {
        random.IntDraws = 0;
        EXPECT_EQ(ChooseWithDraw(k), e);
        EXPECT_EQ(random.IntDraws, 1);
        EXPECT_EQ(random.LastBound, 2);
    }
    EXPECT_EQ(Listed(), (std::vector<CellPos>{e, e}));
}

TEST_P(ChooseDestinationTest, TheFirstBestCellIsTwiceAsLikelyAsItsEquals) {
    const CellPos x{27, 28}, y{28, 29}, z{29, 28};  // ring 1, sides 1, 2 and 3
    Empty(x);
    Empty(y);
    Empty(z);
    // Distance adds rows and columns: x lies 1 + 15 = 16 from this cell and does not see it,
    // though the mover at 15 does. Hence 960 - 3 - 2 = 955 for the mover and 960 - 3 = 957 for the
    // others.
    Other({28, 13});
    ASSERT_EQ(Impact(mover), 955);
    ASSERT_EQ(Impact(x), 957);
    ASSERT_EQ(Impact(y), 957);
    ASSERT_EQ(Impact(z), 957);
    const CellPos expected[] = {x, x, y, z};
    for (int32_t k = 0; k < 4; ++k) {
        EXPECT_EQ(ChooseWithDraw(k), expected[k]) << k;
        EXPECT_EQ(random.LastBound, 4);
    }
}

TEST_P(ChooseDestinationTest, CellsEqualToTheCurrentOneShareTheDrawWithIt) {
    const CellPos a{27, 28}, b{28, 29};
    Empty(a);
    Empty(b);
    // Each of the three positions sees the two others as empty, which makes 960 - 2 = 958 for all.
    // An equal cell is entered once, unlike a better one.
    ASSERT_EQ(Impact(mover), 958);
    ASSERT_EQ(Impact(a), 958);
    ASSERT_EQ(Impact(b), 958);
    const CellPos expected[] = {mover, a, b};
    for (int32_t k = 0; k < 3; ++k) {
        EXPECT_EQ(ChooseWithDraw(k), expected[k]) << k;
        EXPECT_EQ(random.LastBound, 3);
    }
}

TEST_P(ChooseDestinationTest, ALaterBetterCellRestartsTheList) {
    const CellPos x{27, 28}, w{26, 28};  // ring 1 then ring 2
    Empty(x);
    Empty(w);
    Other({28, 13});  // seen by the mover only
    Other({42, 28});  // seen by the mover and x
    ASSERT_EQ(Impact(mover), 954);
    ASSERT_EQ(Impact(x), 956);
    ASSERT_EQ(Impact(w), 958);
    // x beats the mover first and fills the list as x, x; w then beats x and starts it again,
    // leaving no trace of x.
    EXPECT_EQ(ChooseWithDraw(0), w);
    EXPECT_EQ(Listed(), (std::vector<CellPos>{w, w}));
}

TEST_P(ChooseDestinationTest, TheLocalSearchWalksRingOneRoundTheCornerInOrder) {
    world = testing::FilledWorld(1);
    mover = {1, 1};
    testing::PlaceMover(*world, mover, 1);
    // Row and column 0 wrap to 55, so the walk is up, right, down, left of (1, 1).
    const CellPos ring[] = {{55, 1}, {1, 2}, {2, 1}, {1, 55}};
    for (CellPos c : ring) Empty(c);
    Choose();
    EXPECT_EQ(Listed(), (std::vector<CellPos>{mover, ring[0], ring[1], ring[2], ring[3]}));
}

TEST_P(ChooseDestinationTest, TheLocalSearchReachesExactlyTheSearchDistance) {
    for (int32_t distance : {3, 6, 9}) {
        settings.Search = {distance};
        for (int32_t away : {distance, distance + 1}) {
            world = testing::FilledWorld(1);
            testing::PlaceMover(*world, mover, 1);
            const CellPos far{28 - away, 28};
            Empty(far);
            Other({28, 13});  // makes the mover's cell worse than `far`
            ASSERT_GT(Impact(far), Impact(mover));
            // One step beyond the distance the better cell is not looked at, so the mover stays:
            // with distance 3, row 25 is taken and row 24 is not.
            EXPECT_EQ(ChooseWithDraw(0), away <= distance ? far : mover) << distance << " " << away;
        }
    }
}

TEST_P(ChooseDestinationTest, TheGlobalSearchTakesTheWholeGridInRowOrder) {
    settings.Search = GlobalSearch;
    const CellPos p{50, 50}, q{50, 52};
    Empty(q);
    Empty(p);
    Other({28, 13});
    ASSERT_EQ(Impact(mover), 958);
    ASSERT_EQ(Impact(p), 959);
    ASSERT_EQ(Impact(q), 959);
    EXPECT_EQ(ChooseWithDraw(2), q);
    EXPECT_EQ(Listed(), (std::vector<CellPos>{p, p, q}));
}

INSTANTIATE_TEST_SUITE_P(Methods, ChooseDestinationTest,
                         ::testing::Values(ChoiceMethod::Literal, ChoiceMethod::Fast),
                         [](const auto& test) { return test.param == ChoiceMethod::Literal ? "Literal" : "Fast"; });

TEST(ChooseDestination, GlobalSearchNeverReturnsAnOccupiedCell) {
    RunSettings settings;
    settings.Search = GlobalSearch;
    const auto world = testing::SeededStartWorld(settings, 8);
    MersenneSource random(8);
    CandidateList candidates;
    // Samples every 97th agent. No move is carried out, so each one chooses on the same start
    // world.
    for (int32_t agent = 1; agent <= world->Agents(); agent += 97) {
        const CellPos current{world->AgentTable[agent].Row, world->AgentTable[agent].Col};
        const CellPos to = ChooseDestination(*world, settings, random, agent, current, candidates);
        // The current cell is held by the agent itself, so staying is allowed although that cell
        // is not empty.
        EXPECT_TRUE(to == current || world->At(to).Group == 0);
    }
}

}  // namespace
}  // namespace vantiro
