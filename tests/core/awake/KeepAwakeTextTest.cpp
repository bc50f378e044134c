/*
 * Checks the two countdown texts. The long one is always H:MM:SS and shows the infinity sign for
 * an indefinite hold whatever the seconds. The short one counts whole minutes below an hour and
 * switches to H:MM from there.
 */
#include "core/awake/KeepAwakeText.h"

#include <gtest/gtest.h>

#include <limits>

namespace brimlet {
namespace {

TEST(KeepAwakeTextTest, LongTextAlwaysShowsHours)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Partial seconds round up in the long text, so 3599.2 s gives 1:00:00. Missing, NaN or
    // negative seconds read as zero.
    const struct {
        std::optional<double> seconds;
        bool indefinite;
        const char *text;
    } rows[] = {
        {3599.2, false, "1:00:00"},
        {900, false, "0:15:00"},
        {43200, false, "12:00:00"},
        {std::nullopt, false, "0:00:00"},
        {61, false, "0:01:01"},
        {1800, true, "\u221E"},
        {std::nullopt, true, "\u221E"},
        {nan, false, "0:00:00"},
        {-4, false, "0:00:00"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.text);
        const auto seconds = row.seconds ? std::optional<Seconds>(*row.seconds) : std::nullopt;
        EXPECT_EQ(KeepAwakeText::remaining(seconds, row.indefinite), row.text);
    }
}

TEST(KeepAwakeTextTest, ShortTextCountsWholeMinutes)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    // The short text truncates to whole minutes, so 119 s gives 1M. It never shows less than 1M,
    // even for zero, NaN or negative input.
    const struct {
        double seconds;
        const char *text;
    } rows[] = {
        {59, "1M"},
        {119, "1M"},
        {120, "2M"},
        {1800, "30M"},
        {3600, "1:00"},
        {5400, "1:30"},
        {43200, "12:00"},
        {0, "1M"},
        {nan, "1M"},
        {-100, "1M"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.seconds);
        EXPECT_EQ(KeepAwakeText::shortRemaining(Seconds(row.seconds)), row.text);
    }
    // For infinity, only a non-empty text is required.
    EXPECT_FALSE(KeepAwakeText::shortRemaining(Seconds(infinity)).empty());
}

} // namespace
} // namespace brimlet
