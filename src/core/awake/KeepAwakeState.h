#pragma once

#include "core/Clock.h"

#include <array>
#include <optional>

namespace brimlet {

/// What the power holds must keep: always the system, and the display too when asked.
struct KeepAwakeHold {
    enum class Reason {
        Manual, ///< the user started a keep-awake
        Claude, ///< an agent session is working
    };

    bool display = false;
    Reason reason = Reason::Manual;

    friend bool operator==(const KeepAwakeHold &, const KeepAwakeHold &) = default;
};

/// The keep-awake state as a plain value: a manual hold (timed or until stopped) and the flags
/// that decide the agent hold. Every reading takes the present moment as an argument.
struct KeepAwakeState {
    /// One adjustment step, also the shortest adjusted hold.
    static constexpr Seconds kStep{900};
    /// The longest timed hold.
    static constexpr Seconds kLongest{43200};
    /// The widget's choices; none means until stopped.
    static constexpr std::array<std::optional<Seconds>, 4> kPresets{
        Seconds(1800), Seconds(3600), Seconds(7200), std::nullopt};

    /// End of a timed manual hold; none when no manual hold runs or it runs until stopped.
    std::optional<Date> endsAt;
    /// A manual hold runs until stopped (then endsAt is none).
    bool isIndefinite = false;
    /// A manual hold keeps the display on too.
    bool keepsDisplayOn = false;
    /// Stay awake while an agent session works.
    bool whileClaudeWorks = false;
    /// Some agent session is working now.
    bool claudeIsWorking = false;

    /// Starts or replaces the manual hold; a duration is clamped to 1 s...12 h, none is until
    /// stopped.
    void start(std::optional<Seconds> duration, Date now);
    void stop();
    /// A manual hold is in force; a reached end time no longer counts.
    bool isManualActive(Date now) const;
    /// Time left of a timed manual hold in whole seconds, at least 1.
    std::optional<Seconds> remaining(Date now) const;
    /// Snaps the time left of a running timed hold to the quarter-hour grid, then moves it by
    /// whole steps, keeping it within 15 min...12 h. Any other state is left alone.
    void adjust(long long steps, Date now);
    /// The hold the power assertions must take: a manual hold wins, else the agent hold.
    std::optional<KeepAwakeHold> hold(Date now) const;

    friend bool operator==(const KeepAwakeState &, const KeepAwakeState &) = default;
};

} // namespace brimlet
