#pragma once

#include "core/Clock.h"

#include <chrono>
#include <cstdint>
#include <optional>

namespace brimlet {

/// How far from 1970 a time read from outside may lie (about 1843 to 2096). A Date counts
/// nanoseconds in 64 bits, which ends in 2262; staying well inside also keeps the difference of
/// any two times we hold from overflowing.
constexpr std::int64_t kFarthestDateSeconds = 4'000'000'000;

/// The moment \p seconds plus \p fraction after 1970; nothing when \p seconds lies further than
/// kFarthestDateSeconds from 1970.
inline std::optional<Date> dateSinceEpoch(
    std::chrono::seconds seconds, std::chrono::nanoseconds fraction = {})
{
    if (seconds.count() > kFarthestDateSeconds || seconds.count() < -kFarthestDateSeconds) {
        return std::nullopt;
    }
    return Date(std::chrono::duration_cast<Date::duration>(seconds + fraction));
}

} // namespace brimlet
