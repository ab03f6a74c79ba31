#include "random_source.h"

#include <chrono>

namespace vantiro {

int32_t MersenneSource::UniformInt(int32_t n) {
    // Lemire's nearly divisionless method; the rejection keeps every outcome equally likely.
    const auto bound = static_cast<uint32_t>(n);
    uint64_t m = uint64_t{generator_()} * bound;
    auto low = static_cast<uint32_t>(m);
    if (low < bound) {
        const uint32_t threshold = static_cast<uint32_t>(-bound) % bound;
        while (low < threshold) {
            m = uint64_t{generator_()} * bound;
            low = static_cast<uint32_t>(m);
        }
    }
    return static_cast<int32_t>(m >> 32);
}

double MersenneSource::UniformReal() {
    return static_cast<double>(generator_()) * 0x1p-32;
}

uint32_t MersenneSource::ClockSeed() {
    const auto ticks = static_cast<uint64_t>(
        std::chrono::high_resolution_clock::now().time_since_epoch().count());
    // Fold the high bits in so two seeds a few seconds apart never share their low 32 bits.
    return static_cast<uint32_t>(ticks ^ (ticks >> 32));
}

}  // namespace vantiro
