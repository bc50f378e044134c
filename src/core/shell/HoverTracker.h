#pragma once

#include "core/Clock.h"
#include "core/shell/NotchGeometry.h"
#include "core/shell/Rect.h"

#include <optional>
#include <vector>

namespace brimlet {

/// Decides from pointer positions and times alone whether the island is open, and which clicks
/// belong to it. It never starts a timer: it tells when a resting pointer will open the island
/// (pendingOpenDeadline) and its owner calls update() again then.
class HoverTracker
{
public:
    /// How far around the notch (and its live activity) the pointer still counts as on it.
    static constexpr double kNotchSlack = 8;
    /// Longest open delay: anything longer would only overflow the deadline.
    static constexpr Seconds kMaxOpenDelay{86400};

    HoverTracker(const NotchGeometry &geometry, Seconds openDelay);

    /// Feeds one pointer position; true exactly when isExpanded() changed.
    bool update(Point mouse, Date at);
    bool acceptsClicks(Point point) const;
    /// The areas that take clicks now: the open island and a showing alert; empty while the
    /// island is closed with no alert, so every click falls through.
    std::vector<Rect> clickRegion() const;
    /// When a pointer resting on the closed notch will open the island; none unless armed.
    std::optional<Date> pendingOpenDeadline() const;

    bool isExpanded() const { return m_isExpanded; }

    std::optional<double> liveActivityWingWidth() const { return m_liveActivityWingWidth; }
    void setLiveActivityWingWidth(std::optional<double> width) { m_liveActivityWingWidth = width; }
    bool isShowingAlert() const { return m_isShowingAlert; }
    void setShowingAlert(bool showing) { m_isShowingAlert = showing; }
    /// Size of the showing alert when it is not the geometry's default alert.
    std::optional<Size> alertSize() const { return m_alertSize; }
    void setAlertSize(std::optional<Size> size) { m_alertSize = size; }
    bool isPinnedOpen() const { return m_isPinnedOpen; }
    /// Pinning also opens the island; unpinning leaves it open until the pointer leaves.
    void setPinnedOpen(bool pinned);
    bool isEditing() const { return m_isEditing; }
    void setEditing(bool editing) { m_isEditing = editing; }
    Seconds openDelay() const { return m_openDelay; }
    /// A delay that is not finite or is negative counts as none; one beyond a day as a day.
    void setOpenDelay(Seconds delay);
    double expandedWidth() const { return m_expandedWidth; }
    void setExpandedWidth(double width) { m_expandedWidth = width; }
    const NotchGeometry &geometry() const { return m_geometry; }

    /// The open island as drawn and as hovered: the same clamped rectangle for both.
    Rect openArea() const;
    /// The closed notch plus its live activity and the slack around it.
    Rect hotZone() const;

    friend bool operator==(const HoverTracker &, const HoverTracker &) = default;

private:
    bool m_isExpanded = false;
    std::optional<double> m_liveActivityWingWidth;
    bool m_isShowingAlert = false;
    std::optional<Size> m_alertSize;
    bool m_isPinnedOpen = false;
    bool m_isEditing = false;
    Seconds m_openDelay;
    NotchGeometry m_geometry;
    double m_expandedWidth = 0;
    std::optional<Date> m_armedAt;
};

} // namespace brimlet
