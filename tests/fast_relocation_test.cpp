#include <gtest/gtest.h>

#include <cmath>
#include <array>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "tests/support/default_world.h"
#include "model/fast_relocation.h"
#include "model/impact_field.h"
#include "model/relocation_choice.h"
#include "model/run_driver.h"
#include "model/run_log.h"
#include "model/run_setup.h"
#include "tests/support/scenario_settings.h"

namespace vantiro {
namespace {

/// A seeded generator that also notes the bound of every integer draw.
class NotingRandom final : public RandomSource {
public:
    explicit NotingRandom(uint32_t seed) : inner_(seed) { inner_.Reseed(); }
    void Reseed() override { inner_.Reseed(); }
    int32_t UniformInt(int32_t n) override {
        Bounds.push_back(n);
        return inner_.UniformInt(n);
    }
    double UniformReal() override { return inner_.UniformReal(); }
    std::vector<int32_t> Bounds;

private:
    MersenneSource inner_;
};

void Move(WorldState& world, int32_t agent, CellPos to) {
    Agent& moving = world.AgentTable[agent];
    world.At({moving.Row, moving.Col}) = {};
    moving.Row = to.Row;
    moving.Col = to.Col;
    world.At(to) = {agent, moving.Group};
}

/// The literal and the fast choice side by side on the world that `settings` describe, set up
/// with `seed`: `turns` turns of agents drawn at random, each compared by its destination and the
/// bounds of its draws, then played on both. Afterwards the fast path's fields still describe the
/// moved world. Returns the moves made, and counts in `ties` the turns that drew among three
/// entries or more, which only near ties produce.
int CompareTurnByTurn(const RunSettings& settings, uint32_t seed, int turns, const std::string& where, int& ties) {
    WorldState world;
    MersenneSource setUp(seed);
    DefaultValues(settings, world, setUp);
    FastRelocation fast(settings);
    fast.Prepare(world, settings);
    CandidateList literalList, fastList;
    int moves = 0;
    for (int turn = 0; turn < turns; ++turn) {
        const int32_t agent = setUp.UniformInt(world.Agents()) + 1;
        const CellPos current{world.AgentTable[agent].Row, world.AgentTable[agent].Col};
        NotingRandom literalDraws(seed + static_cast<uint32_t>(turn)), fastDraws(seed + static_cast<uint32_t>(turn));
        const CellPos literal = ChooseDestination(world, settings, literalDraws, agent, current, literalList);
        const CellPos quick = fast.ChooseDestination(world, settings, fastDraws, PackedAgent(world.AgentTable[agent]), fastList);
        EXPECT_EQ(quick, literal) << where << ", turn " << turn;
        EXPECT_EQ(fastDraws.Bounds, literalDraws.Bounds) << where << ", turn " << turn;
        if (quick != literal) return moves;
        ties += !literalDraws.Bounds.empty() && literalDraws.Bounds.front() >= 3;
        if (literal != current) {
            Move(world, agent, literal);
            fast.AgentMoved(current, literal, world.AgentTable[agent].Group);
            ++moves;
        }
    }

    // The bounds still lie over every empty cell, as raised by the moves alone.
    EXPECT_TRUE(fast.BoundsHold()) << where;
    // The cached fields still describe the moved world.
    for (int32_t row = 1; row <= world.Rows(); row += 1 + world.Rows() / 8) {
        for (int32_t col = 1; col <= world.Cols(); col += 1 + world.Cols() / 11) {
            const auto group = static_cast<uint8_t>(1 + (row + col) % settings.GroupCount);
            const CellPos cell{row, col}, vacated{(row + 3) % world.Rows() + 1, col};
            const double exact = ImpactAt(world, settings, row, col, group, vacated);
            EXPECT_EQ(fast.ExactImpact(world, cell, group, vacated), exact) << where;
            if (world.At(vacated).Group == group) {
                const long double field =
                    std::ldexp(static_cast<long double>(fast.FieldImpact(cell, group, vacated)), -FastRelocation::FractionBits);
                EXPECT_LE(std::fabs(field - exact),
                          std::ldexp(static_cast<long double>(fast.Bound()), -FastRelocation::FractionBits))
                    << where;
            }
        }
    }
    return moves;
}

// (search distance, 0 for "Global"; minority discrimination) on the default world. Every shape
// and decay is tried within each case, with 2, 3 or 4 groups.
class FastPathMatchesTheLiteralChoice : public ::testing::TestWithParam<std::tuple<int, bool>> {};

TEST_P(FastPathMatchesTheLiteralChoice, TurnByTurnAsAgentsMove) {
    const auto [search, discrimination] = GetParam();
    // The literal global search rates every empty cell; a few of its turns suffice.
    const int turns = search == 0 ? 3 : 120;
    int moves = 0, ties = 0;
    for (int shape = 0; shape < 5; ++shape) {
        for (int decay = 0; decay < 6; ++decay) {
            RunSettings settings;
            settings.GroupCount = static_cast<uint8_t>(2 + (shape + decay) % 3);
            settings.MinorityDiscrimination = discrimination;
            settings.Search = testing::SearchOfRings(search);
            settings.Shape = static_cast<ImpactShape>(shape);
            settings.DecayOption = static_cast<Decay>(decay);
            const auto seed = static_cast<uint32_t>(1000 * search + 100 * shape + 10 * decay + discrimination);
            moves += CompareTurnByTurn(settings, seed, turns, "shape " + std::to_string(shape) + ", decay " + std::to_string(decay),
                                       ties);
        }
    }
    EXPECT_GT(moves, 0);
}

INSTANTIATE_TEST_SUITE_P(EverySearch, FastPathMatchesTheLiteralChoice,
                         ::testing::Combine(::testing::Values(3, 6, 9, 0), ::testing::Bool()),
                         [](const auto& test) {
                             const int search = std::get<0>(test.param);
                             return (search == 0 ? std::string("Global") : "Search" + std::to_string(search)) +
                                    (std::get<1>(test.param) ? "Discrimination" : "");
                         });

/// A world of the table below.
struct World {
    const char* name;
    int32_t rows, cols, radius;
    int32_t agents;  ///< 0 for the default
    std::array<int32_t, MaxGroups + 1> shares;  ///< all 0 for the defaults
    uint8_t groups;
    int32_t search;  ///< 0 for "Global"
    int turns;
};

class FastPathOnEveryWorld : public ::testing::TestWithParam<World> {};

TEST_P(FastPathOnEveryWorld, MatchesTheLiteralChoiceTurnByTurn) {
    const World& w = GetParam();
    int moves = 0, ties = 0;
    // Every shape, with decays and discrimination in turn.
    for (int shape = 0; shape < 5; ++shape) {
        RunSettings settings;
        settings.GroupCount = w.groups;
        settings.MinorityDiscrimination = shape % 2 == 1;
        settings.Search = testing::SearchOfRings(w.search);
        settings.Shape = static_cast<ImpactShape>(shape);
        settings.DecayOption = static_cast<Decay>((shape * 2 + w.rows) % 6);
        settings.World.Rows = w.rows;
        settings.World.Cols = w.cols;
        settings.World.Radius = w.radius;
        settings.World.Agents = w.agents;
        settings.World.Shares = w.shares;
        ASSERT_FALSE(SettingsProblem(settings)) << SettingsProblem(settings)->Reason;
        moves += CompareTurnByTurn(settings, static_cast<uint32_t>(shape * 31 + w.rows), w.turns,
                                   std::string(w.name) + ", shape " + std::to_string(shape), ties);
    }
    EXPECT_GT(moves, 0);
    // The exact sums of near ties are reached on every world, not only the field's shortcuts.
    EXPECT_GT(ties, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Worlds, FastPathOnEveryWorld,
    ::testing::Values(
        // The smallest worlds a radius allows, where the field reaches all but the cell itself.
        World{"Smallest15", 31, 31, 15, 0, {}, 2, 15, 150}, World{"Smallest1", 3, 3, 1, 5, {}, 2, 1, 60},
        World{"Smallest7Global", 15, 15, 7, 180, {0, 50, 30, 20, 0}, 3, 0, 60},
        // Sides round a 64-column word, not square, and the other way round.
        World{"Around64", 64, 65, 7, 0, {0, 25, 25, 25, 25}, 4, 9, 150},
        World{"Around64Across", 65, 64, 7, 0, {}, 3, 0, 12},
        World{"Around128", 33, 129, 5, 0, {}, 2, 16, 150},
        // Large, sparse, dense; the widest radius and searches.
        World{"Large200", 200, 200, 15, 32000, {}, 2, 9, 40}, World{"Radius30", 61, 61, 30, 2900, {}, 2, 30, 25},
        World{"Dense", 40, 90, 1, 3420, {0, 60, 40, 0, 0}, 2, 19, 300},
        World{"SparseGlobal", 50, 50, 3, 250, {0, 50, 50, 0, 0}, 2, 0, 60},
        // Fields of more than a megabyte (257 x 265 x 2 values of 8 bytes), whose rows a move or a
        // looking turn asks the processor for ahead.
        World{"LargeHinted", 256, 264, 15, 54000, {}, 2, 9, 40},
        // Wide enough that a global search's moves raise the bounds of spans, not whole rows,
        // over two and a half rounds.
        World{"WideGlobal", 20, 130, 4, 240, {0, 40, 30, 30, 0}, 3, 0, 600},
        World{"WideSearch", 23, 47, 11, 0, {}, 4, 11, 150}),
    [](const auto& test) { return std::string(test.param.name); });

/// The log and the grid that a run leaves.
std::pair<std::vector<std::string>, CellTable<Cell>> RunWith(const RunSettings& settings, ChoiceMethod method) {
    std::vector<std::string> log;
    RunLogLines collector([&log](const std::string& line) { log.push_back(line); });
    WorldState world;
    MersenneSource random(31);
    ExecuteRun(settings, collector, world, random, method);
    return {log, world.CellGrid};
}

TEST(FastPath, WholeRunsGiveTheLiteralLogsAndGrids) {
    struct Case {
        int groups, search, rounds, shape, decay;
        bool discrimination;
        int32_t rows, cols, radius;
    };
    for (const Case c : {Case{2, 3, 6, 1, 0, false, 55, 55, 15}, Case{3, 6, 4, 2, 3, true, 55, 55, 15},
                         Case{4, 9, 2, 0, 5, true, 55, 55, 15}, Case{2, 6, 4, 4, 1, true, 55, 55, 15},
                         Case{3, 3, 6, 3, 4, false, 55, 55, 15}, Case{2, 4, 8, 1, 3, false, 21, 30, 5},
                         Case{3, 0, 5, 2, 2, true, 11, 13, 4}, Case{4, 2, 8, 4, 0, true, 9, 70, 3},
                         Case{2, 0, 3, 4, 5, false, 16, 100, 3}, Case{2, 5, 8, 2, 1, false, 40, 100, 4}}) {
        RunSettings settings;
        settings.GroupCount = static_cast<uint8_t>(c.groups);
        settings.Search = testing::SearchOfRings(c.search);
        settings.RoundLimit = c.rounds;
        settings.Shape = static_cast<ImpactShape>(c.shape);
        settings.DecayOption = static_cast<Decay>(c.decay);
        settings.MinorityDiscrimination = c.discrimination;
        settings.World.Rows = c.rows;
        settings.World.Cols = c.cols;
        settings.World.Radius = c.radius;
        EXPECT_EQ(RunWith(settings, ChoiceMethod::Fast), RunWith(settings, ChoiceMethod::Literal))
            << c.groups << " groups, search " << c.search << ", " << c.rows << " x " << c.cols;
    }
}

}  // namespace
}  // namespace vantiro
