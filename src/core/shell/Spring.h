#pragma once

#include "core/Clock.h"

namespace brimlet {

/// A damped spring, described as a designer would: how long one swing takes (response) and how
/// much of the swing is damped away (1 = no overshoot).
struct Spring {
    double response = 0.3;
    double dampingFraction = 0.92;

    friend bool operator==(const Spring &, const Spring &) = default;
};

/// How long \p spring takes to bring a value at rest \p distance away from its target to rest
/// on it, to the millisecond; no time for a non-finite distance, and at most 10 s
/// (an undamped spring never rests).
Seconds settleTime(const Spring &spring, double distance);

/// One value moving toward its target on a spring. Retargeting keeps the current value and
/// velocity, so a motion redirected mid-flight carries on smoothly.
class SpringValue
{
public:
    /// Closer than this (in the value's units, and units per second) counts as at rest.
    static constexpr double kRestDistance = 0.01;

    SpringValue() = default;
    explicit SpringValue(double value) : m_value(value), m_target(value) {}

    double value() const { return m_value; }
    double velocity() const { return m_velocity; }
    double target() const { return m_target; }
    bool isSettled() const { return m_settled; }

    void setTarget(double target);
    /// Jumps to \p value and stops there.
    void reset(double value);
    /// Moves the value and its target together, so the motion between them goes on: for a value
    /// measured from an origin that moved.
    void shift(double delta);
    /// Moves the value along the spring by \p elapsed; snaps onto the target once at rest.
    /// Non-finite or negative times do nothing.
    void advance(const Spring &spring, Seconds elapsed);

private:
    double m_value = 0;
    double m_velocity = 0;
    double m_target = 0;
    bool m_settled = true;
};

} // namespace brimlet
