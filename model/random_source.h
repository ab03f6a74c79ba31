#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "model/mersenne_twister.h"

namespace vantiro {

/// How MersenneSource draws, in words: what anyone needs to reproduce a run from its seed.
inline constexpr const char* GeneratorDescription =
    "std::mt19937 seeded by seed(S); integers in [0, n) by Lemire's multiply-shift with rejection on "
    "32-bit outputs; reals in [0, 1) as one output times 2^-32";

/// The three draws the model makes, behind an interface so tests can script them.
class RandomSource {
public:
    virtual ~RandomSource() = default;
    /// Called wherever the model seeds "from the clock": at every set-up and at every start.
    virtual void Reseed() = 0;
    /// A uniform integer in [0, n), n >= 1.
    virtual int32_t UniformInt(int32_t n) = 0;
    /// A uniform real in [0, 1).
    virtual double UniformReal() = 0;
    /// `count` uniform integers in [0, n) into `out`: the very draws of as many calls of
    /// UniformInt(n), in order, for callers that draw many with one bound.
    virtual void UniformInts(int32_t n, int32_t* out, std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) out[i] = UniformInt(n);
    }
};

/// std::mt19937 with Lemire's multiply-shift for integers and one 32-bit output per real.
/// Given a seed S, every Reseed() restarts the generator at S, so a run is a pure function of
/// its settings and S; without one, every Reseed() takes a fresh seed from the clock.
class MersenneSource final : public RandomSource {
public:
    MersenneSource() = default;
    explicit MersenneSource(uint32_t seed) : fixedSeed_(seed) {}

    void Reseed() override { engine_.Seed(fixedSeed_ ? *fixedSeed_ : ClockSeed()); }
    int32_t UniformInt(int32_t n) override { return Lemire(static_cast<uint32_t>(n)); }
    double UniformReal() override { return static_cast<double>(engine_.Next()) * 0x1p-32; }
    void UniformInts(int32_t n, int32_t* out, std::size_t count) override;

    /// A 32-bit seed taken from the clock; successive calls differ.
    static uint32_t ClockSeed();

    /// Where the generator stands in its stream, to be taken up again exactly.
    MersenneTwister::Position Where() const { return engine_.Where(); }
    void MoveTo(const MersenneTwister::Position& position) { engine_.MoveTo(position); }

private:
    /// Lemire's nearly divisionless method; the rejection keeps every outcome equally likely.
    int32_t Lemire(uint32_t bound) {
        uint64_t m = uint64_t{engine_.Next()} * bound;
        auto low = static_cast<uint32_t>(m);
        if (low < bound) [[unlikely]] {
            const uint32_t threshold = static_cast<uint32_t>(-bound) % bound;
            while (low < threshold) {
                m = uint64_t{engine_.Next()} * bound;
                low = static_cast<uint32_t>(m);
            }
        }
        return static_cast<int32_t>(m >> 32);
    }

    std::optional<uint32_t> fixedSeed_;
    MersenneTwister engine_;
};

}  // namespace vantiro
