#include "model/run_setup.h"

namespace vantiro {
namespace {

/// A group drawn by the shares: with two groups one real against the minority's share (for
/// 90/10 the comparison u < 0.1), with more one whole percent 1..100 laid over the shares in
/// group order (70/15/15: 1..70, 71..85, 86..100).
int32_t DrawGroup(uint8_t groupCount, const GroupShares& shares, RandomSource& random) {
    if (groupCount == 2) return random.UniformReal() < shares[2] / 100.0 ? 2 : 1;
    const int32_t v = random.UniformInt(100) + 1;
    int32_t upTo = 0;
    for (int32_t g = 1; g < groupCount; ++g) {
        upTo += shares[g];
        if (v <= upTo) return g;
    }
    return groupCount;
}

void Place(WorldState& world, int32_t a, int32_t row, int32_t col, int32_t group) {
    world.AgentTable[a] = {row, col, group};
    world.CellGrid[row][col] = {a, group};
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

    world.Reshape(RowsOf(settings), ColsOf(settings), AgentsOf(settings));
    // Read once: the loops below write to the world, so the compiler would read them anew.
    const int32_t rows = world.Rows(), cols = world.Cols(), agents = world.Agents();
    for (int32_t row = 1; row <= rows; ++row) {
        for (int32_t col = 1; col <= cols; ++col) world.CellGrid[row][col] = {};
    }
    world.GroupCount = settings.GroupCount;

    if (const StartMap* map = settings.World.Start.get()) {
        // A given start: agents numbered in reading order, and no draw at all.
        int32_t a = 0;
        for (int32_t row = 1; row <= rows; ++row) {
            for (int32_t col = 1; col <= cols; ++col) {
                if (const uint8_t group = map->At(row, col); group != 0) Place(world, ++a, row, col, group);
            }
        }
    } else {
        // Rejection placement: at least one cell is free at every draw, so the loop ends.
        const GroupShares shares = SharesOf(settings);
        for (int32_t a = 1; a <= agents; ++a) {
            int32_t row = 0, col = 0;
            do {
                row = random.UniformInt(rows) + 1;
                col = random.UniformInt(cols) + 1;
            } while (world.CellGrid[row][col].Group != 0);
            Place(world, a, row, col, DrawGroup(world.GroupCount, shares, random));
        }
    }

    FillSocialDistance(world, world.GroupCount, settings.MinorityDiscrimination);
    for (int i = 1; i <= MoveHistoryLength; ++i) world.MoveHistory[i] = 0;
}

}  // namespace vantiro
