/*
 * Checks parseUsageTimestamp against a table of strings. A full date and time with either Z or a
 * numeric offset yields a Date, and any fraction is kept. Everything else yields nullopt.
 */
#include "core/usage/UsageTimestamp.h"

#include <gtest/gtest.h>

namespace brimlet {
namespace {

using namespace std::chrono_literals;

TEST(UsageTimestampTest, ReadsOnlyInternetDateTimes)
{
    const struct {
        const char *text;
        std::optional<Date> expected;
    } rows[] = {
        {"2026-12-14T14:42:02.845Z", Date(1'797'259'322'845ms)},
        {"2026-12-14T14:42:02Z", Date(1'797'259'322s)},
        {"2026-12-14T15:42:02+01:00", Date(1'797'259'322s)},
        {"2026-12-14T09:12:02.5-05:30", Date(1'797'259'322'500ms)},
        {"2026-12-14T14:42:02", std::nullopt},
        {"2026-12-14 14:42:02Z", std::nullopt},
        {"2026-02-30T00:00:00Z", std::nullopt},
        {"2026-12-14T24:00:00Z", std::nullopt},
        {"2026-12-14T14:42:02.Z", std::nullopt},
        {"2026-12-14T14:42:02Zjunk", std::nullopt},
        {"", std::nullopt},
        // Past what a nanosecond clock holds, which ends in 2262.
        {"2611-07-05T11:34:33.709Z", std::nullopt},
        {"9999-12-31T23:59:59+23:59", std::nullopt},
        {"0000-01-01T00:00:00Z", std::nullopt},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.text);
        // Offset rows fold back to UTC. 15:42:02+01:00 expects the same value as 14:42:02Z, and
        // 09:12:02.5-05:30 expects that second plus 500 ms.
        EXPECT_EQ(parseUsageTimestamp(row.text), row.expected);
    }
}

} // namespace
} // namespace brimlet
