#include "core/shell/Spring.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace brimlet {

Seconds settleTime(const Spring &spring, double distance)
{
    // The spring's own steps, a millisecond at a time: the same rest rule as the drawn motion.
    constexpr Seconds kStep{0.001};
    constexpr Seconds kLongest{10};
    if (!std::isfinite(distance)) {
        return Seconds(0);
    }
    SpringValue value(distance);
    value.setTarget(0);
    Seconds elapsed{0};
    while (!value.isSettled() && elapsed < kLongest) {
        value.advance(spring, kStep);
        elapsed += kStep;
    }
    return elapsed;
}

void SpringValue::setTarget(double target)
{
    if (!std::isfinite(target) || target == m_target) {
        return;
    }
    m_target = target;
    m_settled = false;
}

void SpringValue::reset(double value)
{
    if (!std::isfinite(value)) {
        return;
    }
    m_value = value;
    m_target = value;
    m_velocity = 0;
    m_settled = true;
}

void SpringValue::shift(double delta)
{
    if (!std::isfinite(delta)) {
        return;
    }
    m_value += delta;
    m_target += delta;
}

void SpringValue::advance(const Spring &spring, Seconds elapsed)
{
    const double t = elapsed.count();
    if (m_settled || !std::isfinite(t) || t <= 0) {
        return;
    }
    // A response of zero or less would be an infinitely stiff spring: arrive at once.
    if (!(spring.response > 0) || !std::isfinite(spring.response)) {
        reset(m_target);
        return;
    }
    // Mass 1: stiffness (2 pi / response)^2, damping 4 pi zeta / response. Solved in closed form,
    // so the result does not depend on how the elapsed time is cut into frames.
    const double omega = 2 * std::numbers::pi / spring.response;
    const double zeta = std::max(0.0, spring.dampingFraction);
    const double x0 = m_value - m_target;
    const double v0 = m_velocity;
    double x = 0;
    double v = 0;
    if (zeta < 1) {
        const double omegaD = omega * std::sqrt(1 - zeta * zeta);
        const double decay = std::exp(-zeta * omega * t);
        const double a = x0;
        const double b = (v0 + zeta * omega * x0) / omegaD;
        const double c = std::cos(omegaD * t);
        const double s = std::sin(omegaD * t);
        x = decay * (a * c + b * s);
        v = decay * ((b * omegaD - zeta * omega * a) * c - (a * omegaD + zeta * omega * b) * s);
    } else if (zeta == 1) {
        const double decay = std::exp(-omega * t);
        const double b = v0 + omega * x0;
        x = decay * (x0 + b * t);
        v = decay * (b - omega * (x0 + b * t));
    } else {
        const double root = omega * std::sqrt(zeta * zeta - 1);
        const double r1 = -zeta * omega + root;
        const double r2 = -zeta * omega - root;
        const double c2 = (v0 - r1 * x0) / (r2 - r1);
        const double c1 = x0 - c2;
        x = c1 * std::exp(r1 * t) + c2 * std::exp(r2 * t);
        v = c1 * r1 * std::exp(r1 * t) + c2 * r2 * std::exp(r2 * t);
    }
    m_value = m_target + x;
    m_velocity = v;
    if (std::abs(x) < kRestDistance && std::abs(v) < kRestDistance) {
        reset(m_target);
    }
}

} // namespace brimlet
