#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "fast_relocation.h"
#include "impact_field.h"
#include "relocation_choice.h"
#include "run_driver.h"
#include "run_log.h"
#include "run_setup.h"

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

// (search distance, 0 for "Global"; minority discrimination). Every shape and decay is tried
// within each case, with 2, 3 or 4 groups.
class FastPathMatchesTheLiteralChoice : public ::testing::TestWithParam<std::tuple<int, bool>> {};

TEST_P(FastPathMatchesTheLiteralChoice, TurnByTurnAsAgentsMove) {
    const auto [search, discrimination] = GetParam();
    // The literal global search rates every empty cell; a few of its turns suffice.
    const int turns = search == 0 ? 3 : 120;
    auto world = std::make_unique<WorldState>();
    auto fast = std::make_unique<FastRelocation>();
    auto literalList = std::make_unique<CandidateList>();
    auto fastList = std::make_unique<CandidateList>();
    int moves = 0;
    for (int shape = 0; shape < 5; ++shape) {
        for (int decay = 0; decay < 6; ++decay) {
            RunSettings settings;
            settings.GroupCount = static_cast<uint8_t>(2 + (shape + decay) % 3);
            settings.MinorityDiscrimination = discrimination;
            settings.SearchDistance = search == 0 ? 9 : search;
            settings.GlobalSearch = search == 0;
            settings.Shape = static_cast<ImpactShape>(shape);
            settings.DecayOption = static_cast<Decay>(decay);
            const auto seed = static_cast<uint32_t>(1000 * search + 100 * shape + 10 * decay + discrimination);
            MersenneSource setUp(seed);
            DefaultValues(settings, *world, setUp);
            fast->Prepare(*world, settings);
            const std::string where = "shape " + std::to_string(shape) + ", decay " + std::to_string(decay);

            for (int turn = 0; turn < turns; ++turn) {
                const int32_t agent = setUp.UniformInt(AgentCount) + 1;
                const CellPos current{world->AgentTable[agent].Row, world->AgentTable[agent].Col};
                NotingRandom literalDraws(seed + turn), fastDraws(seed + turn);
                const CellPos literal = ChooseDestination(*world, settings, literalDraws, agent, current,
                                                          settings.SearchDistance, *literalList);
                const CellPos quick = fast->ChooseDestination(*world, settings, fastDraws, agent, current,
                                                              settings.SearchDistance, *fastList);
                ASSERT_EQ(quick, literal) << where << ", turn " << turn;
                ASSERT_EQ(fastDraws.Bounds, literalDraws.Bounds) << where << ", turn " << turn;
                if (literal != current) {
                    Move(*world, agent, literal);
                    fast->AgentMoved(current, literal, world->AgentTable[agent].Group);
                    ++moves;
                }
            }

            // The cached fields still describe the moved world.
            for (int32_t row = 1; row <= GridSize; row += 7) {
                for (int32_t col = 1; col <= GridSize; col += 5) {
                    const auto group = static_cast<uint8_t>(1 + (row + col) % settings.GroupCount);
                    const CellPos cell{row, col}, vacated{(row + 3) % GridSize + 1, col};
                    const double exact = ImpactAt(*world, settings, row, col, group, vacated);
                    ASSERT_EQ(fast->ExactImpact(*world, cell, group, vacated), exact) << where;
                    if (world->At(vacated).Group == group) {
                        const long double field = std::ldexp(static_cast<long double>(fast->FieldImpact(cell, group, vacated)),
                                                             -FastRelocation::FractionBits);
                        ASSERT_LE(std::fabs(field - exact), std::ldexp(static_cast<long double>(fast->Bound()),
                                                                       -FastRelocation::FractionBits))
                            << where;
                    }
                }
            }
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

std::pair<std::vector<std::string>, std::array<std::array<Cell, GridSize + 1>, GridSize + 1>> RunWith(
    const RunSettings& settings, ChoiceMethod method) {
    std::vector<std::string> log;
    RunLogLines collector([&log](const std::string& line) { log.push_back(line); });
    auto world = std::make_unique<WorldState>();
    MersenneSource random(31);
    ExecuteRun(settings, collector, *world, random, method);
    return {log, world->CellGrid};
}

TEST(FastPath, WholeRunsGiveTheLiteralLogsAndGrids) {
    struct Case {
        int groups, search, rounds, shape, decay;
        bool discrimination;
    };
    for (const Case c : {Case{2, 3, 6, 1, 0, false}, Case{3, 6, 4, 2, 3, true}, Case{4, 9, 2, 0, 5, true},
                         Case{2, 6, 4, 4, 1, true}, Case{3, 3, 6, 3, 4, false}}) {
        RunSettings settings;
        settings.GroupCount = static_cast<uint8_t>(c.groups);
        settings.SearchDistance = c.search;
        settings.RoundLimit = c.rounds;
        settings.Shape = static_cast<ImpactShape>(c.shape);
        settings.DecayOption = static_cast<Decay>(c.decay);
        settings.MinorityDiscrimination = c.discrimination;
        EXPECT_EQ(RunWith(settings, ChoiceMethod::Fast), RunWith(settings, ChoiceMethod::Literal))
            << c.groups << " groups, search " << c.search;
    }
}

}  // namespace
}  // namespace vantiro
