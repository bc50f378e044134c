#include "core/awake/KeepAwakeText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace brimlet {
namespace {

// Texts are only ever asked for holds of at most 12 hours; the bound keeps absurd input from
// overflowing the integer conversion.
constexpr double kLargestSeconds = 1e9;

double saneSeconds(double seconds)
{
    if (!(seconds >= 0)) {
        return 0;
    }
    return std::min(seconds, kLargestSeconds);
}

} // namespace

std::string KeepAwakeText::remaining(std::optional<Seconds> seconds, bool isIndefinite)
{
    if (isIndefinite) {
        return "\u221E";
    }
    const auto total =
        static_cast<long long>(std::ceil(saneSeconds(seconds ? seconds->count() : 0)));
    char text[48];
    std::snprintf(
        text, sizeof text, "%lld:%02lld:%02lld", total / 3600, total % 3600 / 60, total % 60);
    return text;
}

std::string KeepAwakeText::shortRemaining(Seconds seconds)
{
    const auto minutes = std::max(1LL, static_cast<long long>(saneSeconds(seconds.count()) / 60));
    char text[48];
    if (minutes >= 60) {
        std::snprintf(text, sizeof text, "%lld:%02lld", minutes / 60, minutes % 60);
    } else {
        std::snprintf(text, sizeof text, "%lldM", minutes);
    }
    return text;
}

} // namespace brimlet
