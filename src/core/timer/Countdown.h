#pragma once

#include "core/Clock.h"

#include <variant>

namespace brimlet {

/// One countdown: its whole length and whether it runs toward an end time or waits paused.
/// A countdown is finished when its remaining time, read at some moment, is zero.
struct Countdown {
    /// Counting down; reaches zero at endsAt.
    struct Running {
        Date endsAt;
        friend bool operator==(const Running &, const Running &) = default;
    };
    /// Stopped with this much time left.
    struct Paused {
        Seconds remaining{0};
        friend bool operator==(const Paused &, const Paused &) = default;
    };
    using Phase = std::variant<Running, Paused>;

    static constexpr Seconds kUrgentThreshold{10};

    /// Runs from \p startingAt for \p duration. A length that is not finite, or too long for a
    /// date to hold, is clamped first.
    Countdown(Seconds duration, Date startingAt);
    Countdown(Seconds duration, Phase phase);

    /// The whole length, including every extension since it started.
    Seconds duration{0};
    Phase phase;

    bool isPaused() const { return std::holds_alternative<Paused>(phase); }
    /// Never below zero; a running countdown past its end has none left.
    Seconds remaining(Date now) const;
    /// 0 when the duration is not positive; otherwise at most 1.
    double fractionRemaining(Date now) const;
    bool isFinished(Date now) const { return remaining(now) == Seconds(0); }
    /// Only a running countdown with a little time left: a paused one never is.
    bool isUrgent(Date now) const;

    void pause(Date now);
    void resume(Date now);
    /// Grows a countdown that still has time left; one with none left is replaced by a new running
    /// countdown of exactly \p by, so its meter starts full.
    void extend(Seconds by, Date now);

    friend bool operator==(const Countdown &, const Countdown &) = default;
};

/// Makes a length safe for date arithmetic: not-a-number is zero and the magnitude stays within
/// what a Date can hold around the present.
Seconds clampedSeconds(Seconds seconds);

} // namespace brimlet
