/*
 * Holds faster or derived results to the plain ones, over the tables of settings and seeded
 * worlds. The first test runs one agent's turn three ways, through PreviewTurn, the free
 * ChooseDestination and FastRelocation, and expects the same candidates in the same order; it then
 * checks the chances the preview derives from them. The second compares a whole impact field with
 * ImpactAt, cell by cell. Both demand equal values, not close ones, for the impacts.
 */
#include <gtest/gtest.h>

#include <memory>

#include "model/fast_relocation.h"
#include "model/impact_field.h"
#include "model/relocation_choice.h"
#include "tests/support/scripted_random.h"
#include "tests/support/seeded_world.h"
#include "model/setting_choices.h"
#include "model/turn_preview.h"

namespace vantiro {
namespace {

TEST(TurnPreview, ListsWhatTheTurnWouldDrawFromOnEveryPath) {
    auto literal = std::make_unique<CandidateList>();
    auto quick = std::make_unique<CandidateList>();
    // compared also seeds the worlds and helps pick the agents, so adding or removing a case
    // changes the worlds and agents of the later ones.
    int compared = 0, raised = 0;
    for (const auto& search : SearchChoices) {
        for (const auto& shape : ShapeChoices) {
            for (const auto& decay : DecayChoices) {
                RunSettings settings;
                settings.Search = search.Value;
                settings.Shape = shape.Value;
                settings.DecayOption = decay.Value;
                settings.GroupCount = static_cast<uint8_t>(2 + compared % 3);
                settings.MinorityDiscrimination = compared % 2 == 1;
                const auto world = testing::SeededStartWorld(settings, static_cast<uint32_t>(compared));
                const auto fast = std::make_unique<FastRelocation>(settings);
                // One preparation serves all the agents tried in this world.
                fast->Prepare(*world, settings);
                // Global searches are slow term by term: fewer agents for them.
                const int agents = search.Value.Global() ? 2 : 6;
                for (int k = 0; k < agents; ++k) {
                    // Agents are numbered from 1: the remainder is 0 to Agents() - 1, and adding 1
                    // keeps the index in range.
                    const int32_t agent = 1 + (compared * 389 + k * 977) % world->Agents();
                    const TurnPreview preview = PreviewTurn(*world, settings, agent);
                    const CellPos cell = preview.Cell;
                    ASSERT_EQ(cell, (CellPos{world->AgentTable[agent].Row, world->AgentTable[agent].Col}));

                    testing::ScriptedRandom draws;
                    ChooseDestination(*world, settings, draws, agent, cell, *literal);
                    fast->ChooseDestination(*world, settings, draws, PackedAgent(world->AgentTable[agent]), *quick);
                    const CandidateList& list = *preview.Candidates;
                    // The counts must stop the test when they differ, because the loop below
                    // indexes all three lists up to list.Count.
                    ASSERT_EQ(list.Count, literal->Count) << search.Label << shape.Label << decay.Label;
                    ASSERT_EQ(list.Count, quick->Count);
                    EXPECT_EQ(preview.BestImpact, literal->BestImpact);
                    // The agent's cell is passed both as the place to measure and as the vacated
                    // cell.
                    EXPECT_EQ(preview.OwnImpact, ImpactAt(*world, settings, cell.Row, cell.Col, preview.Group, cell));
                    // Entries are used from index 1 to Count inclusive. Impacts are compared with
                    // the literal list only; the quick list is held to the cells and their order.
                    for (int32_t i = 1; i <= list.Count; ++i) {
                        EXPECT_EQ(list.Entries[i].Row, literal->Entries[i].Row);
                        EXPECT_EQ(list.Entries[i].Col, literal->Entries[i].Col);
                        EXPECT_EQ(list.Entries[i].Impact, literal->Entries[i].Impact);
                        EXPECT_EQ(list.Entries[i].Row, quick->Entries[i].Row);
                        EXPECT_EQ(list.Entries[i].Col, quick->Entries[i].Col);
                    }
                    // Each chance is a destination's share of the entries, so 2 entries of 5 give
                    // 0.4. A total of 1 means that the destinations together account for the whole
                    // list. The sum gets a small tolerance because adding the fractions can round.
                    double total = 0;
                    for (const Destination& destination : preview.Destinations) {
                        total += destination.Chance;
                        EXPECT_EQ(destination.Chance, static_cast<double>(destination.Entries) / list.Count);
                    }
                    EXPECT_DOUBLE_EQ(total, 1.0);
                    // A cell that beat the agent's own holds two entries, the first.
                    if (preview.BestImpact > preview.OwnImpact) {
                        EXPECT_EQ(preview.Destinations.front().Entries, 2);
                        ++raised;
                    }
                    ++compared;
                }
            }
        }
    }
    // The check of the doubled entry runs only when a cell beats the agent's own; without this
    // count it could pass by never being reached.
    EXPECT_GT(raised, 10);
}

TEST(ImpactField, IsImpactAtForEveryCellWithAVacatedCell) {
    int combination = 0;
    // One grid is reused for all combinations, so ComputeImpactField has to overwrite the values
    // of the previous one in each cell compared.
    auto field = std::make_unique<ImpactGrid>();
    for (const auto& shape : ShapeChoices) {
        for (const auto& decay : DecayChoices) {
            RunSettings settings;
            settings.Shape = shape.Value;
            settings.DecayOption = decay.Value;
            settings.GroupCount = 3;
            settings.MinorityDiscrimination = true;
            const auto world = testing::SeededStartWorld(settings, static_cast<uint32_t>(100 + combination++));
            const Agent& agent = world->AgentTable[77];
            // The agent stays in the world's table; its cell is only named as vacated to both
            // calculations. The loops below visit that cell too.
            const CellPos vacated{agent.Row, agent.Col};
            ComputeImpactField(*world, settings, static_cast<uint8_t>(agent.Group), vacated, *field);
            for (int32_t row = 1; row <= world->Rows(); ++row) {
                for (int32_t col = 1; col <= world->Cols(); ++col) {
                    ASSERT_EQ((*field)[row][col], ImpactAt(*world, settings, row, col, static_cast<uint8_t>(agent.Group), vacated))
                        << shape.Label << " " << decay.Label << " at " << row << "," << col;
                }
            }
        }
    }
}

}  // namespace
}  // namespace vantiro
