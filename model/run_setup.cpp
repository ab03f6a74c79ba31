#include "run_setup.h"

namespace vantiro {
namespace {

int32_t DrawGroup(uint8_t groupCount, RandomSource& random) {
    if (groupCount == 2) return random.UniformReal() < 0.1 ? 2 : 1;
    const int32_t v = random.UniformInt(100) + 1;
    if (v <= 70) return 1;
    if (groupCount == 3) return v <= 85 ? 2 : 3;
    if (v <= 80) return 2;
    return v <= 90 ? 3 : 4;
}

}  // namespace

void FillSocialDistance(WorldState& world, uint8_t groupCount, bool minorityDiscrimination) {
    auto& matrix = world.SocialDistance;
    for (int i = 0; i <= groupCount; ++i) {
        for (int j = 0; j <= groupCount; ++j) matrix[i][j] = i == j ? 0.0 : 2.0;
    }
    for (int i = 1; i <= groupCount; ++i) {
        matrix[i][0] = 1.0;
        matrix[0][i] = 1.0;
    }
    if (minorityDiscrimination) {
        for (int g = 2; g <= groupCount; ++g) matrix[g][1] = 4.0;
    }
}

void DefaultValues(const RunSettings& settings, WorldState& world, RandomSource& random) {
    random.Reseed();

    for (int32_t row = 1; row <= GridSize; ++row) {
        for (int32_t col = 1; col <= GridSize; ++col) {
            world.CellGrid[row][col].Group = 0;
            world.CellGrid[row][col].AgentNo = 0;
        }
    }
    world.GroupCount = settings.GroupCount;

    // Rejection placement: at least 526 cells are free at every draw, so the loop ends.
    for (int32_t a = 1; a <= AgentCount; ++a) {
        Agent& agent = world.AgentTable[a];
        for (;;) {
            const int32_t row = random.UniformInt(GridSize) + 1;
            const int32_t col = random.UniformInt(GridSize) + 1;
            if (world.CellGrid[row][col].Group == 0) {
                agent.Row = row;
                agent.Col = col;
                break;
            }
        }
        agent.Group = DrawGroup(world.GroupCount, random);
        Cell& cell = world.CellGrid[agent.Row][agent.Col];
        cell.AgentNo = a;
        cell.Group = agent.Group;
    }

    FillSocialDistance(world, world.GroupCount, settings.MinorityDiscrimination);
    for (int i = 1; i <= MoveHistoryLength; ++i) world.MoveHistory[i] = 0;
}

}  // namespace vantiro
