/*
 * Samples the probes only while at least one view is counted: the first viewAppeared reads at once
 * and starts a task that samples and then schedules itself again. The last viewDisappeared cancels
 * that task and clears the processor reading. Every stored value raises onChange only when it
 * differs from the one held.
 */
#include "core/rack/SystemSampler.h"

#include "core/rack/SystemProbes.h"

#include <algorithm>

namespace brimlet {

SystemSampler::SystemSampler(SystemProbes &probes, Scheduler &scheduler, Seconds interval)
    : m_probes(probes), m_scheduler(scheduler), m_interval(interval),
      m_memoryTotal(probes.memoryTotal())
{
}

template <typename T> void SystemSampler::store(T &field, const T &value)
{
    if (field == value) {
        return;
    }
    field = value;
    onChange.emit();
}

void SystemSampler::viewAppeared()
{
    ++m_viewers;
    // Only the step from zero viewers to one starts sampling; later viewers share the loop already
    // running.
    if (m_viewers != 1) {
        return;
    }
    sample();
    scheduleNext();
}

void SystemSampler::viewDisappeared()
{
    m_viewers = std::max(m_viewers - 1, 0);
    if (m_viewers != 0) {
        return;
    }
    m_loop.cancel();
    // Dropping the old ticks means a later session waits for a second sample before showing load,
    // instead of measuring across the idle gap.
    m_previousTicks.reset();
    store(m_cpu, std::optional<CPUUsage>());
}

void SystemSampler::scheduleNext()
{
    // The task handle cancels on destruction, so the loop never outlives the sampler.
    m_loop = m_scheduler.after(m_interval, [this] {
        sample();
        scheduleNext();
    });
}

void SystemSampler::sample()
{
    if (const auto ticks = m_probes.cpuTicks()) {
        // Load needs two tick readings, so the first sample after a start only records ticks; a
        // failed read keeps the previous ticks.
        if (m_previousTicks) {
            store(m_cpu, MeterMath::cpuUsage(*m_previousTicks, *ticks));
        }
        m_previousTicks = ticks;
    }
    if (const auto used = m_probes.memoryUsed()) {
        store(m_memoryUsed, *used);
    }
    store(m_battery, m_probes.batteryReading());
    // Disk is read only when no battery reading is present.
    if (m_battery) {
        return;
    }
    if (const auto disk = m_probes.diskUsage()) {
        store(m_diskUsed, disk->used);
        store(m_diskTotal, disk->total);
    }
}

} // namespace brimlet
