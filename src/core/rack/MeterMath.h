#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace brimlet {

/// Cumulative processor ticks since boot.
struct CPUTicks {
    std::uint64_t user = 0;
    std::uint64_t system = 0;
    std::uint64_t idle = 0;
    std::uint64_t nice = 0;

    friend bool operator==(const CPUTicks &, const CPUTicks &) = default;
};

/// Shares of processor time over one interval, each 0...1; nice time counts as user time.
struct CPUUsage {
    double user = 0;
    double system = 0;

    double total() const { return user + system; }

    friend bool operator==(const CPUUsage &, const CPUUsage &) = default;
};

/// The internal battery. `percent` is a fraction 0...1, not a percentage.
struct BatteryReading {
    double percent = 0;
    bool isCharging = false;
    bool onAC = false;
    std::optional<int> minutesToFull;
    std::optional<int> minutesToEmpty;

    friend bool operator==(const BatteryReading &, const BatteryReading &) = default;
};

enum class MeterKind { Cpu, Memory, Battery, Disk };

/// What one meter row shows; no fraction while there is no value yet.
struct MeterReading {
    MeterKind kind = MeterKind::Cpu;
    std::optional<double> fraction;
    bool isCharging = false;

    friend bool operator==(const MeterReading &, const MeterReading &) = default;
};

/// The formulas and texts behind the system meters.
namespace MeterMath {

/// None when any counter went backwards or no tick elapsed.
std::optional<CPUUsage> cpuUsage(const CPUTicks &previous, const CPUTicks &current);
/// Total minus available, never below zero.
std::uint64_t memoryUsedBytes(std::uint64_t totalBytes, std::uint64_t availableBytes);
/// Units of 2^30 bytes with at most one decimal: "16", "7.3".
std::string memoryGigabytes(std::uint64_t bytes);
/// Whole units of 10^9 bytes: "494".
std::string diskGigabytes(std::uint64_t bytes);
/// One upper-case line: time to full while charging, "ON POWER" on the mains, time left on
/// battery, "CALCULATING…" when the time is unknown.
std::string batteryDetail(const BatteryReading &battery);
/// The battery when there is one, else the disk.
MeterKind secondReading(const std::optional<BatteryReading> &battery);
/// Processor or memory above 0.9, a discharging battery below 0.1.
bool isUrgent(const MeterReading &reading);

} // namespace MeterMath

} // namespace brimlet
