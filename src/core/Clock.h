#pragma once

#include <chrono>

namespace brimlet {

/// A point in wall-clock time.
using Date = std::chrono::system_clock::time_point;
/// A point on a clock that never jumps, for measuring intervals (tap tempo, waits).
using MonotonicTime = std::chrono::steady_clock::time_point;
/// Fractional seconds.
using Seconds = std::chrono::duration<double>;

/// The one way core code learns the time.
class Clock
{
public:
    Clock() = default;
    Clock(const Clock &) = delete;
    Clock &operator=(const Clock &) = delete;
    virtual ~Clock() = default;

    virtual Date now() const = 0;
    virtual MonotonicTime monotonicNow() const = 0;
};

/// Converts fractional seconds to the clock's own duration, rounding to the nearest tick.
inline Date::duration toDateDuration(Seconds seconds)
{
    return std::chrono::round<Date::duration>(seconds);
}

} // namespace brimlet
