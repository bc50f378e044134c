#pragma once

#include "core/rack/SystemProbes.h"

#include <cstdint>
#include <optional>

namespace brimlet {

/// A machine whose readings the test sets; until it does, nothing can be read.
class FakeSystemProbes final : public SystemProbes
{
public:
    FakeSystemProbes() = default;
    /// A machine whose processor counters grow by \p step at every read, with \p used of
    /// \p total bytes of memory in use, \p disk as it is and no battery.
    FakeSystemProbes(CPUTicks step, std::uint64_t used, std::uint64_t total, DiskUsage disk)
        : tickStep(step), used(used), total(total), disk(disk)
    {
    }

    std::optional<CPUTicks> cpuTicks() override
    {
        ++cpuReads;
        if (!tickStep) {
            return std::nullopt;
        }
        ticks.user += tickStep->user;
        ticks.system += tickStep->system;
        ticks.idle += tickStep->idle;
        ticks.nice += tickStep->nice;
        return ticks;
    }
    std::optional<std::uint64_t> memoryUsed() override { return used; }
    std::uint64_t memoryTotal() override { return total; }
    std::optional<BatteryReading> batteryReading() override { return battery; }
    std::optional<DiskUsage> diskUsage() override
    {
        ++diskReads;
        return disk;
    }

    /// What each read adds to the processor's counters; none, and the processor cannot be read.
    std::optional<CPUTicks> tickStep;
    CPUTicks ticks;
    std::optional<std::uint64_t> used;
    std::uint64_t total = 0;
    std::optional<BatteryReading> battery;
    std::optional<DiskUsage> disk;
    int cpuReads = 0;
    int diskReads = 0;
};

} // namespace brimlet
