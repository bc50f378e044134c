/*
 * Checks that ScrollDelta::fromEvent turns an event's pixel and angle movements into one delta and
 * marks whether the scrolling is precise or comes in whole wheel notches.
 */
#include "core/shell/ScrollDelta.h"

#include <gtest/gtest.h>

namespace brimlet {
namespace {

TEST(ScrollDeltaTest, TellsPreciseScrollingFromWheelNotches)
{
    const struct {
        const char *name;
        int pixelX, pixelY, angleX, angleY;
        // The expected values show the rule: angles that are whole multiples of 120 pass through
        // as not precise. Any other angle is halved and marked precise, so 15 gives 7.5 and 130
        // gives 65. Any pixel movement wins as it is.
        ScrollDelta expected;
    } rows[] = {
        {"a wheel notch", 0, 0, 0, 120, {0, 120, false}},
        {"two notches at once", 0, 0, 0, -240, {0, -240, false}},
        {"a horizontal notch", 0, 0, -120, 0, {-120, 0, false}},
        {"a touchpad through X11: angles only, in small units", 0, 0, 0, 15, {0, 7.5, true}},
        {"a high-resolution wheel's part of a notch", 0, 0, 0, -40, {0, -20, true}},
        {"a swipe that is a notch and a bit", 0, 0, 130, 0, {65, 0, true}},
        {"points moved win over angles", 3, -4, 120, 120, {3, -4, true}},
        {"nothing moved", 0, 0, 0, 0, {0, 0, false}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(
            ScrollDelta::fromEvent(row.pixelX, row.pixelY, row.angleX, row.angleY), row.expected);
    }
}

} // namespace
} // namespace brimlet
