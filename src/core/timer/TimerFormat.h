#pragma once

#include "core/Clock.h"

#include <string>

namespace brimlet {

/// Texts for timer lengths and the time left.
struct TimerFormat {
    /// "m:ss" below an hour, "h:mm:ss" from an hour on, rounded up to the next whole second so
    /// the last second reads 0:01. Negative or not-a-number reads as zero.
    static std::string remaining(Seconds seconds);
    /// The length in abbreviated units, zero units left out: "25 min", "1 hr, 30 min", "45 sec".
    static std::string lengthDescription(Seconds seconds);
};

} // namespace brimlet
