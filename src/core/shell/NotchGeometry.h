#pragma once

#include "core/shell/Rect.h"

#include <optional>

namespace brimlet {

/// What the window system tells about one screen.
struct ScreenMetrics {
    Rect frame;
    /// The notch height on a notched display, 0 elsewhere.
    double safeAreaTop = 0;
    /// Widths of the top areas left and right of a notch, when the screen reports them.
    std::optional<double> auxiliaryLeftWidth;
    std::optional<double> auxiliaryRightWidth;
    /// Height of the strip the top panel reserves.
    double menuBarHeight = 0;

    friend bool operator==(const ScreenMetrics &, const ScreenMetrics &) = default;
};

/// Whether the edit tray hangs below the open island.
enum class EditTray { Hidden, Shown };

/// The island's rectangles on one screen: the notch, the default alert, the open island, and the
/// panel frame that holds every state.
class NotchGeometry
{
public:
    static constexpr double kFakeNotchWidth = 200;
    static constexpr double kDefaultExpandedWidth = 520;
    static constexpr double kMinExpandedWidth = 520;
    static constexpr double kMaxExpandedWidth = 1134;
    static constexpr double kRackTopInset = 18;
    static constexpr double kRackBottomInset = 26;
    static constexpr double kWidgetHeight = 112;
    static constexpr double kEditTrayHeight = 44;
    static constexpr double kShadowMargin = 24;
    static constexpr double kMaxLiveActivityWingWidth = 80;
    static constexpr Size kAlertSize{360, 76};
    /// The approval alert holding a request, below the notch; a notice under the request makes
    /// it taller (ApprovalAlert::requestAlertSize).
    static constexpr Size kClaudeRequestAlertSize{520, 104};

    /// \p expandedSize is the open island's size; none takes the default width and rack height.
    explicit NotchGeometry(
        const ScreenMetrics &screen, std::optional<Size> expandedSize = std::nullopt);

    static double expandedHeight(double notchHeight)
    {
        return notchHeight + kRackTopInset + kWidgetHeight + kRackBottomInset;
    }

    const Rect &notch() const { return m_notch; }
    const Rect &alert() const { return m_alert; }
    const Rect &expanded() const { return m_expanded; }
    double screenWidth() const { return m_screenWidth; }

    /// The open island for a requested width, kept at least as wide as the notch plus room for
    /// the alert, at most the screen; the edit tray adds its height below the rack.
    Rect expanded(double width, EditTray tray) const;
    /// The notch widened by \p wingWidth (at most 80) on each side.
    Rect liveActivity(double wingWidth) const;
    /// An alert of \p size hanging from the top of the screen over the notch.
    Rect alert(Size size) const;
    /// The panel: wide enough for the widest open island, deep enough for the tray and shadow.
    Rect windowFrame() const;

    friend bool operator==(const NotchGeometry &, const NotchGeometry &) = default;

private:
    Rect m_notch;
    Rect m_alert;
    Rect m_expanded;
    double m_screenWidth = 0;
};

} // namespace brimlet
