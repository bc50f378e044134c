/*
 * Parses a fixed-layout date-time and turns it into a Date. The text must be a four-digit year,
 * two-digit month and day, "T", two-digit hour, minute and second, an optional fraction, then "Z"
 * or a signed hours-and-minutes offset, with nothing after. digits() and expect() advance one
 * shared position and report failure, and any failure makes the whole parse return nothing. Field
 * ranges are checked only after the whole text has been consumed. The moment is then built in
 * whole seconds from the civil date, shifted by the offset, and combined with the fraction.
 */
#include "core/usage/UsageTimestamp.h"

#include "core/DateLimits.h"

#include <date/date.h>

#include <cstdint>

namespace brimlet {
namespace {

bool isDigit(char character)
{
    return character >= '0' && character <= '9';
}

/// Reads exactly \p count digits at \p position and moves past them.
std::optional<int> digits(std::string_view text, std::size_t &position, std::size_t count)
{
    // The position moves only when all count characters are digits; on failure it stays where it
    // was.
    if (text.size() < position + count) {
        return std::nullopt;
    }
    int value = 0;
    for (std::size_t index = 0; index < count; ++index) {
        const char character = text[position + index];
        if (!isDigit(character)) {
            return std::nullopt;
        }
        // For example, "2026" builds 2, 20, 202, then 2026; four digits at most is 9999, which
        // fits an int.
        value = value * 10 + (character - '0');
    }
    position += count;
    return value;
}

bool expect(std::string_view text, std::size_t &position, char wanted)
{
    if (position < text.size() && text[position] == wanted) {
        ++position;
        return true;
    }
    return false;
}

} // namespace

std::optional<Date> parseUsageTimestamp(std::string_view text)
{
    std::size_t position = 0;
    const auto year = digits(text, position, 4);
    if (!year || !expect(text, position, '-')) {
        return std::nullopt;
    }
    const auto month = digits(text, position, 2);
    if (!month || !expect(text, position, '-')) {
        return std::nullopt;
    }
    const auto day = digits(text, position, 2);
    if (!day || !expect(text, position, 'T')) {
        return std::nullopt;
    }
    const auto hour = digits(text, position, 2);
    if (!hour || !expect(text, position, ':')) {
        return std::nullopt;
    }
    const auto minute = digits(text, position, 2);
    if (!minute || !expect(text, position, ':')) {
        return std::nullopt;
    }
    const auto second = digits(text, position, 2);
    if (!second) {
        return std::nullopt;
    }
    std::int64_t nanoseconds = 0;
    if (expect(text, position, '.')) {
        std::size_t count = 0;
        // The first fractional digit is worth 100,000,000 ns, so ".845" gives 845,000,000. After
        // nine digits the scale reaches 0, so any further digits are consumed but add nothing.
        std::int64_t scale = 100'000'000;
        while (position < text.size() && isDigit(text[position])) {
            nanoseconds += (text[position] - '0') * scale;
            scale /= 10;
            ++position;
            ++count;
        }
        // A dot followed by no digits is rejected.
        if (count == 0) {
            return std::nullopt;
        }
    }
    int offsetMinutes = 0;
    // "Z" leaves the offset at zero.
    if (expect(text, position, 'Z')) {
    } else if (position < text.size() && (text[position] == '+' || text[position] == '-')) {
        const int sign = text[position] == '-' ? -1 : 1;
        ++position;
        const auto offsetHours = digits(text, position, 2);
        if (!offsetHours) {
            return std::nullopt;
        }
        // The colon in the offset is optional, so "+0100" and "+01:00" are read the same way.
        expect(text, position, ':');
        const auto offsetMinutesPart = digits(text, position, 2);
        if (!offsetMinutesPart || *offsetHours > 23 || *offsetMinutesPart > 59) {
            return std::nullopt;
        }
        // For example, "+01:00" gives 60 minutes, which is subtracted below, so 15:42:02+01:00
        // becomes 14:42:02 UTC; a "-" offset is added instead.
        offsetMinutes = sign * (*offsetHours * 60 + *offsetMinutesPart);
    } else {
        return std::nullopt;
    }
    // Any characters left after the zone make the text invalid.
    if (position != text.size()) {
        return std::nullopt;
    }
    const date::year_month_day civil{date::year(*year), date::month(static_cast<unsigned>(*month)),
        date::day(static_cast<unsigned>(*day))};
    // civil.ok() rejects impossible dates such as month 13 or 2026-02-29. A second of 60 is also
    // rejected.
    if (!civil.ok() || *hour > 23 || *minute > 59 || *second > 59) {
        return std::nullopt;
    }
    // Whole seconds first: every year the text can name fits them, not all fit nanoseconds.
    const std::chrono::seconds moment = date::sys_days(civil).time_since_epoch()
        + std::chrono::hours(*hour) + std::chrono::minutes(*minute) + std::chrono::seconds(*second)
        - std::chrono::minutes(offsetMinutes);
    // The fraction is passed separately from the whole seconds.
    return dateSinceEpoch(moment, std::chrono::nanoseconds(nanoseconds));
}

} // namespace brimlet
