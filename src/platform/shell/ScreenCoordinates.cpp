/*
 * Converts between Qt's top-left, y-down desktop coordinates and global ones whose origin is the
 * bottom left of the primary screen, with y up.
 */
#include "platform/shell/ScreenCoordinates.h"

#include <QGuiApplication>
#include <QScreen>

namespace brimlet::ScreenCoordinates {

double primaryBottom()
{
    const QScreen *primary = QGuiApplication::primaryScreen();
    if (!primary) {
        return 0;
    }
    const QRect geometry = primary->geometry();
    return geometry.y() + geometry.height();
}

Rect toGlobal(const QRectF &rect, double primaryBottom)
{
    // Example: with primaryBottom 1080, a Qt rect at y 0, height 30 becomes y 1050, its bottom
    // edge measured up from the primary's bottom.
    return {rect.x(), primaryBottom - (rect.y() + rect.height()), rect.width(), rect.height()};
}

Point toGlobal(const QPointF &point, double primaryBottom)
{
    return {point.x(), primaryBottom - point.y()};
}

QRectF toQt(const Rect &rect, double primaryBottom)
{
    // The inverse: the rect's top (maxY) becomes Qt's y.
    return {rect.x, primaryBottom - rect.maxY(), rect.width, rect.height};
}

} // namespace brimlet::ScreenCoordinates
