#include "core/shell/TextFit.h"

#include <algorithm>
#include <cmath>

namespace brimlet {

double fittedPointSize(double size, double naturalWidth, double available, double minimumScale)
{
    if (!(naturalWidth > available) || !std::isfinite(naturalWidth)) {
        return size;
    }
    const double scale = std::max(available, 0.0) / naturalWidth;
    return size * std::clamp(scale, minimumScale, 1.0);
}

} // namespace brimlet
