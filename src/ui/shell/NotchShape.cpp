/*
 * Clamps the flare and rounding radii to what a rectangle can hold, then traces the island's
 * outline from them with quadratic curves.
 */
#include "ui/shell/NotchShape.h"

#include <algorithm>

namespace brimlet {

double NotchShape::clampedTopRadius(const QRectF &rect) const
{
    return std::max(0.0, std::min(topRadius, rect.width() * 0.25));
}

double NotchShape::clampedBottomRadius(const QRectF &rect) const
{
    const double t = clampedTopRadius(rect);
    // The rounding must fit between the flares and below them. A 20×10 rect with radii 6 and 8
    // gets t = 5 and b = min(8, 5, 5) = 5.
    return std::max(0.0, std::min({bottomRadius, (rect.width() - 2 * t) * 0.5, rect.height() - t}));
}

QPainterPath NotchShape::path(const QRectF &rect) const
{
    const double t = clampedTopRadius(rect);
    const double b = clampedBottomRadius(rect);
    const double minX = rect.left();
    const double maxX = rect.right();
    const double minY = rect.top();
    const double maxY = rect.bottom();
    QPainterPath outline;
    // The outline curves in from the top-left corner to the flare's foot, runs down, turns round
    // the bottom, climbs back out to the top-right corner, and closes along the top edge.
    outline.moveTo(minX, minY);
    outline.quadTo(minX + t, minY, minX + t, minY + t);
    outline.lineTo(minX + t, maxY - b);
    outline.quadTo(minX + t, maxY, minX + t + b, maxY);
    outline.lineTo(maxX - t - b, maxY);
    outline.quadTo(maxX - t, maxY, maxX - t, maxY - b);
    outline.lineTo(maxX - t, minY + t);
    outline.quadTo(maxX - t, minY, maxX, minY);
    outline.closeSubpath();
    return outline;
}

} // namespace brimlet
