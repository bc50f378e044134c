#pragma once

#include <array>

namespace brimlet {

/// The lengths the timer picker offers, and how a scroll step moves through them.
struct TimerLengths {
    static constexpr std::array<int, 28> kMinutes{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 15, 20, 25, 30, 35,
        40, 45, 50, 55, 60, 75, 90, 105, 120, 135, 150, 165, 180};

    /// The entry \p steps away from \p minutes (positive is longer). From a value between two
    /// entries the first step lands on the neighbouring entry in that direction; zero steps gives
    /// the entry above. The result is always an entry.
    static int adjust(int minutes, long long steps);
};

} // namespace brimlet
