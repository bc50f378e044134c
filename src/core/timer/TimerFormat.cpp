/*
 * Formats seconds two ways, as clock-style time left or as a description in units. Both go through
 * wholeSeconds, which turns any input into a bounded, non-negative whole count.
 */
#include "core/timer/TimerFormat.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace brimlet {
namespace {

// Far beyond any timer; keeps the integer conversion defined for absurd input.
constexpr double kLargestSeconds = 1e12;

std::int64_t wholeSeconds(Seconds seconds, double (*round)(double))
{
    double value = seconds.count();
    // Negative and not-a-number values both fail this test and become 0. The cap keeps the cast to
    // int64 defined.
    if (!(value >= 0)) {
        value = 0;
    }
    return static_cast<std::int64_t>(round(std::min(value, kLargestSeconds)));
}

} // namespace

std::string TimerFormat::remaining(Seconds seconds)
{
    // Rounded up, so 59.2 s reads 1:00 and 0.3 s reads 0:01.
    const std::int64_t total = wholeSeconds(seconds, std::ceil);
    const long long hours = total / 3600;
    const long long minutes = total % 3600 / 60;
    const long long secs = total % 60;
    char text[48];
    if (total < 3600) {
        std::snprintf(text, sizeof text, "%lld:%02lld", minutes, secs);
    } else {
        // Example: 3725 s reads 1:02:05.
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", hours, minutes, secs);
    }
    return text;
}

std::string TimerFormat::lengthDescription(Seconds seconds)
{
    // Rounded to the nearest second: 5400 s gives "1 hr, 30 min" and 3601 s gives "1 hr, 1 sec".
    const std::int64_t total = wholeSeconds(seconds, std::round);
    const std::int64_t parts[] = {total / 3600, total % 3600 / 60, total % 60};
    const char *units[] = {"hr", "min", "sec"};
    std::string text;
    for (int index = 0; index < 3; ++index) {
        if (parts[index] == 0) {
            continue;
        }
        if (!text.empty()) {
            text += ", ";
        }
        text += std::to_string(parts[index]) + " " + units[index];
    }
    return text.empty() ? "0 sec" : text;
}

} // namespace brimlet
