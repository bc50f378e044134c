/*
 * Checks how LiveActivityMetrics sizes closed-island wings from text measured in its 12-point
 * semibold monospaced font through the fake measure. Each wing is a text width, ceil(measure) + 1,
 * plus 16, and it is never narrower than a minimum where one is given.
 */
#include "core/shell/LiveActivityMetrics.h"

#include "support/FakeTextMeasure.h"

#include <gtest/gtest.h>

namespace brimlet {
namespace {

using namespace std::chrono_literals;

// The fake measure makes every character 7.2 points wide at 12 points.
class LiveActivityMetricsTest : public ::testing::Test
{
protected:
    FakeTextMeasure m_measure;
    LiveActivityMetrics m_metrics{m_measure};
};

TEST_F(LiveActivityMetricsTest, TextWidthRoundsUpAndAddsOne)
{
    EXPECT_DOUBLE_EQ(m_metrics.textWidth("00:00"), 37); // 36 -> 36 + 1
    EXPECT_DOUBLE_EQ(m_metrics.textWidth("000"), 23); // 21.6 -> 22 + 1
    EXPECT_DOUBLE_EQ(m_metrics.textWidth(""), 1);
}

TEST_F(LiveActivityMetricsTest, MeasuresTheSemiboldMonospacedFont)
{
    const FontSpec font = LiveActivityMetrics::font();
    EXPECT_EQ(font.pointSize, 12);
    EXPECT_EQ(font.weight, FontWeight::Semibold);
    EXPECT_TRUE(font.monospaced);
}

TEST_F(LiveActivityMetricsTest, TimerWingFollowsTheLengthNotTheTimeLeft)
{
    const struct {
        const char *name;
        Seconds duration;
        double wing;
    } rows[] = {
        {"25 minutes", 25min, 37 + 16}, {"59:59", 59min + 59s, 37 + 16},
        {"an hour", 60min, 52 + 16}, {"5 seconds", 5s, 30 + 16}, // "0:00"
        {"10 hours", 10h, 59 + 16}, // "10:00:00"
    };
    // The timer wing measures the text the full duration would show. Sixty minutes is seven
    // characters: 7 x 7.2 = 50.4, rounded up to 51, plus 1 is 52. Five seconds is four characters:
    // 28.8 -> 29 + 1 = 30.
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_DOUBLE_EQ(m_metrics.wingWidth(row.duration), row.wing);
    }
}

TEST_F(LiveActivityMetricsTest, ActivityWingsUseTheirSamplesAndMinimums)
{
    EXPECT_DOUBLE_EQ(m_metrics.metronomeWing(), 23 + 16);
    EXPECT_DOUBLE_EQ(m_metrics.keepAwakeWing(), 37 + 16);
    EXPECT_DOUBLE_EQ(m_metrics.claudeFinishedWing(), 30 + 16); // "DONE" is wider than the mascot
    EXPECT_DOUBLE_EQ(m_metrics.claudeWorkingWing(), 26 + 16); // the mascot is wider than the star
    // One character is 7.2, rounded up and plus one is 9, which is below the minimum of 25, so the
    // minimum is used.
    EXPECT_DOUBLE_EQ(m_metrics.wing("x", 25), 25 + 16);
}

} // namespace
} // namespace brimlet
