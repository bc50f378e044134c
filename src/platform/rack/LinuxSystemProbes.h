#pragma once

#include "core/rack/SystemProbes.h"

#include <filesystem>

namespace brimlet {

/// Reads the machine from /proc/stat, /proc/meminfo, /sys/class/power_supply and statvfs.
class LinuxSystemProbes final : public SystemProbes
{
public:
    struct Paths {
        std::filesystem::path proc = "/proc";
        std::filesystem::path powerSupplies = "/sys/class/power_supply";
        /// The volume whose use the disk meter shows.
        std::filesystem::path volume = "/";
    };

    LinuxSystemProbes() = default;
    explicit LinuxSystemProbes(Paths paths) : m_paths(std::move(paths)) {}

    std::optional<CPUTicks> cpuTicks() override;
    std::optional<std::uint64_t> memoryUsed() override;
    std::uint64_t memoryTotal() override;
    std::optional<BatteryReading> batteryReading() override;
    std::optional<DiskUsage> diskUsage() override;

private:
    Paths m_paths;
};

} // namespace brimlet
