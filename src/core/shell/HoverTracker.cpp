/*
 * Holds the island's open state and derives it from pointer samples, geometry and flags. update is
 * the only path by which the pointer changes it: while open, leaving openArea closes; while
 * closed, resting in hotZone arms a start time and opens once the open delay has passed. Pinning
 * and alerts gate update, and clickRegion and pendingOpenDeadline read the same state for the
 * panel's input and the owner's timer.
 */
#include "core/shell/HoverTracker.h"

#include <algorithm>
#include <cmath>

namespace brimlet {

HoverTracker::HoverTracker(const NotchGeometry &geometry, Seconds openDelay)
    : m_geometry(geometry), m_expandedWidth(geometry.expanded().width)
{
    setOpenDelay(openDelay);
}

void HoverTracker::setOpenDelay(Seconds delay)
{
    const double seconds = delay.count();
    // NaN or minus one second gives zero; 100000 seconds is cut to 86400.
    m_openDelay =
        std::isfinite(seconds) && seconds > 0 ? std::min(delay, kMaxOpenDelay) : Seconds(0);
}

void HoverTracker::setPinnedOpen(bool pinned)
{
    m_isPinnedOpen = pinned;
    if (pinned) {
        m_isExpanded = true;
        // An open island has no pending deadline.
        m_armedAt.reset();
    }
}

Rect HoverTracker::openArea() const
{
    return m_geometry.expanded(m_expandedWidth, m_isEditing ? EditTray::Shown : EditTray::Hidden);
}

Rect HoverTracker::hotZone() const
{
    const Rect zone = m_liveActivityWingWidth ? m_geometry.liveActivity(*m_liveActivityWingWidth)
                                              : m_geometry.notch();
    return zone.grownBy(kNotchSlack);
}

bool HoverTracker::update(Point mouse, Date at)
{
    // While pinned the pointer changes nothing.
    if (m_isPinnedOpen) {
        return false;
    }
    if (m_isExpanded) {
        if (openArea().contains(mouse)) {
            m_armedAt.reset();
            return false;
        }
        m_isExpanded = false;
        if (m_isShowingAlert) {
            m_armedAt.reset();
        }
        return true;
    }
    // A closed island never opens from hover while an alert shows, and nothing stays armed.
    if (m_isShowingAlert) {
        m_armedAt.reset();
        return false;
    }
    if (!hotZone().contains(mouse)) {
        m_armedAt.reset();
        return false;
    }
    // Arming is kept across samples, so the delay counts from the first sample in the zone: delay
    // 0.5 s armed at 10 s, a sample at 10.3 s stays closed, one at 10.5 s opens.
    if (!m_armedAt) {
        m_armedAt = at;
    }
    // The same deadline the owner schedules for, so a re-check at it always opens.
    m_isExpanded = at >= *m_armedAt + toDateDuration(m_openDelay);
    if (m_isExpanded) {
        m_armedAt.reset();
        return true;
    }
    return false;
}

std::vector<Rect> HoverTracker::clickRegion() const
{
    std::vector<Rect> region;
    if (m_isExpanded) {
        // The open area comes first, then the alert.
        region.push_back(openArea());
    }
    if (m_isShowingAlert) {
        region.push_back(m_alertSize ? m_geometry.alert(*m_alertSize) : m_geometry.alert());
    }
    return region;
}

bool HoverTracker::acceptsClicks(Point point) const
{
    const auto region = clickRegion();
    return std::any_of(
        region.begin(), region.end(), [point](const Rect &area) { return area.contains(point); });
}

std::optional<Date> HoverTracker::pendingOpenDeadline() const
{
    // None while open, while an alert shows or when not armed.
    if (m_isExpanded || m_isShowingAlert || !m_armedAt) {
        return std::nullopt;
    }
    return *m_armedAt + toDateDuration(m_openDelay);
}

} // namespace brimlet
