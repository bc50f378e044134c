/*
 * Tests the pure decisions of FullscreenDetector: isFullscreen, which judges a window list against
 * one screen and panel height; visibleAbove, which filters a stack listed topmost first; and
 * shouldShowIsland, which combines three flags. All cases use a 1920 x 1080 screen whose 24-point
 * panel strip sits at y 1056.
 */
#include "core/shell/FullscreenDetector.h"

#include <gtest/gtest.h>

namespace brimlet {
namespace {

constexpr Rect kScreen{0, 0, 1920, 1080};
constexpr double kPanel = 24;

// The third field marks our own window; app frames are always someone else's, on the normal layer.
WindowFrame app(Rect frame)
{
    return {frame, WindowFrame::kNormalLayer, false};
}

const WindowFrame kTopPanel{{0, 1056, 1920, 24}, WindowFrame::kStatusLayer, false};
const WindowFrame kFullscreenApp = app(kScreen);
const WindowFrame kMaximisedApp = app({0, 0, 1920, 1056});

// One point smaller on every side still counts as covering, but two points short does not. Our own
// window, another screen, another layer and an empty list never count, and an auto-hiding panel
// does not block full screen.
TEST(FullscreenDetectorTest, DecidesFromCoverAndTopPanel)
{
    const struct {
        const char *name;
        std::vector<WindowFrame> windows;
        bool autoHides;
        bool fullscreen;
    } rows[] = {
        {"full-screen window, no panel showing", {kFullscreenApp}, false, true},
        {"panel that hides itself", {kFullscreenApp}, true, false},
        {"maximised under a visible panel", {kTopPanel, kMaximisedApp}, false, false},
        {"one point smaller on every side", {app({1, 1, 1918, 1054})}, false, true},
        {"two points short", {app({2, 0, 1918, 1056})}, false, false},
        {"our own window", {{kScreen, WindowFrame::kNormalLayer, true}}, false, false},
        {"window on another screen", {app({1920, 0, 1920, 1080})}, false, false},
        {"window of another layer", {{kScreen, 3, false}}, false, false},
        {"empty list", {}, false, false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(FullscreenDetector::isFullscreen(row.windows, kScreen, kPanel, row.autoHides),
            row.fullscreen);
    }
}

TEST(FullscreenDetectorTest, PanelBelowAFullScreenWindowDoesNotCount)
{
    // Topmost first: the full-screen window stacks above the panel, which stays mapped.
    const std::vector<WindowFrame> stacked{
        app({200, 200, 400, 300}), kFullscreenApp, kTopPanel, kMaximisedApp};
    // The small window on top and the full-screen window are kept; the panel and the maximised
    // window are hidden beneath it and are dropped.
    const auto visible = FullscreenDetector::visibleAbove(stacked, kScreen);
    ASSERT_EQ(visible.size(), 2u);
    EXPECT_TRUE(FullscreenDetector::isFullscreen(visible, kScreen, kPanel, false));

    // A maximised window does not cover the strip, so the panel above it is kept.
    const std::vector<WindowFrame> maximised{kTopPanel, kMaximisedApp};
    EXPECT_EQ(FullscreenDetector::visibleAbove(maximised, kScreen), maximised);
    EXPECT_FALSE(FullscreenDetector::isFullscreen(maximised, kScreen, kPanel, false));
}

TEST(FullscreenDetectorTest, IslandShowsForAlertsOrWhenNotHidingBesideFullScreen)
{
    // The island hides only when the first two flags are true and the third is false; going by the
    // test name, these are full screen, hiding beside full screen, and an alert.
    EXPECT_TRUE(FullscreenDetector::shouldShowIsland(false, true, false));
    EXPECT_FALSE(FullscreenDetector::shouldShowIsland(true, true, false));
    EXPECT_TRUE(FullscreenDetector::shouldShowIsland(true, true, true));
    EXPECT_TRUE(FullscreenDetector::shouldShowIsland(true, false, false));
}

} // namespace
} // namespace brimlet
