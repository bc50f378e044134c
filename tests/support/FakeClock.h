#pragma once

#include "core/Clock.h"

namespace brimlet {

/// A clock that moves only when told. Both of its clocks move together.
class FakeClock final : public Clock
{
public:
    /// Starts at 2026-01-15 09:00:00 UTC, a fixed and unremarkable moment.
    FakeClock();
    explicit FakeClock(Date start);

    Date now() const override { return m_now; }
    MonotonicTime monotonicNow() const override { return m_monotonic; }

    void advance(Seconds by);
    /// Sets the wall clock alone, as a clock change or a suspend would.
    void setNow(Date now) { m_now = now; }

private:
    Date m_now;
    MonotonicTime m_monotonic;
};

} // namespace brimlet
