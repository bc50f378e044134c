#pragma once

#include "core/rack/MeterMath.h"

#include <cstdint>
#include <optional>

namespace brimlet {

/// Bytes used and capacity of a volume.
struct DiskUsage {
    std::uint64_t used = 0;
    std::uint64_t total = 0;

    friend bool operator==(const DiskUsage &, const DiskUsage &) = default;
};

/// The machine's processor, memory, battery and disk, each read on demand; every probe answers
/// none when it cannot read.
class SystemProbes
{
public:
    SystemProbes() = default;
    SystemProbes(const SystemProbes &) = delete;
    SystemProbes &operator=(const SystemProbes &) = delete;
    virtual ~SystemProbes() = default;

    virtual std::optional<CPUTicks> cpuTicks() = 0;
    virtual std::optional<std::uint64_t> memoryUsed() = 0;
    /// Physical memory in bytes; 0 when unknown.
    virtual std::uint64_t memoryTotal() = 0;
    /// None on a machine without an internal battery.
    virtual std::optional<BatteryReading> batteryReading() = 0;
    virtual std::optional<DiskUsage> diskUsage() = 0;
};

} // namespace brimlet
