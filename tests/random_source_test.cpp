#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "model/random_source.h"

namespace vantiro {
namespace {

TEST(MersenneSource, ReseedRestartsTheSequenceAtTheGivenSeed) {
    MersenneSource random(7);
    random.Reseed();
    const int32_t first = random.UniformInt(2500);
    const double second = random.UniformReal();
    random.Reseed();
    EXPECT_EQ(random.UniformInt(2500), first);
    EXPECT_EQ(random.UniformReal(), second);
}

TEST(MersenneSource, RealIsOneOutputScaledBy2ToTheMinus32) {
    MersenneSource random(42);
    random.Reseed();
    std::mt19937 reference(42);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(random.UniformReal(), static_cast<double>(reference()) * 0x1p-32);
}

TEST(MersenneSource, IntegerIsTheHighWordOfTheProduct) {
    MersenneSource random(3);
    random.Reseed();
    std::mt19937 reference(3);
    // With n = 55 the rejection threshold is 2^32 mod 55 = 46; outputs that low are rare
    // enough that the first few draws take the plain path.
    for (int i = 0; i < 20; ++i) {
        const uint64_t x = reference();
        ASSERT_GE(static_cast<uint32_t>(x * 55), 46u);
        EXPECT_EQ(random.UniformInt(55), static_cast<int32_t>((x * 55) >> 32));
    }
}

TEST(MersenneSource, IntegerRejectsTheOutputsThatWouldBiasIt) {
    // For n = 3 * 2^29 the threshold is 2^32 mod n = 2^30 and the low word of x * n is
    // (3x mod 8) * 2^29, so exactly the outputs x with x mod 8 in {0, 3} are rejected; the
    // others give floor(3x / 8).
    const int32_t n = 3 << 29;
    MersenneSource random(11);
    random.Reseed();
    std::mt19937 reference(11);
    int rejected = 0;
    for (int i = 0; i < 200; ++i) {
        uint64_t x = reference();
        while (x % 8 == 0 || x % 8 == 3) {
            ++rejected;
            x = reference();
        }
        ASSERT_EQ(random.UniformInt(n), static_cast<int32_t>((3 * x) >> 3));
    }
    EXPECT_GT(rejected, 20);
}

TEST(MersenneTwister, IsTheStreamOfStdMt19937AcrossItsRefills) {
    for (const uint32_t seed : {0u, 1u, 5489u, 7u, 123456789u, 4294967295u}) {
        MersenneTwister engine;
        engine.Seed(seed);
        std::mt19937 reference(seed);
        // Several refills of the 624 words, so that every run of the twist is crossed.
        for (int i = 0; i < 5 * MersenneTwister::StateSize + 17; ++i) {
            ASSERT_EQ(engine.Next(), static_cast<uint32_t>(reference())) << "seed " << seed << ", output " << i;
        }
    }
}

TEST(MersenneTwister, TakesUpAgainWhereItWasLeft) {
    MersenneTwister engine;
    engine.Seed(99);
    for (int i = 0; i < 700; ++i) engine.Next();
    const MersenneTwister::Position where = engine.Where();
    std::vector<uint32_t> ahead;
    for (int i = 0; i < 1000; ++i) ahead.push_back(engine.Next());
    MersenneTwister again;
    again.Seed(1);
    again.MoveTo(where);
    for (const uint32_t output : ahead) ASSERT_EQ(again.Next(), output);
}

// Bounds from 1 to near 2^31, where rejections are frequent (about one draw in two just above
// 2^31 / 1.5), for a few seeds each: a block of draws is the same draws one at a time.
class BlockDraws : public ::testing::TestWithParam<int32_t> {};

TEST_P(BlockDraws, AreTheDrawsOneAtATime) {
    const int32_t bound = GetParam();
    for (const uint32_t seed : {3u, 77u, 4000000000u}) {
        MersenneSource one(seed), block(seed);
        one.Reseed();
        block.Reseed();
        std::vector<int32_t> drawn(3001);
        block.UniformInts(bound, drawn.data(), drawn.size());
        for (std::size_t i = 0; i < drawn.size(); ++i) {
            ASSERT_EQ(drawn[i], one.UniformInt(bound)) << "seed " << seed << ", draw " << i;
            ASSERT_LT(drawn[i], bound);
        }
        // And they leave the stream at the same place.
        EXPECT_EQ(block.UniformReal(), one.UniformReal());
    }
}

INSTANTIATE_TEST_SUITE_P(Bounds, BlockDraws,
                         ::testing::Values(1, 2, 3, 55, 2500, 800000, 3 << 29, 1431655766, 2147483647));

TEST(MersenneSource, ClockSeedsDiffer) {
    EXPECT_NE(MersenneSource::ClockSeed(), MersenneSource::ClockSeed());
}

}  // namespace
}  // namespace vantiro
