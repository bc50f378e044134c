#include "core/shell/Easing.h"

#include <algorithm>
#include <cmath>

namespace brimlet {
namespace {

/// The usual ease-out, the cubic Bezier curve through (0, 0), (0, 0), (0.58, 1), (1, 1): x(s)
/// is solved for s by bisection (x is increasing), then y(s) is the eased value.
double easeOut(double x)
{
    const auto bezier = [](double a, double b, double s) {
        const double r = 1 - s;
        return 3 * r * r * s * a + 3 * r * s * s * b + s * s * s;
    };
    double low = 0;
    double high = 1;
    for (int step = 0; step < 40; ++step) {
        const double middle = (low + high) / 2;
        if (bezier(0, 0.58, middle) < x) {
            low = middle;
        } else {
            high = middle;
        }
    }
    return bezier(0, 1, (low + high) / 2);
}

} // namespace

double Easing::at(Seconds elapsed) const
{
    const double t = elapsed.count();
    if (!std::isfinite(t) || t < 0) {
        return 0;
    }
    if (!(duration.count() > 0) || t >= duration.count()) {
        return 1;
    }
    const double x = t / duration.count();
    switch (curve) {
    case Curve::Linear:
        return x;
    case Curve::EaseOut:
        return easeOut(x);
    }
    return x;
}

} // namespace brimlet
