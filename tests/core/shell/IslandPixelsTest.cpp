/*
 * Checks that IslandPixels::of turns a springing island's fractional view width, size, corner
 * radii and drop into whole drawing pixels, with one table row per case. Each row compares the
 * whole result, so a change to any rounding rule shows up in every field it touches.
 */
#include "core/shell/IslandPixels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace brimlet {
namespace {

TEST(IslandPixelsTest, RoundsTheSpringingIslandOntoWholePixels)
{
    // NaN and infinity feed the rows where any non-finite size must give the empty result.
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    constexpr double kInfinity = std::numeric_limits<double>::infinity();
    const struct {
        const char *name;
        int viewWidth;
        double width, height, top, bottom, dropped;
        IslandPixels expected;
    } rows[] = {
        {"a closed island at rest", 1134, 212, 32, 6, 8, 0, {461, 212, 32, 6, 8, 0}},
        {"mid-flight sizes round to the nearest pixel", 1134, 300.4, 80.6, 8.6, 10.4, 0.5,
            {417, 300, 81, 9, 10, 32}},
        {"an odd width leaves the extra pixel on the right", 1134, 301, 80, 12, 16, 1,
            {416, 301, 80, 12, 16, IslandPixels::kFullShade}},
        {"the flare is at most a quarter of the width", 1134, 22, 40, 12, 16, 0,
            {556, 22, 40, 5, 6, 0}},
        {"a shallow island rounds only what is left under the flare", 1134, 200, 10, 6, 8, 0,
            {467, 200, 10, 6, 4, 0}},
        {"a spring overshooting its drop shows the full outline", 1134, 520, 136, 10, 14, 1.04,
            {307, 520, 136, 10, 14, IslandPixels::kFullShade}},
        {"negative radii and drop draw none", 1134, 212, 32, -1, -2, -0.1, {461, 212, 32, 0, 0, 0}},
        {"wider than the view it still hangs centred", 100, 211, 32, 6, 8, 0,
            {-56, 211, 32, 6, 8, 0}},
        {"no width draws nothing", 1134, 0, 32, 6, 8, 1, {}},
        {"a negative height draws nothing", 1134, 212, -3, 6, 8, 1, {}},
        {"a non-finite size draws nothing", 1134, kNaN, 32, 6, 8, 1, {}},
        {"an infinite height draws nothing", 1134, 212, kInfinity, 6, 8, kNaN, {}},
    };
    // The left edge is the centring offset rounded down: (1134 - 212) / 2 = 461, (1134 - 301) / 2
    // = 416.5 gives 416, and (100 - 211) / 2 = -55.5 gives -56. In the shallow row the lower
    // radius is cut to what the height leaves under the upper one, 10 - 6 = 4.
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const IslandPixels pixels = IslandPixels::of(
            row.viewWidth, row.width, row.height, row.top, row.bottom, row.dropped);
        EXPECT_EQ(pixels, row.expected);
        // isEmpty is checked against a zero expected width, which holds exactly for the rows that
        // expect the default {} result.
        EXPECT_EQ(pixels.isEmpty(), row.expected.width == 0);
    }
}

} // namespace
} // namespace brimlet
