/*
 * Checks the two TimerFormat texts against tables: the clock-style remaining time and the
 * spelled-out length description.
 */
#include "core/timer/TimerFormat.h"

#include <gtest/gtest.h>

#include <limits>

namespace brimlet {
namespace {

TEST(TimerFormatTest, RemainingRoundsUpAndSwitchesToHoursAtOneHour)
{
    // Non-finite and negative inputs must fall back to 0:00 rather than give undefined results.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    const struct {
        double seconds;
        // Times round up to whole seconds before the hour switch: 0.001 reads 0:01, and 3599.5
        // rounds to 3600, so it reads 1:00:00 and not 59:60. Below an hour minutes are not padded;
        // in the hour form both minutes and seconds take two digits, as 7509s reads 2:05:09.
        const char *text;
    } rows[] = {
        {0, "0:00"},
        {0.001, "0:01"},
        {9, "0:09"},
        {299.999, "5:00"},
        {300, "5:00"},
        {599, "9:59"},
        {3599, "59:59"},
        {3599.5, "1:00:00"},
        {3600, "1:00:00"},
        {7509, "2:05:09"},
        {36000, "10:00:00"},
        {-5, "0:00"},
        {nan, "0:00"},
        {-infinity, "0:00"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.seconds);
        EXPECT_EQ(TimerFormat::remaining(Seconds(row.seconds)), row.text);
    }
    // Absurd input still gives a text rather than undefined behaviour.
    EXPECT_FALSE(TimerFormat::remaining(Seconds(infinity)).empty());
}

TEST(TimerFormatTest, LengthDescriptionLeavesOutZeroUnits)
{
    const struct {
        double seconds;
        // Zero units are left out, as in 5400s, which reads "1 hr, 30 min". 59.6s rounds to a
        // whole minute before being split. Zero and negative lengths both read "0 sec".
        const char *text;
    } rows[] = {
        {1500, "25 min"},
        {5400, "1 hr, 30 min"},
        {1800, "30 min"},
        {3600, "1 hr"},
        {45, "45 sec"},
        {3661, "1 hr, 1 min, 1 sec"},
        {10800, "3 hr"},
        {59.6, "1 min"},
        {0, "0 sec"},
        {-3, "0 sec"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.seconds);
        EXPECT_EQ(TimerFormat::lengthDescription(Seconds(row.seconds)), row.text);
    }
}

} // namespace
} // namespace brimlet
