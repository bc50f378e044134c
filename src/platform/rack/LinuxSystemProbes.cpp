#include "platform/rack/LinuxSystemProbes.h"

#include <sys/statvfs.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace brimlet {
namespace {

// Attribute files in /proc and /sys are small; anything longer is not what we expect.
constexpr std::size_t kMaximumFileSize = 1 << 16;

std::optional<std::string> readSmallFile(const std::filesystem::path &path)
{
    std::ifstream stream(path, std::ios::binary);
    if (!stream) {
        return std::nullopt;
    }
    std::string text(kMaximumFileSize + 1, '\0');
    stream.read(text.data(), static_cast<std::streamsize>(text.size()));
    const auto count = static_cast<std::size_t>(stream.gcount());
    if (count > kMaximumFileSize) {
        return std::nullopt;
    }
    text.resize(count);
    return text;
}

std::string_view trimmed(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

template <typename Number> std::optional<Number> parseNumber(std::string_view text)
{
    text = trimmed(text);
    Number value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

std::optional<std::string> readAttribute(const std::filesystem::path &supply, const char *name)
{
    auto text = readSmallFile(supply / name);
    if (!text) {
        return std::nullopt;
    }
    return std::string(trimmed(*text));
}

std::optional<std::int64_t> readNumberAttribute(
    const std::filesystem::path &supply, const char *name)
{
    const auto text = readAttribute(supply, name);
    return text ? parseNumber<std::int64_t>(*text) : std::nullopt;
}

std::vector<std::filesystem::path> supplies(const std::filesystem::path &folder)
{
    std::vector<std::filesystem::path> found;
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        found.push_back(it->path());
    }
    // Directory order is arbitrary; BAT0 before BAT1 keeps the choice stable.
    std::sort(found.begin(), found.end());
    return found;
}

/// Minutes from an amount and a rate of the same unit per hour; none for a rate of zero.
std::optional<int> minutesAt(double amount, double ratePerHour)
{
    if (!(ratePerHour > 0) || !(amount >= 0)) {
        return std::nullopt;
    }
    const double minutes = std::round(amount / ratePerHour * 60);
    // A nearly idle battery would report days; such a time means nothing to anyone.
    if (!std::isfinite(minutes) || minutes > 60 * 24 * 7) {
        return std::nullopt;
    }
    return static_cast<int>(minutes);
}

} // namespace

std::optional<CPUTicks> LinuxSystemProbes::cpuTicks()
{
    const auto text = readSmallFile(m_paths.proc / "stat");
    if (!text) {
        return std::nullopt;
    }
    // The first line sums every processor: "cpu user nice system idle iowait irq softirq steal".
    std::istringstream lines(*text);
    std::string line;
    if (!std::getline(lines, line) || !line.starts_with("cpu ")) {
        return std::nullopt;
    }
    std::istringstream fields(line.substr(4));
    std::vector<std::uint64_t> values;
    std::string field;
    while (fields >> field && values.size() < 8) {
        const auto value = parseNumber<std::uint64_t>(field);
        if (!value) {
            return std::nullopt;
        }
        values.push_back(*value);
    }
    if (values.size() < 4) {
        return std::nullopt;
    }
    values.resize(8, 0);
    // Waiting for the disk is idle time; interrupts and time stolen by a hypervisor are the
    // system's.
    return CPUTicks{
        .user = values[0],
        .system = values[2] + values[5] + values[6] + values[7],
        .idle = values[3] + values[4],
        .nice = values[1],
    };
}

namespace {

std::map<std::string, std::uint64_t, std::less<>> meminfo(const std::filesystem::path &proc)
{
    std::map<std::string, std::uint64_t, std::less<>> values;
    const auto text = readSmallFile(proc / "meminfo");
    if (!text) {
        return values;
    }
    std::istringstream lines(*text);
    std::string line;
    while (std::getline(lines, line)) {
        // "MemAvailable:    8123456 kB"
        const auto colon = line.find(':');
        if (colon == std::string::npos) {
            continue;
        }
        std::string_view rest = trimmed(std::string_view(line).substr(colon + 1));
        if (!rest.ends_with(" kB")) {
            continue;
        }
        rest.remove_suffix(3);
        const auto kilobytes = parseNumber<std::uint64_t>(rest);
        if (kilobytes && *kilobytes <= (UINT64_MAX >> 10)) {
            values.emplace(line.substr(0, colon), *kilobytes << 10);
        }
    }
    return values;
}

} // namespace

std::optional<std::uint64_t> LinuxSystemProbes::memoryUsed()
{
    const auto values = meminfo(m_paths.proc);
    const auto total = values.find("MemTotal");
    const auto available = values.find("MemAvailable");
    if (total == values.end() || available == values.end()) {
        return std::nullopt;
    }
    return MeterMath::memoryUsedBytes(total->second, available->second);
}

std::uint64_t LinuxSystemProbes::memoryTotal()
{
    const auto values = meminfo(m_paths.proc);
    const auto total = values.find("MemTotal");
    return total == values.end() ? 0 : total->second;
}

std::optional<BatteryReading> LinuxSystemProbes::batteryReading()
{
    const auto all = supplies(m_paths.powerSupplies);
    std::optional<bool> mainsOnline;
    for (const auto &supply : all) {
        const auto type = readAttribute(supply, "type");
        if (type == "Mains" || type == "USB") {
            if (readNumberAttribute(supply, "online").value_or(0) == 1) {
                mainsOnline = true;
            } else if (!mainsOnline) {
                mainsOnline = false;
            }
        }
    }
    for (const auto &supply : all) {
        if (readAttribute(supply, "type") != "Battery") {
            continue;
        }
        // A wireless mouse or headset reports its battery here too, with the scope "Device".
        if (readAttribute(supply, "scope") == "Device") {
            continue;
        }
        if (readNumberAttribute(supply, "present").value_or(1) == 0) {
            continue;
        }
        // Energy in µWh with power in µW, or charge in µAh with current in µA; some batteries
        // give only a percentage.
        auto now = readNumberAttribute(supply, "energy_now");
        auto full = readNumberAttribute(supply, "energy_full");
        auto rate = readNumberAttribute(supply, "power_now");
        if (!now || !full) {
            now = readNumberAttribute(supply, "charge_now");
            full = readNumberAttribute(supply, "charge_full");
            rate = readNumberAttribute(supply, "current_now");
        }
        if (!now || !full) {
            now = readNumberAttribute(supply, "capacity");
            full = 100;
            rate.reset();
        }
        if (!now || *now < 0 || !full || *full < 1) {
            continue;
        }
        const std::string status = readAttribute(supply, "status").value_or("Unknown");
        BatteryReading reading;
        reading.percent = std::clamp(double(*now) / double(*full), 0.0, 1.0);
        reading.isCharging = status == "Charging";
        // Without an adapter in the list, a battery that is charging, full or held back from
        // charging is on the mains.
        reading.onAC = mainsOnline.value_or(
            status == "Charging" || status == "Full" || status == "Not charging");
        // Some drivers report the discharge rate as a negative number.
        const double perHour = rate ? std::abs(double(*rate)) : 0;
        if (reading.isCharging) {
            reading.minutesToFull =
                minutesAt(double(std::max<std::int64_t>(*full - *now, 0)), perHour);
        } else if (status == "Discharging") {
            reading.minutesToEmpty = minutesAt(double(*now), perHour);
        }
        return reading;
    }
    return std::nullopt;
}

std::optional<DiskUsage> LinuxSystemProbes::diskUsage()
{
    struct statvfs volume {
    };
    if (statvfs(m_paths.volume.c_str(), &volume) != 0) {
        return std::nullopt;
    }
    const std::uint64_t unit = volume.f_frsize ? volume.f_frsize : volume.f_bsize;
    const std::uint64_t total = std::uint64_t(volume.f_blocks) * unit;
    const std::uint64_t available = std::uint64_t(volume.f_bavail) * unit;
    return DiskUsage{available < total ? total - available : 0, total};
}

} // namespace brimlet
