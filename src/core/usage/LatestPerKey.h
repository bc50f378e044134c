#pragma once

#include "core/Clock.h"
#include "core/usage/ClaudeTokenTotals.h"
#include "core/usage/DayCalendar.h"

#include <string>
#include <unordered_map>
#include <utility>

namespace brimlet {

/// Token counts summed so that each key counts once, with the counts it was given last: an agent
/// writes a message's or a response's counts again as they grow. Exact, clamped when read.
class LatestCountsPerKey
{
public:
    void set(const std::string &key, const ClaudeTokenTotals &counts);
    void clear();
    ClaudeTokenTotals totals() const { return m_sums.clamped(); }

private:
    TokenSums m_sums;
    std::unordered_map<std::string, ClaudeTokenTotals> m_counts;
};

/// Token counts of one local day, each key counted once with its latest counts; what another
/// day reports is left out, and the counts start over when the day rolls.
class DayTally
{
public:
    DayTally(Date day, DayCalendar calendar);

    /// Starts over when \p now lies on another day than the one being counted.
    void roll(Date now);
    ClaudeTokenTotals totals() const { return m_counts.totals(); }
    /// Start of the local day being counted.
    Date day() const { return m_day; }

protected:
    /// Counts \p counts as \p key's latest when \p at lies on the day being counted.
    void count(const std::string &key, const ClaudeTokenTotals &counts, Date at);

private:
    LatestCountsPerKey m_counts;
    Date m_day;
    DayCalendar m_calendar;
};

/// The last of many records per key and local day: all a tally keeps of them, so a batch read
/// from a whole file grows with keys, not with the file. `Record` has a `key` and a time `at`.
template <typename Record> class LatestPerDay
{
public:
    explicit LatestPerDay(DayCalendar calendar) : m_calendar(calendar) {}

    void add(Record record)
    {
        std::string key = record.key;
        key += '\n';
        key += std::to_string(m_calendar.startOfDay(record.at).time_since_epoch().count());
        m_records.insert_or_assign(std::move(key), std::move(record));
    }
    /// Calls \p use with every record kept, in no particular order.
    template <typename Use> void forEach(Use &&use) const
    {
        for (const auto &[key, record] : m_records) {
            use(record);
        }
    }

private:
    DayCalendar m_calendar;
    std::unordered_map<std::string, Record> m_records;
};

} // namespace brimlet
