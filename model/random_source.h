#pragma once

#include <cstdint>
#include <optional>
#include <random>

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
};

/// std::mt19937 with Lemire's multiply-shift for integers and one 32-bit output per real.
/// Given a seed S, every Reseed() restarts the generator at S, so a run is a pure function of
/// its settings and S; without one, every Reseed() takes a fresh seed from the clock.
class MersenneSource final : public RandomSource {
public:
    MersenneSource() = default;
    explicit MersenneSource(uint32_t seed) : fixedSeed_(seed) {}

    void Reseed() override { generator_.seed(fixedSeed_ ? *fixedSeed_ : ClockSeed()); }
    int32_t UniformInt(int32_t n) override;
    double UniformReal() override;

    /// A 32-bit seed taken from the clock; successive calls differ.
    static uint32_t ClockSeed();

private:
    std::optional<uint32_t> fixedSeed_;
    std::mt19937 generator_;
};

}  // namespace vantiro
