#include "model/mersenne_twister.h"

#include "model/vector_clones.h"

namespace vantiro {
namespace {

constexpr int Shift = 397;
constexpr uint32_t Matrix = 0x9908b0dfu;
constexpr uint32_t Upper = 0x80000000u;
constexpr uint32_t Lower = 0x7fffffffu;

/// The twist of word i from words i and i + 1 and the word `far` (i + 397, wrapped).
inline uint32_t Twist(uint32_t word, uint32_t next, uint32_t far) {
    const uint32_t y = (word & Upper) | (next & Lower);
    return far ^ (y >> 1) ^ ((y & 1u) != 0 ? Matrix : 0u);
}

inline uint32_t Tempered(uint32_t y) {
    y ^= y >> 11;
    y ^= (y << 7) & 0x9d2c5680u;
    y ^= (y << 15) & 0xefc60000u;
    return y ^ (y >> 18);
}

}  // namespace

void MersenneTwister::Seed(uint32_t seed) {
    state_[0] = seed;
    for (uint32_t i = 1; i < StateSize; ++i) state_[i] = 1812433253u * (state_[i - 1] ^ (state_[i - 1] >> 30)) + i;
    next_ = StateSize;
}

void MersenneTwister::MoveTo(const Position& position) {
    state_ = position.Words;
    next_ = position.Taken;
    // The block on hand is the tempered state; a spent one is refilled at the next draw.
    Temper();
}

// Plain integer loops: vectorised as wide as the machine allows, with the same result on each.
VANTIRO_VECTOR_CLONES void MersenneTwister::Refill() {
    uint32_t* s = state_.data();
    // Word i reads word i + 397 as it was before this refill for i < 227, and as it is after for
    // the rest: three runs without a dependence inside a vector's reach.
    constexpr int Head = StateSize - Shift;  // 227
    for (int i = 0; i < Head; ++i) s[i] = Twist(s[i], s[i + 1], s[i + Shift]);
    for (int i = Head; i < StateSize - 1; ++i) s[i] = Twist(s[i], s[i + 1], s[i - Head]);
    s[StateSize - 1] = Twist(s[StateSize - 1], s[0], s[Shift - 1]);
    for (int i = 0; i < StateSize; ++i) tempered_[static_cast<std::size_t>(i)] = Tempered(s[i]);
    next_ = 0;
}

void MersenneTwister::Temper() {
    for (int i = 0; i < StateSize; ++i) tempered_[static_cast<std::size_t>(i)] = Tempered(state_[static_cast<std::size_t>(i)]);
}

}  // namespace vantiro
