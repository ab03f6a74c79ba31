#include <gtest/gtest.h>

#include <random>

#include "random_source.h"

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

TEST(MersenneSource, ClockSeedsDiffer) {
    EXPECT_NE(MersenneSource::ClockSeed(), MersenneSource::ClockSeed());
}

}  // namespace
}  // namespace vantiro
