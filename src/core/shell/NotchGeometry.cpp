/*
 * Computes the island's rectangles on one screen. The constructor fixes three of them, the notch,
 * the default alert and the open island, each centred on the screen and hanging from its top edge.
 * The other methods derive variants from those three.
 */
#include "core/shell/NotchGeometry.h"

#include <algorithm>

namespace brimlet {
namespace {

/// A rectangle of \p size centred on \p centreX whose top edge is \p top.
Rect hangingFrom(double top, double centreX, Size size)
{
    // With y up, a top edge at top puts the bottom-left corner size.height below it.
    return {centreX - size.width / 2, top - size.height, size.width, size.height};
}

} // namespace

NotchGeometry::NotchGeometry(const ScreenMetrics &screen, std::optional<Size> expandedSize)
{
    const Rect &frame = screen.frame;
    // With no notch reported, a fake one is 200 wide and at least 24 high; a real notch needs a
    // positive safe-area top and both side widths, e.g. 1512 − 662 − 662 = 188 wide.
    Size notchSize{kFakeNotchWidth, std::max(screen.menuBarHeight, 24.0)};
    if (screen.safeAreaTop > 0 && screen.auxiliaryLeftWidth && screen.auxiliaryRightWidth) {
        notchSize = {frame.width - *screen.auxiliaryLeftWidth - *screen.auxiliaryRightWidth,
            screen.safeAreaTop};
    }
    m_notch = hangingFrom(frame.maxY(), frame.midX(), notchSize);

    const Size alertSize{
        std::max(notchSize.width + 160, kAlertSize.width), notchSize.height + kAlertSize.height};
    m_alert = hangingFrom(frame.maxY(), frame.midX(), alertSize);

    // With the 200 × 24 fake notch, the alert is 360 × 100 and the default open island is 520 ×
    // (24 + 18 + 112 + 26) = 180.
    Size expanded =
        expandedSize.value_or(Size{kDefaultExpandedWidth, expandedHeight(notchSize.height)});
    // The open island always covers the alert.
    expanded.width = std::max(expanded.width, alertSize.width);
    expanded.height = std::max(expanded.height, alertSize.height);
    m_expanded = hangingFrom(frame.maxY(), frame.midX(), expanded);

    m_screenWidth = frame.width;
}

Rect NotchGeometry::expanded(double width, EditTray tray) const
{
    const double limit = std::min(m_screenWidth, std::max(m_expanded.width, kMaxExpandedWidth));
    // Example: with a 200-wide notch, a request of 300 becomes 360, and a request of 2000 on a
    // 1512-wide screen becomes 1134.
    const double clamped = std::min(limit, std::max(width, m_notch.width + 160));
    const double trayHeight = tray == EditTray::Shown ? kEditTrayHeight : 0;
    // The tray lowers only the bottom edge, so the top stays at the screen's top.
    return {m_expanded.midX() - clamped / 2, m_expanded.minY() - trayHeight, clamped,
        m_expanded.height + trayHeight};
}

Rect NotchGeometry::liveActivity(double wingWidth) const
{
    const double wing = std::min(wingWidth, kMaxLiveActivityWingWidth);
    return {m_notch.x - wing, m_notch.y, m_notch.width + 2 * wing, m_notch.height};
}

Rect NotchGeometry::alert(Size size) const
{
    return hangingFrom(m_notch.maxY(), m_notch.midX(), {size.width, size.height + m_notch.height});
}

Rect NotchGeometry::windowFrame() const
{
    const double width = std::min({m_screenWidth, std::max(m_expanded.width, kMaxExpandedWidth),
        std::max(m_notch.width + 160, kMaxExpandedWidth)});
    const double extra = kEditTrayHeight + kShadowMargin;
    return {
        m_expanded.midX() - width / 2, m_expanded.minY() - extra, width, m_expanded.height + extra};
}

} // namespace brimlet
