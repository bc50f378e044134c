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
    if (m_calendar.isSameDay(tokens.at, m_day)) {
        m_counts.set(tokens.key, tokens.totals);
    }
}

void CodexUsageTally::roll(Date now)
{
    const Date start = m_calendar.startOfDay(now);
    if (start == m_day) {
        return;
    }
    m_day = start;
    m_counts.clear();
}

} // namespace brimlet
