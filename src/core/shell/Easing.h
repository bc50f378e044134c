#pragma once

#include "core/Clock.h"

namespace brimlet {

/// A change eased over a fixed time, for colours and opacities.
struct Easing {
    enum class Curve { Linear, EaseOut };

    Curve curve = Curve::Linear;
    Seconds duration{0};

    /// How far the change has come \p elapsed after it started, 0...1: 1 from the duration on,
    /// and at once for a duration of zero or less; 0 before the start or for a time that is not
    /// finite.
    double at(Seconds elapsed) const;

    friend bool operator==(const Easing &, const Easing &) = default;
};

} // namespace brimlet
