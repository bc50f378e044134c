#pragma once

namespace brimlet {

/// One scroll event's movement, in points for a trackpad or high-resolution wheel and in whole
/// notches' worth of signed movement for a plain wheel, so that a ScrollStepper can tell them
/// apart.
struct ScrollDelta {
    /// A notch of a wheel, in the eighths of a degree that window systems report.
    static constexpr int kAngleUnitsPerNotch = 120;
    /// Fine-grained angle deltas count as points at this many units each, so a notch's worth of
    /// them still makes one 60-point step.
    static constexpr double kAngleUnitsPerPoint = 2;

    double dx = 0;
    double dy = 0;
    bool isPrecise = false;

    /// From the points moved (zero where the window system gives none, as X11 does) and the
    /// angle turned. Points win when there are any. Without points, a touchpad or
    /// high-resolution wheel shows itself by angles that are not whole notches.
    static ScrollDelta fromEvent(int pixelX, int pixelY, int angleX, int angleY);

    friend bool operator==(const ScrollDelta &, const ScrollDelta &) = default;
};

} // namespace brimlet
