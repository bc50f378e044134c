#include "core/usage/DayCalendar.h"

#include <date/tz.h>

#include <exception>
#include <string>

namespace brimlet {
namespace {

using LocalDays = date::local_days;

LocalDays localDay(const date::time_zone *zone, Date moment)
{
    if (!zone) {
        return LocalDays(std::chrono::floor<date::days>(moment).time_since_epoch());
    }
    return std::chrono::floor<date::days>(zone->to_local(moment));
}

} // namespace

DayCalendar DayCalendar::local()
{
    // The database throws when the machine names no zone or an unknown one.
    try {
        return DayCalendar(date::current_zone());
    } catch (const std::exception &) {
        return DayCalendar();
    }
}

std::optional<DayCalendar> DayCalendar::named(std::string_view name)
{
    try {
        return DayCalendar(date::locate_zone(std::string(name)));
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

Date DayCalendar::startOfDay(Date moment) const
{
    const auto day = localDay(m_zone, moment);
    if (!m_zone) {
        return Date(std::chrono::duration_cast<Date::duration>(day.time_since_epoch()));
    }
    // A midnight skipped by a clock change maps to the moment the day really starts.
    return std::chrono::time_point_cast<Date::duration>(
        m_zone->to_sys(day, date::choose::earliest));
}

bool DayCalendar::isSameDay(Date first, Date second) const
{
    return localDay(m_zone, first) == localDay(m_zone, second);
}

} // namespace brimlet
