#pragma once

#include "core/Clock.h"
#include "core/shell/ScrollStepper.h"

#include <optional>

namespace brimlet {

/// One scroll event over the rack.
struct ScrollSample {
    enum class Phase { None, Begin, Update, End, Momentum };

    double dx = 0;
    double dy = 0;
    /// Points from a trackpad, rather than notches of a wheel.
    bool isPrecise = false;
    /// The device reports natural scrolling.
    bool isInverted = false;
    /// None where the window system reports no phases (X11).
    Phase phase = Phase::None;
    MonotonicTime time;
};

/// Turns horizontal swipes over the rack into single page steps: one step per notch of a wheel,
/// at most one per trackpad gesture however far it travels.
class PageSwipe
{
public:
    /// Without phases, precise events further apart than this belong to different gestures.
    static constexpr Seconds kGestureGap{0.3};

    enum class Outcome { PassOn, Consumed, PreviousPage, NextPage };

    /// PassOn for motion that is not clearly horizontal; every other event is consumed, and
    /// steps a page at most once per gesture.
    Outcome handle(const ScrollSample &sample);

private:
    ScrollStepper m_stepper;
    bool m_steppedThisGesture = false;
    std::optional<MonotonicTime> m_lastPreciseTime;
};

} // namespace brimlet
