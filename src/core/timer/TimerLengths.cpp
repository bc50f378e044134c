#include "core/timer/TimerLengths.h"

#include <algorithm>

namespace brimlet {

int TimerLengths::adjust(int minutes, long long steps)
{
    const auto found = std::find(kMinutes.begin(), kMinutes.end(), minutes);
    long long base = 0;
    if (found != kMinutes.end()) {
        base = found - kMinutes.begin();
    } else {
        // Index of the largest entry below, -1 when below every entry.
        const long long below =
            std::lower_bound(kMinutes.begin(), kMinutes.end(), minutes) - kMinutes.begin() - 1;
        base = steps > 0 ? below : below + 1;
    }
    const long long last = static_cast<long long>(kMinutes.size()) - 1;
    // Clamp the steps first so that a huge step count cannot overflow the sum.
    steps = std::clamp(steps, -last - 1, last + 1);
    return kMinutes[static_cast<std::size_t>(std::clamp(base + steps, 0LL, last))];
}

} // namespace brimlet
