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
class ClaudeUsageTally : public DayTally
{
public:
    using DayTally::DayTally;

    /// Counts one transcript line; lines that are not usage lines of this day change nothing.
    void add(std::string_view line);
    void add(const ClaudeUsageRecord &record) { count(record.key, record.counts, record.at); }
};

} // namespace brimlet
