#pragma once

#include <chrono>

namespace vantiro {

/// The one place the window reads the time from, so that tests can set it.
class MonotonicClock {
public:
    using TimePoint = std::chrono::steady_clock::time_point;
    virtual ~MonotonicClock() = default;
    virtual TimePoint Now() const = 0;
};

/// The machine's monotonic clock.
class SteadyClock final : public MonotonicClock {
public:
    TimePoint Now() const override { return std::chrono::steady_clock::now(); }
};

}  // namespace vantiro
