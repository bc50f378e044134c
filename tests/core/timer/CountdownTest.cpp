/*
 * Checks Countdown, which keeps a duration and a phase that is either Running with an end date or
 * Paused with the time left. The tests read remaining time, fraction, urgency and finish state at
 * chosen dates. They drive pause, resume and extend through their edge cases: repeated calls,
 * pausing past the end, extending an overdue countdown, and non-finite lengths.
 */
#include "core/timer/Countdown.h"

#include "support/FakeClock.h"

#include <gtest/gtest.h>

#include <limits>

namespace brimlet {
namespace {

using namespace std::chrono_literals;

// Every test measures its dates from this one fake-clock instant.
const Date kStart = FakeClock().now();

TEST(CountdownTest, ReadsRemainingFractionAndUrgencyWhileRunning)
{
    // Built from a duration and a start date, so it runs with its end at kStart + 300s.
    const Countdown countdown(300s, kStart);
    const struct {
        Seconds elapsed;
        double remaining;
        double fraction;
        // Urgent only while running with at most ten seconds left and some time still to go: 290s
        // elapsed leaves 10 and is urgent, while 300s leaves 0 and counts as finished instead.
        bool urgent;
        bool finished;
    } rows[] = {
        {0s, 300, 1, false, false},
        {150s, 150, 0.5, false, false},
        {290s, 10, 10.0 / 300, true, false},
        {299.5s, 0.5, 0.5 / 300, true, false},
        {300s, 0, 0, false, true},
        {400s, 0, 0, false, true},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.elapsed.count());
        const Date now = kStart + toDateDuration(row.elapsed);
        // Tolerance is needed because elapsed times such as 299.5s pass through a conversion to
        // the date's duration type.
        EXPECT_NEAR(countdown.remaining(now).count(), row.remaining, 1e-9);
        EXPECT_NEAR(countdown.fractionRemaining(now), row.fraction, 1e-9);
        EXPECT_EQ(countdown.isUrgent(now), row.urgent);
        EXPECT_EQ(countdown.isFinished(now), row.finished);
    }
    // Read before its start the meter stays full rather than overflowing.
    EXPECT_DOUBLE_EQ(countdown.fractionRemaining(kStart - 60s), 1);
}

TEST(CountdownTest, PausedCountdownHoldsItsTimeAndIsNeverUrgent)
{
    Countdown countdown(300s, kStart);
    // Pausing at 295s freezes Paused{5s}, so any later read gives 5s and is never urgent, while
    // duration stays 300s.
    countdown.pause(kStart + 295s);
    EXPECT_TRUE(countdown.isPaused());
    EXPECT_EQ(countdown.remaining(kStart + 10000s), 5s);
    EXPECT_FALSE(countdown.isUrgent(kStart + 10000s));
    EXPECT_EQ(countdown.duration, 300s);

    countdown.pause(kStart + 400s); // already paused: unchanged
    EXPECT_EQ(countdown.remaining(kStart), 5s);

    countdown.resume(kStart + 1000s);
    // Resuming at 1000s with 5s held sets the end to 1000 + 5 = 1005s.
    EXPECT_EQ(countdown.phase, Countdown::Phase(Countdown::Running{kStart + 1005s}));
    countdown.resume(kStart + 2000s); // already running: unchanged
    EXPECT_EQ(countdown.phase, Countdown::Phase(Countdown::Running{kStart + 1005s}));
}

TEST(CountdownTest, PausedAfterItsEndHoldsZeroAndCountsAsFinished)
{
    Countdown countdown(60s, kStart);
    countdown.pause(kStart + 61s);
    // Pausing 1s after the end stores zero, not a negative time, and a zero hold reads as
    // finished.
    EXPECT_EQ(countdown.phase, Countdown::Phase(Countdown::Paused{0s}));
    EXPECT_TRUE(countdown.isFinished(kStart + 61s));
}

TEST(CountdownTest, ExtendGrowsACountdownWithTimeLeftAndReplacesAFinishedOne)
{
    Countdown running(300s, kStart);
    running.extend(60s, kStart + 10s);
    // With time left, extend adds to both the duration and the end: 300 + 60 = 360 and an end of
    // kStart + 300 + 60.
    EXPECT_EQ(running, Countdown(360s, Countdown::Running{kStart + 360s}));

    Countdown paused(300s, kStart);
    paused.pause(kStart + 100s);
    paused.extend(60s, kStart + 5000s);
    // A paused countdown grows its held time, 200 + 60 = 260s; the date passed to extend is not
    // used for that.
    EXPECT_EQ(paused, Countdown(360s, Countdown::Paused{260s}));

    Countdown overdue(300s, kStart);
    overdue.extend(60s, kStart + 400s);
    // Once finished, extend replaces it with a fresh countdown of just the added 60s from the
    // given date, so the meter reads full again.
    EXPECT_EQ(overdue, Countdown(60s, kStart + 400s));
    EXPECT_DOUBLE_EQ(overdue.fractionRemaining(kStart + 400s), 1);

    Countdown pausedAtZero(300s, Countdown::Paused{0s});
    pausedAtZero.extend(60s, kStart);
    // A pause held at zero counts as finished, so it is replaced the same way.
    EXPECT_EQ(pausedAtZero, Countdown(60s, kStart));
}

TEST(CountdownTest, ZeroLengthHasNoFractionAndNonFiniteLengthsAreClamped)
{
    // A zero duration yields fraction 0 instead of dividing by zero.
    EXPECT_EQ(Countdown(0s, kStart).fractionRemaining(kStart), 0);

    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    const Countdown notANumber(Seconds(nan), kStart);
    // A NaN length is clamped to zero, which is at once finished.
    EXPECT_EQ(notANumber.duration, 0s);
    EXPECT_TRUE(notANumber.isFinished(kStart));

    // Huge lengths must not overflow the end date into the past.
    const Countdown huge(Seconds(infinity), kStart);
    // An infinite length must still leave a large positive remaining time; the check only asks for
    // more than 1e8 seconds.
    EXPECT_GT(huge.remaining(kStart), Seconds(1e8));
    Countdown extended(60s, kStart);
    extended.extend(Seconds(1e300), kStart);
    EXPECT_GT(extended.remaining(kStart), Seconds(1e8));
}

} // namespace
} // namespace brimlet
