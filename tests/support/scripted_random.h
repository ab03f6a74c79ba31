#pragma once

#include <deque>
#include <random>

#include "model/random_source.h"

namespace vantiro::testing {

/// Hands out scripted integer and real draws in order and counts every draw; once a script
/// runs dry it falls back to a fixed generator, so a test scripts only the draws it checks.
class ScriptedRandom final : public RandomSource {
public:
    std::deque<int32_t> Ints;
    std::deque<double> Reals;
    int IntDraws = 0;
    int RealDraws = 0;
    int Reseeds = 0;
    int32_t LastBound = 0;

    void Reseed() override { ++Reseeds; }
    int32_t UniformInt(int32_t n) override {
        ++IntDraws;
        LastBound = n;
        if (Ints.empty()) return static_cast<int32_t>(fallback_() % static_cast<uint32_t>(n));
        const int32_t v = Ints.front();
        Ints.pop_front();
        return v;
    }
    double UniformReal() override {
        ++RealDraws;
        if (Reals.empty()) return static_cast<double>(fallback_()) * 0x1p-32;
        const double v = Reals.front();
        Reals.pop_front();
        return v;
    }

private:
    std::mt19937 fallback_{12345};
};

}  // namespace vantiro::testing
