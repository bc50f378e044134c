#pragma once

#include "core/Clock.h"
#include "core/usage/ClaudeTokenTotals.h"
#include "core/usage/DayCalendar.h"
#include "core/usage/LatestPerKey.h"

#include <optional>
#include <string>
#include <string_view>

namespace brimlet {

/// The counts one Claude Code assistant transcript line reports for its message.
struct ClaudeUsageRecord {
    /// Message id and request id joined by "|", or the line's own uuid.
    std::string key;
    ClaudeTokenTotals counts;
    Date at;

    /// Nothing unless the line is an assistant line with a readable time stamp, a message with a
    /// "usage" object and a key. Lines without the quoted word usage are not even parsed.
    static std::optional<ClaudeUsageRecord> parse(std::string_view line);

    friend bool operator==(const ClaudeUsageRecord &, const ClaudeUsageRecord &) = default;
};

/// Today's Claude Code token totals, each message counted once with its latest counts.
class ClaudeUsageTally
{
public:
    ClaudeUsageTally(Date day, DayCalendar calendar);

    /// Counts one transcript line; lines that are not usage lines of this day change nothing.
    void add(std::string_view line);
    void add(const ClaudeUsageRecord &record);
    /// Starts over when \p now lies on another day than the one being counted.
    void roll(Date now);

    ClaudeTokenTotals totals() const { return m_counts.totals(); }
    /// Start of the local day being counted.
    Date day() const { return m_day; }

private:
    LatestCountsPerKey m_counts;
    Date m_day;
    DayCalendar m_calendar;
};

} // namespace brimlet
