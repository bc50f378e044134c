#pragma once

#include "core/shell/Rect.h"

#include <QPointF>
#include <QRectF>

namespace brimlet {

/// The one place where Qt's and X11's coordinates (origin top left of the virtual desktop, y
/// down, device-independent pixels) meet ours (origin bottom left of the primary screen, y up).
namespace ScreenCoordinates {

/// The bottom edge of the primary screen in Qt's coordinates; 0 without screens.
double primaryBottom();

Rect toGlobal(const QRectF &rect, double primaryBottom);
Point toGlobal(const QPointF &point, double primaryBottom);
QRectF toQt(const Rect &rect, double primaryBottom);

} // namespace ScreenCoordinates

} // namespace brimlet
