#pragma once

#include "core/shell/Rect.h"

#include <vector>

namespace brimlet {

/// One on-screen window as the full-screen test sees it.
struct WindowFrame {
    /// Global screen points, y up.
    Rect frame;
    /// 0 for ordinary application windows, kStatusLayer for the top panel and its items.
    int layer = 0;
    bool ownerIsSelf = false;

    static constexpr int kNormalLayer = 0;
    static constexpr int kStatusLayer = 25;

    friend bool operator==(const WindowFrame &, const WindowFrame &) = default;
};

/// Infers from the window list whether a full-screen application covers a screen.
class FullscreenDetector
{
public:
    /// True when an application window covers the screen below the top panel's strip and nothing
    /// of the panel shows in that strip. A panel that hides itself means never full screen.
    static bool isFullscreen(const std::vector<WindowFrame> &windows, const Rect &screen,
        double menuBarHeight, bool menuBarAutoHides);
    /// The island shows while an alert is up, or unless it hides beside full-screen windows.
    static bool shouldShowIsland(bool isFullscreen, bool hideInFullscreen, bool isShowingAlert);
    /// Drops the windows stacked below the topmost application window that covers all of
    /// \p screen. A full-screen window stacks above the top panel, which stays mapped under it
    /// and must not count as a visible panel. \p windows is in stacking order, topmost first.
    static std::vector<WindowFrame> visibleAbove(
        const std::vector<WindowFrame> &windows, const Rect &screen);
};

} // namespace brimlet
