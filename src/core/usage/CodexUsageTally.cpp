#include "core/usage/CodexUsageTally.h"

namespace brimlet {

CodexUsageTally::CodexUsageTally(Date day, DayCalendar calendar)
    : m_day(calendar.startOfDay(day)), m_calendar(calendar)
{
}

void CodexUsageTally::add(const CodexUsageLine &line)
{
    if (const auto *tokens = std::get_if<CodexTokens>(&line.reading)) {
        add(*tokens);
    }
}

void CodexUsageTally::add(const CodexTokens &tokens)
{
    if (!m_calendar.isSameDay(tokens.at, m_day)) {
        return;
    }
    auto [entry, isNew] = m_responses.try_emplace(tokens.key, ClaudeTokenTotals::zero());
    if (!isNew) {
        m_sums.subtract(entry->second);
    }
    m_sums.add(tokens.totals);
    entry->second = tokens.totals;
}

void CodexUsageTally::roll(Date now)
{
    const Date start = m_calendar.startOfDay(now);
    if (start == m_day) {
        return;
    }
    m_day = start;
    m_sums = TokenSums();
    m_responses.clear();
}

} // namespace brimlet
