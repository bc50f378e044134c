#pragma once

#include "core/Clock.h"

#include <optional>
#include <vector>

namespace brimlet {

/// Estimates a tempo from the last few taps. Taps are read on the monotonic clock, so a wall
/// clock change between taps cannot skew the estimate.
class TapTempo
{
public:
    /// A longer pause than this starts a new series.
    static constexpr Seconds resetGap{2.0};

    /// Records a tap; the tempo in beats per minute once two taps of a series are in.
    std::optional<int> tap(MonotonicTime at);

private:
    std::vector<MonotonicTime> m_taps;
};

} // namespace brimlet
