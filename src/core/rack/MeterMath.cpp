/*
 * Turns raw system readings into the rack meters' figures and labels. It works out CPU shares from
 * two tick snapshots, used memory, gigabyte texts and the battery status line, which meter fills
 * the second slot, and when a reading counts as urgent.
 */
#include "core/rack/MeterMath.h"

#include <charconv>
#include <cmath>

namespace brimlet::MeterMath {
namespace {

// Hours are not wrapped into days: 125 gives "2:05" and 1500 gives "25:00".
std::string minutesText(int minutes)
{
    const int hours = minutes / 60;
    const int rest = minutes % 60;
    std::string text = std::to_string(hours) + ":";
    if (rest < 10) {
        text += "0";
    }
    return text + std::to_string(rest);
}

} // namespace

std::optional<CPUUsage> cpuUsage(const CPUTicks &previous, const CPUTicks &current)
{
    // A counter that went backwards gives no reading, since the unsigned subtraction would wrap to
    // a huge value.
    if (current.user < previous.user || current.system < previous.system
        || current.idle < previous.idle || current.nice < previous.nice) {
        return std::nullopt;
    }
    // Nice ticks count as user time.
    const auto user = double(current.user - previous.user) + double(current.nice - previous.nice);
    const auto system = double(current.system - previous.system);
    const auto total = user + system + double(current.idle - previous.idle);
    // Equal snapshots give a total of 0, which returns nothing instead of dividing by zero.
    if (!(total > 0)) {
        return std::nullopt;
    }
    return CPUUsage{user / total, system / total};
}

std::uint64_t memoryUsedBytes(std::uint64_t totalBytes, std::uint64_t availableBytes)
{
    return availableBytes < totalBytes ? totalBytes - availableBytes : 0;
}

std::string memoryGigabytes(std::uint64_t bytes)
{
    // Rounded to tenths of a GiB (2^30 bytes): 7.84 GiB gives 78 tenths and prints "7.8", while
    // exactly 8.0 prints "8".
    const double tenths = std::round(double(bytes) / double(1ULL << 30) * 10);
    if (std::fmod(tenths, 10) == 0) {
        return std::to_string(static_cast<long long>(tenths / 10));
    }
    // to_chars, not printf: the program runs under the user's locale, which may write "7,3".
    char buffer[32];
    const auto result = std::to_chars(
        buffer, buffer + sizeof buffer, tenths / 10, std::chars_format::fixed, /*precision=*/1);
    return std::string(buffer, result.ptr);
}

std::string diskGigabytes(std::uint64_t bytes)
{
    // Disk uses decimal gigabytes (10^9), unlike memory's 2^30.
    return std::to_string(static_cast<long long>(std::round(double(bytes) / 1e9)));
}

std::string batteryDetail(const BatteryReading &battery)
{
    if (battery.isCharging) {
        if (battery.minutesToFull) {
            return "CHARGING \u00B7 " + minutesText(*battery.minutesToFull) + " TO FULL";
        }
        return "CALCULATING\u2026";
    }
    if (battery.onAC) {
        return "ON POWER";
    }
    if (battery.minutesToEmpty) {
        return minutesText(*battery.minutesToEmpty) + " LEFT";
    }
    return "CALCULATING\u2026";
}

MeterKind secondReading(const std::optional<BatteryReading> &battery)
{
    return battery ? MeterKind::Battery : MeterKind::Disk;
}

bool isUrgent(const MeterReading &reading)
{
    if (!reading.fraction) {
        return false;
    }
    switch (reading.kind) {
    case MeterKind::Cpu:
    case MeterKind::Memory:
        return *reading.fraction > 0.9;
    case MeterKind::Battery:
        // A low battery is urgent only while it is not charging.
        return *reading.fraction < 0.1 && !reading.isCharging;
    case MeterKind::Disk:
        return false;
    }
    return false;
}

} // namespace brimlet::MeterMath
