/*
 * Checks Easing::at, which turns elapsed time into progress from 0 to 1 over a duration, and pins
 * the timer's tint change to a 0.2 s ease-out.
 */
#include "core/shell/Easing.h"

#include "core/timer/TimerFace.h"

#include <gtest/gtest.h>

#include <limits>

namespace brimlet {
namespace {

TEST(EasingTest, EasesOutOverItsDuration)
{
    const Easing easeOut{Easing::Curve::EaseOut, Seconds(0.2)};
    const Easing linear{Easing::Curve::Linear, Seconds(0.2)};
    // Ease-out runs ahead of linear, for example 0.685 against 0.5 half way. Negative and NaN
    // times give 0, times past the end give 1, and a zero duration counts as complete at once.
    // Values are compared within 1e-3.
    const struct {
        const char *name;
        Easing easing;
        double elapsed;
        double expected;
    } rows[] = {
        {"ease-out, start", easeOut, 0, 0},
        {"ease-out, a quarter", easeOut, 0.05, 0.378},
        {"ease-out, half way: well past half", easeOut, 0.1, 0.685},
        {"ease-out, three quarters", easeOut, 0.15, 0.907},
        {"ease-out, done", easeOut, 0.2, 1},
        {"ease-out, long done", easeOut, 5, 1},
        {"linear, half way", linear, 0.1, 0.5},
        {"before the start", easeOut, -1, 0},
        {"not a time", easeOut, std::numeric_limits<double>::quiet_NaN(), 0},
        {"no duration", Easing{Easing::Curve::EaseOut, Seconds(0)}, 0, 1},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_NEAR(row.easing.at(Seconds(row.elapsed)), row.expected, 1e-3);
    }
}

TEST(EasingTest, TheTimersTintEasesOutInAFifthOfASecond)
{
    EXPECT_EQ(TimerFace::kTintChange, (Easing{Easing::Curve::EaseOut, Seconds(0.2)}));
}

} // namespace
} // namespace brimlet
