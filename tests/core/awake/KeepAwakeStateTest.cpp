/*
 * Checks the keep-awake state: a manual hold that is either timed or indefinite, alongside the
 * settings for keeping the display on and for holding while the agent works. The tests pin how
 * start clamps and replaces holds, how remaining rounds, and when a timed hold stops counting.
 * They also pin which hold wins and how adjust snaps the time left to quarter hours. All times are
 * offsets from the one instant kNow.
 */
#include "core/awake/KeepAwakeState.h"

#include "support/FakeClock.h"

#include <gtest/gtest.h>

#include <limits>

namespace brimlet {
namespace {

using namespace std::chrono_literals;

const Date kNow = FakeClock().now();

TEST(KeepAwakeStateTest, StartClampsTimedHoldsAndReplacesEitherKind)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    // Each row gives the requested seconds and the length kept. Below one second, negative or NaN
    // give 1 s. Above 43200 s, infinity included, give 43200 s. 1800 s passes unchanged.
    const struct {
        double seconds;
        Seconds endsAfter;
    } rows[] = {
        {0.5, 1s}, {-10, 1s}, {1800, 1800s}, {100000, 43200s}, {nan, 1s}, {infinity, 43200s}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.seconds);
        KeepAwakeState state;
        // An indefinite hold is started first, so each row also shows that a timed start replaces
        // it.
        state.start(std::nullopt, kNow);
        state.start(Seconds(row.seconds), kNow);
        EXPECT_FALSE(state.isIndefinite);
        EXPECT_EQ(state.endsAt, kNow + toDateDuration(row.endsAfter));
    }

    // This is the reverse direction: an indefinite start replaces a timed hold and clears endsAt.
    // keepsDisplayOn survives both start and stop.
    KeepAwakeState state;
    state.keepsDisplayOn = true;
    state.start(3600s, kNow);
    state.start(std::nullopt, kNow);
    EXPECT_TRUE(state.isIndefinite);
    EXPECT_FALSE(state.endsAt);
    EXPECT_TRUE(state.keepsDisplayOn);
    state.stop();
    EXPECT_EQ(state, [] {
        KeepAwakeState expected;
        expected.keepsDisplayOn = true;
        return expected;
    }());
}

TEST(KeepAwakeStateTest, ReachedEndTimeNoLongerCounts)
{
    // The agent settings give hold() a fallback once the manual hold ends.
    KeepAwakeState state;
    state.whileClaudeWorks = true;
    state.claudeIsWorking = true;
    state.keepsDisplayOn = true;
    state.start(60s, kNow);
    // Each row gives the time before endsAt and what remaining reports. Partial seconds round up:
    // 0.4 s and 0.5 s give 1 s, and 1.5 s gives 2 s. At or past the end there is no time left.
    const struct {
        Seconds before;
        std::optional<Seconds> remaining;
    } rows[] = {
        {60s, 60s}, {0.4s, 1s}, {0.5s, 1s}, {1.5s, 2s}, {0s, std::nullopt}, {-5s, std::nullopt}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.before.count());
        const Date now = *state.endsAt - toDateDuration(row.before);
        EXPECT_EQ(state.remaining(now), row.remaining);
        EXPECT_EQ(state.isManualActive(now), row.remaining.has_value());
        // Past its end the manual hold gives way to the agent hold, which never keeps the display.
        const KeepAwakeHold expected = row.remaining
            ? KeepAwakeHold{true, KeepAwakeHold::Reason::Manual}
            : KeepAwakeHold{false, KeepAwakeHold::Reason::Claude};
        EXPECT_EQ(state.hold(now), expected);
    }
    state.start(100s, kNow);
    EXPECT_EQ(state.remaining(*state.endsAt - toDateDuration(90.5s)), Seconds(91));
}

TEST(KeepAwakeStateTest, HoldPrefersTheManualHoldThenTheAllowedAgentHold)
{
    // The agent hold needs both whileClaude and working, and it never keeps the display on. A
    // manual hold wins and carries the display setting as given.
    const struct {
        const char *name;
        bool manual, whileClaude, working, display;
        std::optional<KeepAwakeHold> hold;
    } rows[] = {
        {"idle", false, true, false, true, std::nullopt},
        {"agent", false, true, true, true, KeepAwakeHold{false, KeepAwakeHold::Reason::Claude}},
        {"agent not allowed", false, false, true, false, std::nullopt},
        {"manual", true, false, false, false, KeepAwakeHold{false, KeepAwakeHold::Reason::Manual}},
        {"manual with agent", true, true, true, true,
            KeepAwakeHold{true, KeepAwakeHold::Reason::Manual}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        KeepAwakeState state;
        state.whileClaudeWorks = row.whileClaude;
        state.claudeIsWorking = row.working;
        state.keepsDisplayOn = row.display;
        if (row.manual) {
            state.start(std::nullopt, kNow);
        }
        EXPECT_EQ(state.hold(kNow), row.hold);
    }
}

TEST(KeepAwakeStateTest, AdjustSnapsToQuarterHoursWithinBounds)
{
    // Every row fits this rule: round the time left to the nearest quarter hour, move by the
    // steps, then clamp to 900..43200 s. For example, 600 s rounds to 900 s and one step up gives
    // 1800 s. 449 s rounds to 0 and one step gives 900 s. 1200 s rounds to 900 s, and a step down
    // is clamped back to 900 s. Extreme step counts land on the bounds.
    const struct {
        Seconds left;
        long long steps;
        Seconds result;
    } rows[] = {
        {1200s, -1, 900s},
        {900s, -1, 900s},
        {600s, 1, 1800s},
        {449s, 1, 900s},
        {42900s, 1, 43200s},
        {3600s, 4, 7200s},
        {899s, -1, 900s},
        {43200s, 1, 43200s},
        {1000s, 0, 900s},
        {3600s, std::numeric_limits<long long>::max(), 43200s},
        {3600s, std::numeric_limits<long long>::min(), 900s},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(testing::Message() << row.left.count() << " by " << row.steps);
        KeepAwakeState state;
        state.start(row.left, kNow);
        state.adjust(row.steps, kNow);
        EXPECT_EQ(state.endsAt, kNow + toDateDuration(row.result));
    }
}

TEST(KeepAwakeStateTest, AdjustLeavesEverythingButARunningTimedHoldAlone)
{
    // These are three states that adjust must leave equal as a whole: indefinite, a 60 s hold that
    // ended 60 s before kNow, and no hold at all.
    KeepAwakeState indefinite;
    indefinite.start(std::nullopt, kNow);
    KeepAwakeState expired;
    expired.start(60s, kNow - 120s);
    KeepAwakeState none;
    for (KeepAwakeState *state : {&indefinite, &expired, &none}) {
        const KeepAwakeState before = *state;
        state->adjust(1, kNow);
        EXPECT_EQ(*state, before);
    }
}

} // namespace
} // namespace brimlet
