#pragma once

#include <chrono>

#include "ui/monotonic_clock.h"

namespace vantiro::testing {

/// A clock that moves only when told: window timing tests set the time instead of waiting.
class FakeClock final : public MonotonicClock {
public:
    /// Each reading also moves the clock on by `perReading`, as a slow machine's would.
    TimePoint Now() const override {
        const TimePoint now = now_;
        now_ += perReading_;
        return now;
    }
    void Advance(std::chrono::nanoseconds by) { now_ += by; }
    void AdvanceOnEveryReading(std::chrono::nanoseconds by) { perReading_ = by; }

private:
    mutable TimePoint now_{std::chrono::hours(1)};
    std::chrono::nanoseconds perReading_{0};
};

}  // namespace vantiro::testing
