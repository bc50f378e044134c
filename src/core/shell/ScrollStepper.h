#pragma once

namespace brimlet {

/// Turns scroll deltas into whole steps, so a mouse wheel and a trackpad feel the same.
class ScrollStepper
{
public:
    static constexpr double kPointsPerStep = 60;

    /// A coarse wheel event is one step in its direction. Precise deltas collect until they make
    /// whole steps; the remainder keeps its sign, so reversing first cancels what was collected.
    /// A non-finite delta is no step and leaves the remainder alone.
    int steps(double delta, bool isPrecise);

    double accumulated() const { return m_accumulated; }

private:
    double m_accumulated = 0;
};

} // namespace brimlet
