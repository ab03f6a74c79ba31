#include "model/random_source.h"

#include <algorithm>
#include <chrono>

#include "model/vector_clones.h"

namespace vantiro {

namespace {

/// The draws of `length` outputs with `bound`, each taken as accepted, into `out`; whether any
/// of them may have to be rejected. A plain loop: vectorised as wide as the machine allows, with
/// the same result on each.
VANTIRO_VECTOR_CLONES bool DrawRun(const uint32_t* outputs, int32_t length,
                                                                         uint32_t bound, int32_t* out) {
    uint32_t mayReject = 0;
    for (int32_t i = 0; i < length; ++i) {
        const uint64_t m = uint64_t{outputs[i]} * bound;
        out[i] = static_cast<int32_t>(m >> 32);
        mayReject |= static_cast<uint32_t>(static_cast<uint32_t>(m) < bound);
    }
    return mayReject != 0;
}

}  // namespace

void MersenneSource::UniformInts(int32_t n, int32_t* out, std::size_t count) {
    const auto bound = static_cast<uint32_t>(n);
    constexpr int32_t Run = 64;
    std::size_t done = 0;
    while (done < count) {
        int32_t onHand = 0;
        const uint32_t* outputs = engine_.OnHand(onHand);
        const auto length = static_cast<int32_t>(std::min<std::size_t>({static_cast<std::size_t>(onHand), count - done, Run}));
        // Every output of the run at once; an output whose low word falls below the bound may
        // be rejected, which is rare unless the bound nears 2^32, and sends the run one at a
        // time through Lemire's own steps.
        if (!DrawRun(outputs, length, bound, out + done)) {
            engine_.Take(length);
            done += static_cast<std::size_t>(length);
            continue;
        }
        int32_t used = 0;
        while (used < length && static_cast<uint32_t>(uint64_t{outputs[used]} * bound) >= bound) ++used;
        engine_.Take(used);
        done += static_cast<std::size_t>(used);
        out[done++] = Lemire(bound);
    }
}

uint32_t MersenneSource::ClockSeed() {
    const auto ticks = static_cast<uint64_t>(
        std::chrono::high_resolution_clock::now().time_since_epoch().count());
    // Fold the high bits in so two seeds a few seconds apart never share their low 32 bits.
    return static_cast<uint32_t>(ticks ^ (ticks >> 32));
}

}  // namespace vantiro
