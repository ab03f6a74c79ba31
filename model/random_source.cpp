#include "random_source.h"

#include <chrono>

namespace vantiro {

void MersenneSource::UniformInts(int32_t n, int32_t* out, std::size_t count) {
    const auto bound = static_cast<uint32_t>(n);
    for (std::size_t i = 0; i < count; ++i) out[i] = Lemire(bound);
}

uint32_t MersenneSource::ClockSeed() {
    const auto ticks = static_cast<uint64_t>(
        std::chrono::high_resolution_clock::now().time_since_epoch().count());
    // Fold the high bits in so two seeds a few seconds apart never share their low 32 bits.
    return static_cast<uint32_t>(ticks ^ (ticks >> 32));
}

}  // namespace vantiro
