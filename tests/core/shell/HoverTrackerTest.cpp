/*
 * Tests HoverTracker, which is fed pointer positions with times through update and returns true
 * when that call opens or closes the island. It opens once the pointer has rested for a delay in a
 * hot zone around the notch, and it closes when the pointer leaves the open area. Alerts, editing,
 * pinning, the wing width and the expanded width reshape the hot zone, the open area and where
 * clicks are taken.
 */
#include "core/shell/HoverTracker.h"

#include "support/FakeClock.h"

#include <gtest/gtest.h>

namespace brimlet {
namespace {

using namespace std::chrono_literals;

// A 1920 x 1080 screen with a 24-point panel: the notch spans x 860..1060, y 1056..1080.
const NotchGeometry kGeometry({{0, 0, 1920, 1080}, 0, std::nullopt, std::nullopt, 24});
constexpr Point kOnNotch{960, 1070};
constexpr Point kFarAway{100, 100};

class HoverTrackerTest : public ::testing::Test
{
protected:
    // Times are offsets from one fixed start, so deadlines compare exactly.
    Date at(Seconds offset) const { return m_start + toDateDuration(offset); }

    Date m_start = FakeClock().now();
};

TEST_F(HoverTrackerTest, OpensOnlyAfterThePointerRestsForTheDelay)
{
    // The deadline is set at first entry, is not moved by later updates inside the zone, and opens
    // the island when reached exactly.
    HoverTracker tracker(kGeometry, 0.1s);
    EXPECT_FALSE(tracker.update(kOnNotch, at(0s)));
    EXPECT_EQ(tracker.pendingOpenDeadline(), at(0.1s));
    EXPECT_FALSE(tracker.update(kOnNotch, at(0.05s)));
    EXPECT_EQ(tracker.pendingOpenDeadline(), at(0.1s));
    EXPECT_TRUE(tracker.update(kOnNotch, at(0.1s)));
    EXPECT_TRUE(tracker.isExpanded());
    EXPECT_EQ(tracker.pendingOpenDeadline(), std::nullopt);
}

TEST_F(HoverTrackerTest, ZeroDelayOpensOnFirstEntry)
{
    HoverTracker tracker(kGeometry, 0s);
    EXPECT_TRUE(tracker.update(kOnNotch, at(0s)));
}

// Leaving clears the deadline. Re-entry at 0.15 s sets it to 0.35 s, so 0.3 s, past the first
// entry's 0.2 s, is still closed.
TEST_F(HoverTrackerTest, LeavingRestartsTheDelayFromReEntry)
{
    HoverTracker tracker(kGeometry, 0.2s);
    tracker.update(kOnNotch, at(0s));
    tracker.update(kFarAway, at(0.1s));
    EXPECT_EQ(tracker.pendingOpenDeadline(), std::nullopt);
    tracker.update(kOnNotch, at(0.15s));
    EXPECT_FALSE(tracker.update(kOnNotch, at(0.3s)));
    EXPECT_TRUE(tracker.update(kOnNotch, at(0.35s)));
}

// The notch starts at x 860 with 8 points of slack, so 852 opens and 851 does not; below, 1056 - 8
// = 1048. A wing extends the zone to the left: 860 - 30 - 8 = 822, and a wing of 120 is capped at
// 80, giving 772.
TEST_F(HoverTrackerTest, HotZoneReachesSlackAndWingAroundTheNotch)
{
    const struct {
        const char *name;
        std::optional<double> wing;
        Point point;
        bool opens;
    } rows[] = {
        {"8 points left of the notch", std::nullopt, {852, 1070}, true},
        {"9 points left of the notch", std::nullopt, {851, 1070}, false},
        {"8 points below the notch", std::nullopt, {960, 1048}, true},
        {"9 points below the notch", std::nullopt, {960, 1047}, false},
        {"wing of 30 plus slack", 30.0, {822, 1070}, true},
        {"beyond wing of 30", 30.0, {821, 1070}, false},
        {"wing of 120 is capped at 80", 120.0, {772, 1070}, true},
        {"beyond the capped wing", 120.0, {771, 1070}, false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        HoverTracker tracker(kGeometry, 0s);
        tracker.setLiveActivityWingWidth(row.wing);
        EXPECT_EQ(tracker.update(row.point, at(0s)), row.opens);
    }
}

TEST_F(HoverTrackerTest, ClosesWhenThePointerLeavesTheOpenArea)
{
    HoverTracker tracker(kGeometry, 0s);
    tracker.update(kOnNotch, at(0s));
    const Rect open = tracker.openArea();
    // The open area's edge is inclusive: its minimum corner keeps the island open, and one point
    // lower closes it.
    EXPECT_FALSE(tracker.update({open.minX(), open.minY()}, at(1s)));
    EXPECT_TRUE(tracker.isExpanded());
    EXPECT_TRUE(tracker.update({open.minX(), open.minY() - 1}, at(2s)));
    EXPECT_FALSE(tracker.isExpanded());
}

TEST_F(HoverTrackerTest, EditTrayBelongsToTheOpenAreaOnlyWhileEditing)
{
    HoverTracker tracker(kGeometry, 0s);
    tracker.update(kOnNotch, at(0s));
    // A point 20 below the open area counts as inside only while editing; afterwards the same
    // point closes the island.
    const Point inTray{960, tracker.openArea().minY() - 20};
    tracker.setEditing(true);
    EXPECT_TRUE(tracker.acceptsClicks(inTray));
    EXPECT_FALSE(tracker.update(inTray, at(1s)));
    tracker.setEditing(false);
    EXPECT_FALSE(tracker.acceptsClicks(inTray));
    EXPECT_TRUE(tracker.update(inTray, at(2s)));
}

TEST_F(HoverTrackerTest, AlertBlocksHoverAndTakesClicksInItsArea)
{
    HoverTracker tracker(kGeometry, 0.1s);
    tracker.update(kOnNotch, at(0s));
    // Showing an alert cancels the pending open and stops hovering from opening the island.
    tracker.setShowingAlert(true);
    EXPECT_EQ(tracker.pendingOpenDeadline(), std::nullopt);
    EXPECT_FALSE(tracker.update(kOnNotch, at(1s)));
    EXPECT_FALSE(tracker.isExpanded());

    const Rect defaultAlert = kGeometry.alert();
    EXPECT_TRUE(tracker.acceptsClicks({defaultAlert.minX(), defaultAlert.minY()}));
    EXPECT_FALSE(tracker.acceptsClicks({defaultAlert.minX() - 1, 1070}));
    // The larger request alert reaches at least 50 points further left than the default alert.
    tracker.setAlertSize(NotchGeometry::kClaudeRequestAlertSize);
    EXPECT_TRUE(tracker.acceptsClicks({defaultAlert.minX() - 50, 1070}));

    // Once the alert ends, the pointer must rest anew.
    tracker.setShowingAlert(false);
    EXPECT_FALSE(tracker.update(kOnNotch, at(2s)));
    EXPECT_TRUE(tracker.update(kOnNotch, at(2.1s)));
}

TEST_F(HoverTrackerTest, ClosedIslandWithoutAlertLetsEveryClickThrough)
{
    HoverTracker tracker(kGeometry, 0.1s);
    tracker.setLiveActivityWingWidth(40);
    EXPECT_FALSE(tracker.acceptsClicks(kOnNotch));
    // With no alert the closed island has no click region, even with a wing set.
    EXPECT_TRUE(tracker.clickRegion().empty());
}

TEST_F(HoverTrackerTest, PinnedOpenStaysOpenWhereverThePointerGoes)
{
    HoverTracker tracker(kGeometry, 0.1s);
    tracker.update(kOnNotch, at(0s));
    // Pinning opens the island and clears the deadline. Unpinning does not close it; the next
    // update away from it does.
    tracker.setPinnedOpen(true);
    EXPECT_TRUE(tracker.isExpanded());
    EXPECT_EQ(tracker.pendingOpenDeadline(), std::nullopt);
    EXPECT_FALSE(tracker.update(kFarAway, at(1s)));
    EXPECT_TRUE(tracker.isExpanded());
    tracker.setPinnedOpen(false);
    EXPECT_TRUE(tracker.isExpanded());
    EXPECT_TRUE(tracker.update(kFarAway, at(2s)));
}

TEST_F(HoverTrackerTest, OpenAreaFollowsTheRackWidthWithinItsClamp)
{
    HoverTracker tracker(kGeometry, 0s);
    tracker.update(kOnNotch, at(0s));
    tracker.setExpandedWidth(900);
    // At width 900 the open area reaches 449 points right of the notch's centre, while 5000 is
    // clamped to 1134.
    EXPECT_TRUE(tracker.acceptsClicks({960 + 449, 1070}));
    tracker.setExpandedWidth(5000);
    EXPECT_DOUBLE_EQ(tracker.openArea().width, 1134);
}

} // namespace
} // namespace brimlet
