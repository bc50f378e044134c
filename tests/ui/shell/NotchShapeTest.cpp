/*
 * Tests NotchShape, which takes a top radius for the flares at the top corners and a bottom radius
 * for the rounded lower corners, clamps both to the rectangle it is given, and builds the painter
 * path the island is drawn with. The first test is a table of rectangles and radii with the
 * expected clamped values; the second checks sample points against the built path.
 */
#include "ui/shell/NotchShape.h"

#include <gtest/gtest.h>

namespace brimlet {
namespace {

TEST(NotchShapeTest, ClampsRadiiToNarrowAndShallowRectangles)
{
    // Worked rows: a width of 20 allows at most 20 / 4 = 5 for either radius; a height of 10 minus
    // the top radius of 6 leaves 4 for the bottom; a height of 6 leaves 0.
    const struct {
        const char *name;
        QRectF rect;
        NotchShape shape;
        double top;
        double bottom;
    } rows[] = {
        {"closed island keeps its radii", {0, 0, 212, 32}, {6, 8}, 6, 8},
        {"narrower than four flares", {0, 0, 20, 32}, {6, 8}, 5, 5},
        {"shallow rect leaves little under the flare", {0, 0, 200, 10}, {6, 8}, 6, 4},
        {"flat rect rounds nothing", {0, 0, 200, 6}, {6, 8}, 6, 0},
        {"empty rect draws no radii", {0, 0, 0, 0}, {12, 16}, 0, 0},
        {"negative radii count as none", {0, 0, 200, 40}, {-3, -3}, 0, 0},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_DOUBLE_EQ(row.shape.clampedTopRadius(row.rect), row.top);
        EXPECT_DOUBLE_EQ(row.shape.clampedBottomRadius(row.rect), row.bottom);
    }
}

TEST(NotchShapeTest, TopEdgeSpansTheWidthAndTheBodyIsInsetBelowTheFlares)
{
    const QRectF rect(10, 0, 212, 32);
    const QPainterPath path = NotchShape{6, 8}.path(rect);
    // The bounding rect equals the rect, so the flares reach x = 10 and x = 222 at the top.
    EXPECT_EQ(path.boundingRect(), rect);
    // The flares reach the top corners, but the body below them is inset by the top radius.
    EXPECT_TRUE(path.contains(QPointF(13, 0.3)));
    // The body starts at x = 10 + 6 = 16, so x = 12 at mid height lies outside it and x = 17 lies
    // inside.
    EXPECT_FALSE(path.contains(QPointF(12, 16)));
    EXPECT_TRUE(path.contains(QPointF(17, 16)));
    // The bottom corners are rounded.
    EXPECT_FALSE(path.contains(QPointF(16.5, 31.5)));
    EXPECT_TRUE(path.contains(QPointF(116, 31.5)));
}

} // namespace
} // namespace brimlet
