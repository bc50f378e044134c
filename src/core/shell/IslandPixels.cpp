/*
 * Rounds a springing island's size, radii and drop-down amount onto whole pixels for one frame.
 */
#include "core/shell/IslandPixels.h"

#include <algorithm>
#include <cmath>

namespace brimlet {
namespace {

int wholePixels(double value)
{
    // NaN, infinite, zero or negative values give 0, and the cap at a million keeps the int
    // conversion in range; 2.5 rounds to 3.
    return std::isfinite(value) && value > 0 ? int(std::lround(std::min(value, 1e6))) : 0;
}

} // namespace

IslandPixels IslandPixels::of(int viewWidth, double width, double height, double topRadius,
    double bottomRadius, double dropped)
{
    IslandPixels pixels;
    pixels.width = wholePixels(width);
    pixels.height = wholePixels(height);
    if (pixels.isEmpty()) {
        return {};
    }
    // Floored, so an island wider than the view still hangs centred.
    pixels.left = int(std::floor((viewWidth - pixels.width) / 2.0));
    pixels.topRadius = std::min(wholePixels(topRadius), pixels.width / 4);
    // Width 40, height 10, top radius 12: top becomes 10, and bottom is at most (40-20)/2 = 10 and
    // 10-10 = 0, so 0.
    pixels.bottomRadius = std::min({wholePixels(bottomRadius),
        (pixels.width - 2 * pixels.topRadius) / 2, std::max(0, pixels.height - pixels.topRadius)});
    const double shown = std::isfinite(dropped) ? std::clamp(dropped, 0.0, 1.0) : 0.0;
    // Half dropped gives 32 of 64.
    pixels.shade = int(std::lround(shown * kFullShade));
    return pixels;
}

} // namespace brimlet
