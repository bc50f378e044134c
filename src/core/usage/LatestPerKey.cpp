/*
 * Keeps token sums in which each key adds only its latest counts. DayTally builds on this,
 * dropping counts from other days and clearing them when the day changes.
 */
#include "core/usage/LatestPerKey.h"

namespace brimlet {

void LatestCountsPerKey::set(const std::string &key, const ClaudeTokenTotals &counts)
{
    // A new key enters at zero, so the same subtract-then-add covers it. Example: sums of 100,
    // then a key set to 40 gives 140, then set to 60 gives 140 - 40 + 60 = 160.
    auto [entry, isNew] = m_counts.try_emplace(key, ClaudeTokenTotals::zero());
    if (!isNew && entry->second == counts) {
        return;
    }
    m_sums.subtract(entry->second);
    m_sums.add(counts);
    entry->second = counts;
}

void LatestCountsPerKey::clear()
{
    m_sums = TokenSums();
    m_counts.clear();
}

DayTally::DayTally(Date day, DayCalendar calendar)
    : m_day(calendar.startOfDay(day)), m_calendar(calendar)
{
}

void DayTally::roll(Date now)
{
    if (m_calendar.isSameDay(now, m_day)) {
        return;
    }
    m_day = m_calendar.startOfDay(now);
    m_counts.clear();
}

void DayTally::count(const std::string &key, const ClaudeTokenTotals &counts, Date at)
{
    if (m_calendar.isSameDay(at, m_day)) {
        m_counts.set(key, counts);
    }
}

} // namespace brimlet
