/*
 * Checks the rack's pure animation arithmetic. It covers how a slot enters or leaves when pages
 * turn or widgets come and go, where a leaving slot heads, when it is out of sight, and the
 * opacities of edit chrome and widget content.
 */
#include "core/rack/RackMotion.h"

#include <gtest/gtest.h>

namespace brimlet {
namespace {

using RackMotion::SlotChange;
using RackMotion::SlotMotion;

TEST(RackMotionTest, PagesSlideTheWayTheyTurnAndChangesOnOnePageFade)
{
    // A motion row holds start and end offset, then start and end opacity. A turn slides by one
    // rack width whatever the page distance. The entering slot comes in from the side the turn
    // moves toward, and the leaving slot exits the other way. Within one page there is no slide,
    // only a fade.
    const struct {
        const char *name;
        SlotChange change;
        int fromPage;
        int toPage;
        SlotMotion motion;
    } rows[] = {
        {"next page comes in from the right", SlotChange::Enters, 0, 1, {794, 0, 1, 1}},
        {"and the page it turns from leaves to the left", SlotChange::Leaves, 0, 1,
            {0, -794, 1, 1}},
        {"previous page comes in from the left", SlotChange::Enters, 2, 1, {-794, 0, 1, 1}},
        {"and the page it turns from leaves to the right", SlotChange::Leaves, 2, 1,
            {0, 794, 1, 1}},
        {"a jump of two pages slides one width", SlotChange::Enters, 0, 2, {794, 0, 1, 1}},
        {"a widget added fades in where it goes", SlotChange::Enters, 1, 1, {0, 0, 0, 1}},
        {"a widget removed fades out where it was", SlotChange::Leaves, 1, 1, {0, 0, 1, 0}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(RackMotion::slotMotion(row.change, row.fromPage, row.toPage, 794), row.motion);
    }
}

TEST(RackMotionTest, ASlotSlidingOutHeadsWhollyOutsideAndEndsOnceOutOfSight)
{
    // A page 714 wide turned while the island grew to 784: the rack moved 35 points under the
    // slot as it slid out by the old width.
    const struct {
        const char *name;
        int direction;
        double target;
        double expected;
    } targets[] = {
        {"to the left, stopping inside the edge", -1, -279, -300},
        {"to the left, already beyond", -1, -714, -714},
        {"to the right, stopping inside the edge", 1, 750, 784},
        {"to the right, already beyond", 1, 1100, 1100},
        {"fading in place", 0, 120, 120},
    };
    for (const auto &row : targets) {
        SCOPED_TRACE(row.name);
        // Here the slot is 300 wide and the rack 784. A left target above −300 is pushed to −300
        // so the whole slot leaves, and a right target under 784 is pushed to 784. Targets already
        // outside stay as they are, and direction 0 keeps the target.
        EXPECT_EQ(RackMotion::leavingTarget(row.direction, row.target, 300, 784), row.expected);
    }

    const struct {
        int left;
        bool outOfSight;
    } places[] = {{-300, true}, {-299, false}, {0, false}, {783, false}, {784, true}, {900, true}};
    for (const auto &row : places) {
        SCOPED_TRACE(row.left);
        // A slot is out of sight once its left edge is at or below −300, or at or beyond 784. At
        // −299 and 783 one point still shows.
        EXPECT_EQ(RackMotion::isOutOfSight(row.left, 300, 784), row.outOfSight);
    }
}

TEST(RackMotionTest, EditModeBringsInTheChromeOverDimmedWidgets)
{
    const struct {
        bool editing;
        bool faded;
        RackMotion::EditLook look;
    } rows[] = {
        {false, false, {0, 1}}, {false, true, {0, 1}}, // a drag ends with edit mode
        {true, false, {1, 0.35}},
        {true, true, {0.2, 0.07}}, // the dragged widget's own place under its ghost
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(::testing::Message() << "editing " << row.editing << ", faded " << row.faded);
        // Outside edit mode the chrome is hidden and content is full, whatever the fade. In edit
        // mode content dims to 0.35. A faded slot shows chrome at 0.2 and content at 0.07, which
        // is 0.35 × 0.2.
        const RackMotion::EditLook look = RackMotion::editLook(row.editing, row.faded);
        EXPECT_DOUBLE_EQ(look.chrome, row.look.chrome);
        EXPECT_DOUBLE_EQ(look.content, row.look.content);
    }
}

} // namespace
} // namespace brimlet
