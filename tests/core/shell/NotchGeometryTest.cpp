/*
 * Checks the rectangles NotchGeometry derives from a screen's metrics: the notch, the alert, the
 * open island, the live-activity wings and the window that holds them all. Each one is centred on
 * the screen and hangs from its top edge.
 */
#include "core/shell/NotchGeometry.h"

#include <gtest/gtest.h>

namespace brimlet {
namespace {

// Builds a screen with no top safe area and no side areas, so the notch must be a made-up one
// sized from the menu bar height.
ScreenMetrics plainScreen(double width, double height, double menuBarHeight)
{
    return {{0, 0, width, height}, 0, std::nullopt, std::nullopt, menuBarHeight};
}

TEST(NotchGeometryTest, NotchComesFromTheSideAreasOrIsAFakeOne)
{
    const struct {
        const char *name;
        ScreenMetrics screen;
        Size notch;
    } rows[] = {
        {"notched", {{0, 0, 1512, 982}, 32, 663.5, 663.5, 37}, {185, 32}},
        {"safe area without side areas", {{0, 0, 1512, 982}, 32, std::nullopt, 663.5, 37},
            {200, 37}},
        {"22-point panel", plainScreen(1920, 1080, 22), {200, 24}},
        {"37-point panel", plainScreen(1920, 1080, 37), {200, 37}},
        {"no panel", plainScreen(1920, 1080, 0), {200, 24}},
    };
    // With both side areas, the notch is what lies between them: 1512 - 2 x 663.5 = 185 wide, and
    // as tall as the safe area. Otherwise it is 200 wide and as tall as the menu bar, but at least
    // 24, so 22 and 0 both give 24.
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const NotchGeometry geometry(row.screen);
        EXPECT_EQ(geometry.notch().size(), row.notch);
        EXPECT_DOUBLE_EQ(geometry.notch().maxY(), row.screen.frame.maxY());
        EXPECT_DOUBLE_EQ(geometry.notch().midX(), row.screen.frame.midX());
    }
}

TEST(NotchGeometryTest, AlertAndOpenIslandHangFromTheTopOfTheScreen)
{
    // The heights follow the 32-point notch: 32 + 76 for the alert and 32 + 156 for the open
    // island. The screen origin at 100, 50 puts the top at 50 + 982 and the centre at 100 + 1512 /
    // 2.
    const NotchGeometry geometry({{100, 50, 1512, 982}, 32, 663.5, 663.5, 37});
    EXPECT_EQ(geometry.alert().size(), (Size{360, 108}));
    EXPECT_EQ(geometry.expanded().size(), (Size{520, 188}));
    EXPECT_EQ(geometry.screenWidth(), 1512);
    for (const Rect &rect : {geometry.alert(), geometry.expanded()}) {
        EXPECT_DOUBLE_EQ(rect.maxY(), 1032);
        EXPECT_DOUBLE_EQ(rect.midX(), 856);
    }
}

TEST(NotchGeometryTest, OpenIslandIsNeverSmallerThanTheAlert)
{
    // A 400-point notch makes a 560-point alert.
    const NotchGeometry geometry({{0, 0, 1600, 1000}, 30, 600, 600, 30}, Size{300, 50});
    // The requested open size of 300 x 50 is smaller than the alert, so the open island takes the
    // alert's 560 x (30 + 76).
    EXPECT_EQ(geometry.expanded().size(), (Size{560, 106}));
}

TEST(NotchGeometryTest, RequestedOpenWidthIsClamped)
{
    const NotchGeometry wide(plainScreen(1920, 1080, 24));
    const NotchGeometry narrow(plainScreen(1000, 800, 24));
    const struct {
        const char *name;
        const NotchGeometry &geometry;
        double request;
        double width;
    } rows[] = {
        {"within bounds", wide, 700, 700},
        {"below notch + 160", wide, 100, 360},
        {"above the widest island", wide, 1500, 1134},
        {"screen narrower than the request", narrow, 1200, 1000},
    };
    // Widths clamp between the notch width + 160 and 1134, and never go past the screen width, as
    // the 1000-point screen shows.
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const Rect open = row.geometry.expanded(row.request, EditTray::Hidden);
        EXPECT_DOUBLE_EQ(open.width, row.width);
        EXPECT_DOUBLE_EQ(open.midX(), row.geometry.expanded().midX());
        EXPECT_DOUBLE_EQ(open.maxY(), row.geometry.expanded().maxY());
    }
}

TEST(NotchGeometryTest, EditTrayExtendsTheOpenIslandDownwards)
{
    const NotchGeometry geometry(plainScreen(1920, 1080, 24));
    const Rect plain = geometry.expanded(600, EditTray::Hidden);
    const Rect editing = geometry.expanded(600, EditTray::Shown);
    EXPECT_DOUBLE_EQ(editing.height, plain.height + 44);
    EXPECT_DOUBLE_EQ(editing.maxY(), plain.maxY());
}

TEST(NotchGeometryTest, LiveActivityWingIsCappedAt80)
{
    const NotchGeometry geometry(plainScreen(1920, 1080, 24));
    // Each wing is capped at 80, and the island spans the notch plus both wings: 200 + 2 x 80 and
    // 200 + 2 x 30.
    EXPECT_DOUBLE_EQ(geometry.liveActivity(120).width, 200 + 160);
    EXPECT_DOUBLE_EQ(geometry.liveActivity(30).width, 200 + 60);
    EXPECT_EQ(geometry.liveActivity(30).midX(), geometry.notch().midX());
    EXPECT_EQ(geometry.liveActivity(30).height, geometry.notch().height);
}

TEST(NotchGeometryTest, AlertOfAGivenSizeCoversTheNotch)
{
    const NotchGeometry geometry(plainScreen(1920, 1080, 24));
    const Rect alert = geometry.alert(NotchGeometry::kClaudeRequestAlertSize);
    EXPECT_EQ(alert.size(), (Size{520, 128}));
    EXPECT_DOUBLE_EQ(alert.maxY(), 1080);
    EXPECT_DOUBLE_EQ(alert.midX(), 960);
}

TEST(NotchGeometryTest, WindowFrameHoldsTheWidestIslandTrayAndShadow)
{
    const NotchGeometry laptop({{0, 0, 1512, 982}, 32, 663.5, 663.5, 37});
    // The window is as wide as the widest island, 1134, and 68 taller than the open island. On a
    // 1024-point screen it shrinks to the screen's width and starts at its left edge.
    EXPECT_DOUBLE_EQ(laptop.windowFrame().width, 1134);
    EXPECT_DOUBLE_EQ(laptop.windowFrame().height, laptop.expanded().height + 68);
    EXPECT_DOUBLE_EQ(laptop.windowFrame().maxY(), 982);
    const NotchGeometry small(plainScreen(1024, 768, 24));
    EXPECT_DOUBLE_EQ(small.windowFrame().width, 1024);
    EXPECT_DOUBLE_EQ(small.windowFrame().minX(), 0);
}

} // namespace
} // namespace brimlet
