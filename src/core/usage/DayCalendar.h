#pragma once

#include "core/Clock.h"

#include <optional>
#include <string_view>

namespace date {
class time_zone;
} // namespace date

namespace brimlet {

/// Decides which moments fall on the same local calendar day, in one time zone.
class DayCalendar
{
public:
    /// UTC.
    DayCalendar() = default;
    /// \p zone comes from the time-zone database and lives for the whole process; null means UTC.
    explicit DayCalendar(const date::time_zone *zone) : m_zone(zone) {}

    /// The machine's own time zone; UTC when it cannot be told.
    static DayCalendar local();
    /// The zone of that name ("Europe/Berlin"); nothing when the database does not know it.
    static std::optional<DayCalendar> named(std::string_view name);

    /// The first moment of the local day that holds \p moment (the moment the day begins when a
    /// clock change skips midnight).
    Date startOfDay(Date moment) const;
    bool isSameDay(Date first, Date second) const;

    friend bool operator==(const DayCalendar &, const DayCalendar &) = default;

private:
    const date::time_zone *m_zone = nullptr;
};

} // namespace brimlet
