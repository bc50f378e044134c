#include "core/shell/ScrollStepper.h"

#include <algorithm>
#include <cmath>

namespace brimlet {

int ScrollStepper::steps(double delta, bool isPrecise)
{
    if (!std::isfinite(delta)) {
        return 0;
    }
    if (!isPrecise) {
        return delta > 0 ? 1 : (delta < 0 ? -1 : 0);
    }
    m_accumulated += delta;
    const double whole = std::trunc(m_accumulated / kPointsPerStep);
    // A flood of precise deltas cannot grow beyond what an int holds in one call.
    const double clamped = std::clamp(whole, -1.0e6, 1.0e6);
    m_accumulated -= clamped * kPointsPerStep;
    return static_cast<int>(clamped);
}

} // namespace brimlet
