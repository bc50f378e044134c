/*
 * Checks TimerLengths: the kMinutes table and adjust, which steps a length through it.
 */
#include "core/timer/TimerLengths.h"

#include <gtest/gtest.h>

#include <limits>

namespace brimlet {
namespace {

TEST(TimerLengthsTest, TableRunsInThreeBands)
{
    // Bands meet at indexes 9/10 (10 and 15 minutes) and 19/20 (60 and 75); the table ends at 180.
    EXPECT_EQ(TimerLengths::kMinutes[9], 10);
    EXPECT_EQ(TimerLengths::kMinutes[10], 15);
    EXPECT_EQ(TimerLengths::kMinutes[19], 60);
    EXPECT_EQ(TimerLengths::kMinutes[20], 75);
    EXPECT_EQ(TimerLengths::kMinutes.back(), 180);
}

TEST(TimerLengthsTest, AdjustStepsThroughTheTable)
{
    const long long huge = std::numeric_limits<long long>::max();
    const struct {
        int minutes;
        // Held as long long so a row can step by the type's maximum and its negation, which must
        // saturate at the table ends without overflow.
        long long steps;
        // Off the table, zero steps snaps 11 up to 15. From below the table the first step lands
        // on 1, so -40 by 3 gives 1, 2, then 3. Above it the first step down lands on 180, so 500
        // by -2 gives 165.
        int result;
    } rows[] = {
        {5, 1, 6},
        {10, 1, 15},
        {15, -1, 10},
        {60, 1, 75},
        {5, 0, 5},
        // Between entries the first step lands on the neighbour in that direction.
        {11, 1, 15},
        {11, 2, 20},
        {11, -1, 10},
        {11, -2, 9},
        {11, 0, 15},
        // Ends of the table.
        {0, 1, 1},
        {0, -1, 1},
        {-40, 3, 3},
        {1, -1, 1},
        {180, 1, 180},
        {500, 1, 180},
        {500, -1, 180},
        {500, -2, 165},
        {5, huge, 180},
        {5, -huge, 1},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(testing::Message() << row.minutes << " by " << row.steps);
        EXPECT_EQ(TimerLengths::adjust(row.minutes, row.steps), row.result);
    }
}

} // namespace
} // namespace brimlet
