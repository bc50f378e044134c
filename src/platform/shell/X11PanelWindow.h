#pragma once

#include <QRect>

#include <cstdint>
#include <vector>

namespace brimlet {

/// Shapes of one of our own top-level windows, set through Qt's own X11 connection so they
/// reach the server after the window itself. Off X11 every call does nothing.
namespace X11PanelWindow {

bool isAvailable();
/// Clicks reach the window only inside \p rects (window coordinates); elsewhere they fall
/// through to whatever lies beneath. No rects: every click falls through.
void setInputRegion(std::uint32_t window, const std::vector<QRect> &rects);
/// Cuts the window to \p rects (window coordinates), for servers without a compositor.
void setBoundingRegion(std::uint32_t window, const std::vector<QRect> &rects);
/// Restores the window's full rectangle.
void clearBoundingRegion(std::uint32_t window);
/// Tells compositors not to draw a shadow around the window's rectangle, because the window
/// draws its own around what it shows.
void refuseCompositorShadow(std::uint32_t window);

} // namespace X11PanelWindow

} // namespace brimlet
