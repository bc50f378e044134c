#pragma once

#include "core/Clock.h"

namespace brimlet {

/// The machine's own clocks.
class SystemClock final : public Clock
{
public:
    Date now() const override { return std::chrono::system_clock::now(); }
    MonotonicTime monotonicNow() const override { return std::chrono::steady_clock::now(); }
};

} // namespace brimlet
