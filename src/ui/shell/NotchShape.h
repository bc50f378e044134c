#pragma once

#include <QPainterPath>
#include <QRectF>

namespace brimlet {

/// The island's outline: the top corners flare outward into the screen's top edge, the bottom
/// corners are rounded.
struct NotchShape {
    double topRadius = 6;
    double bottomRadius = 8;

    /// The flare actually drawn in \p rect: at most a quarter of its width.
    double clampedTopRadius(const QRectF &rect) const;
    /// The rounding actually drawn: no more than half the body's width or the height left under
    /// the flare.
    double clampedBottomRadius(const QRectF &rect) const;
    /// The outline for \p rect (y down, the top edge at rect.top()).
    QPainterPath path(const QRectF &rect) const;

    friend bool operator==(const NotchShape &, const NotchShape &) = default;
};

} // namespace brimlet
