/*
 * Decides from a window list whether an application window fills a screen, and trims that list to
 * the windows that can still be seen. isFullscreen needs two things from the same list: some
 * normal-layer window of another owner covers the screen below the top strip, and no status-layer
 * window touches that strip. visibleAbove cuts the list just after the first window covering the
 * whole screen, so a panel stacked under it is gone before isFullscreen looks for one.
 */
#include "core/shell/FullscreenDetector.h"

#include <algorithm>

namespace brimlet {
namespace {

/// Window sizes are whole pixels while screens may be fractional points: allow a point of slack.
constexpr double kCoverSlack = 1;

bool covers(const WindowFrame &window, const Rect &area)
{
    // Only a normal-layer window of another owner counts, and its frame, grown by the slack, must
    // contain the whole area.
    return window.layer == WindowFrame::kNormalLayer && !window.ownerIsSelf
        && window.frame.grownBy(kCoverSlack).contains(area);
}

} // namespace

bool FullscreenDetector::isFullscreen(const std::vector<WindowFrame> &windows, const Rect &screen,
    double menuBarHeight, bool menuBarAutoHides)
{
    // An empty list has no window that could cover anything.
    if (menuBarAutoHides || windows.empty()) {
        return false;
    }
    // With y up the strip sits at the top, so the content keeps the screen's origin and loses the
    // panel's height: 1080 high with a 24-point panel gives 1056.
    const Rect content{screen.x, screen.y, screen.width, screen.height - menuBarHeight};
    const bool covered = std::any_of(windows.begin(), windows.end(),
        [&](const WindowFrame &window) { return covers(window, content); });
    // The strip runs from maxY minus the panel height up to maxY: for a screen from y 0 to 1080
    // and a 24-point panel, 1056 to 1080.
    const Rect strip{screen.x, screen.maxY() - menuBarHeight, screen.width, menuBarHeight};
    const bool stripShows =
        std::any_of(windows.begin(), windows.end(), [&](const WindowFrame &window) {
            return window.layer == WindowFrame::kStatusLayer && window.frame.intersects(strip);
        });
    return !stripShows && covered;
}

bool FullscreenDetector::shouldShowIsland(
    bool isFullscreen, bool hideInFullscreen, bool isShowingAlert)
{
    return isShowingAlert || !(isFullscreen && hideInFullscreen);
}

std::vector<WindowFrame> FullscreenDetector::visibleAbove(
    const std::vector<WindowFrame> &windows, const Rect &screen)
{
    const auto cover = std::find_if(windows.begin(), windows.end(),
        [&](const WindowFrame &window) { return covers(window, screen); });
    if (cover == windows.end()) {
        return windows;
    }
    return {windows.begin(), std::next(cover)};
}

} // namespace brimlet
