/*
 * Keeps one countdown as its total length plus either an end date (running) or a frozen time left
 * (paused). Every reading takes the present date as an argument. Lengths pass through
 * clampedSeconds before they become date offsets.
 */
#include "core/timer/Countdown.h"

#include <algorithm>
#include <cmath>

namespace brimlet {
namespace {

// About 31 years: far beyond any timer, well inside a nanosecond Date's range.
constexpr double kLongestSeconds = 1e9;

} // namespace

Seconds clampedSeconds(Seconds seconds)
{
    // Not-a-number fails every comparison, so it is caught before the clamp; infinities reach the
    // clamp and become ±1e9 seconds.
    if (std::isnan(seconds.count())) {
        return Seconds(0);
    }
    return Seconds(std::clamp(seconds.count(), -kLongestSeconds, kLongestSeconds));
}

// phase is declared after duration, so it is initialised later and this->duration is already the
// clamped length here.
Countdown::Countdown(Seconds duration, Date startingAt)
    : duration(clampedSeconds(duration)),
      phase(Running{startingAt + toDateDuration(this->duration)})
{
}

// Takes both values as given, without clamping.
Countdown::Countdown(Seconds duration, Phase phase) : duration(duration), phase(phase) {}

Seconds Countdown::remaining(Date now) const
{
    if (const auto *paused = std::get_if<Paused>(&phase)) {
        return paused->remaining;
    }
    const Seconds left = std::get<Running>(phase).endsAt - now;
    // The test is written negated so a not-a-number difference also reads as no time left.
    if (!(left.count() > 0)) {
        return Seconds(0);
    }
    return left;
}

double Countdown::fractionRemaining(Date now) const
{
    if (!(duration.count() > 0)) {
        return 0;
    }
    // For example, 30 s left of 60 gives 0.5.
    return std::min(remaining(now) / duration, 1.0);
}

bool Countdown::isUrgent(Date now) const
{
    if (isPaused()) {
        return false;
    }
    const Seconds left = remaining(now);
    return left > Seconds(0) && left <= kUrgentThreshold;
}

void Countdown::pause(Date now)
{
    if (!isPaused()) {
        phase = Paused{remaining(now)};
    }
}

void Countdown::resume(Date now)
{
    if (const auto *paused = std::get_if<Paused>(&phase)) {
        phase = Running{now + toDateDuration(clampedSeconds(paused->remaining))};
    }
}

void Countdown::extend(Seconds by, Date now)
{
    by = clampedSeconds(by);
    // A finished countdown, whether running past its end or paused at zero, is replaced rather
    // than extended.
    if (remaining(now) == Seconds(0)) {
        *this = Countdown(by, now);
        return;
    }
    // Example: a countdown 60 s long with 20 s left, extended by 60 s, becomes 120 s long with 80
    // s left.
    duration = clampedSeconds(duration + by);
    if (auto *paused = std::get_if<Paused>(&phase)) {
        paused->remaining = clampedSeconds(paused->remaining + by);
    } else {
        std::get<Running>(phase).endsAt += toDateDuration(by);
    }
}

} // namespace brimlet
