#include "support/FakeClock.h"

namespace brimlet {

FakeClock::FakeClock() : FakeClock(Date(std::chrono::seconds(1768467600))) {}

FakeClock::FakeClock(Date start) : m_now(start), m_monotonic(std::chrono::hours(1000)) {}

void FakeClock::advance(Seconds by)
{
    m_now += toDateDuration(by);
    m_monotonic += std::chrono::round<MonotonicTime::duration>(by);
}

} // namespace brimlet
