#pragma once

#include "core/Clock.h"
#include "core/Scheduler.h"
#include "core/Signal.h"
#include "core/rack/MeterMath.h"

#include <cstdint>
#include <optional>

namespace brimlet {

class SystemProbes;

/// Processor load, memory, battery and disk use, sampled only while a meters view is on screen:
/// at once when the first one appears, then every interval until the last one leaves.
class SystemSampler final
{
public:
    static constexpr Seconds kInterval{2};

    /// \p probes and \p scheduler must outlive the sampler. Reads the physical memory once.
    SystemSampler(SystemProbes &probes, Scheduler &scheduler, Seconds interval = kInterval);

    const std::optional<CPUUsage> &cpu() const { return m_cpu; }
    std::uint64_t memoryUsed() const { return m_memoryUsed; }
    std::uint64_t memoryTotal() const { return m_memoryTotal; }
    const std::optional<BatteryReading> &battery() const { return m_battery; }
    std::uint64_t diskUsed() const { return m_diskUsed; }
    std::uint64_t diskTotal() const { return m_diskTotal; }
    bool isSampling() const { return m_viewers > 0; }

    void viewAppeared();
    void viewDisappeared();

    /// After any reading really changed.
    Signal<> onChange;

private:
    void sample();
    void scheduleNext();
    template <typename T> void store(T &field, const T &value);

    SystemProbes &m_probes;
    Scheduler &m_scheduler;
    Seconds m_interval;
    std::optional<CPUUsage> m_cpu;
    std::uint64_t m_memoryUsed = 0;
    std::uint64_t m_memoryTotal = 0;
    std::optional<BatteryReading> m_battery;
    std::uint64_t m_diskUsed = 0;
    std::uint64_t m_diskTotal = 0;
    int m_viewers = 0;
    Task m_loop;
    std::optional<CPUTicks> m_previousTicks;
};

} // namespace brimlet
