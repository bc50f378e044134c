#include "platform/agents/ProcProcessTable.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace brimlet {
namespace {

std::optional<ProcessId> parseProcessId(std::string_view text)
{
    ProcessId value = 0;
    const auto *end = text.data() + text.size();
    const auto [next, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || next != end) {
        return std::nullopt;
    }
    return value;
}

std::optional<std::string> readSmallFile(const std::filesystem::path &file)
{
    const int descriptor = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        return std::nullopt;
    }
    std::string contents;
    char buffer[4096];
    for (;;) {
        const auto count = ::read(descriptor, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            ::close(descriptor);
            return count == 0 ? std::optional<std::string>(std::move(contents)) : std::nullopt;
        }
        contents.append(buffer, static_cast<std::size_t>(count));
    }
}

// The fields of a stat text after the command name, which may itself hold ")" and spaces: the
// first is the state, the second the parent.
std::vector<std::string_view> fieldsAfterName(std::string_view stat)
{
    std::vector<std::string_view> fields;
    const auto close = stat.rfind(')');
    if (close == std::string_view::npos) {
        return fields;
    }
    std::string_view rest = stat.substr(close + 1);
    while (!rest.empty()) {
        const auto start = rest.find_first_not_of(" \n");
        if (start == std::string_view::npos) {
            break;
        }
        rest.remove_prefix(start);
        const auto end = std::min(rest.find_first_of(" \n"), rest.size());
        fields.push_back(rest.substr(0, end));
        rest.remove_prefix(end);
    }
    return fields;
}

// The whole nanoseconds in \p remainder ticks of \p ticksPerSecond, rounded down, for any rate:
// worked out bit by bit, since remainder * 10^9 overflows 64 bits above about 1.8e10 ticks a
// second. Each step keeps the running remainder below the rate without ever exceeding it.
std::uint64_t nanosecondsOfTicks(std::uint64_t remainder, std::uint64_t ticksPerSecond)
{
    constexpr std::uint64_t kNanosecondsPerSecond = 1'000'000'000;
    std::uint64_t quotient = 0;
    std::uint64_t rest = 0;
    const auto add = [&](std::uint64_t value) {
        if (rest >= ticksPerSecond - value) {
            rest -= ticksPerSecond - value;
            ++quotient;
        } else {
            rest += value;
        }
    };
    for (int bit = 29; bit >= 0; --bit) {
        quotient *= 2;
        add(rest);
        if ((kNanosecondsPerSecond >> bit) & 1) {
            add(remainder);
        }
    }
    return quotient;
}

// The wall-clock time of a start \p ticks clock ticks after boot, by the clocks as they read
// now. The kernel counts a process's start from boot, suspended time included; the wall-clock
// time is that much before now, read on both clocks at once.
std::optional<Date> wallClockOfStartNow(std::uint64_t ticks)
{
    const long ticksPerSecond = ::sysconf(_SC_CLK_TCK);
    timespec sinceBoot{};
    timespec wall{};
    if (ticksPerSecond <= 0 || ::clock_gettime(CLOCK_BOOTTIME, &sinceBoot) != 0
        || ::clock_gettime(CLOCK_REALTIME, &wall) != 0) {
        return std::nullopt;
    }
    using std::chrono::nanoseconds;
    using std::chrono::seconds;
    const Date wallNow(std::chrono::duration_cast<Date::duration>(
        seconds(wall.tv_sec) + nanoseconds(wall.tv_nsec)));
    return ProcProcessTable::wallClockOfStart(ticks, static_cast<std::uint64_t>(ticksPerSecond),
        seconds(sinceBoot.tv_sec) + nanoseconds(sinceBoot.tv_nsec), wallNow);
}

} // namespace

ProcProcessTable::ProcProcessTable(std::filesystem::path procRoot) : m_root(std::move(procRoot)) {}

bool ProcProcessTable::isAlive(ProcessId pid) const
{
    // kill(0, 0) and kill(-1, 0) address process groups and succeed on any system.
    return pid > 0 && ::kill(pid, 0) == 0;
}

std::optional<ProcessId> ProcProcessTable::parentFromStat(std::string_view stat)
{
    const auto close = stat.rfind(')');
    if (close == std::string_view::npos) {
        return std::nullopt;
    }
    // After the name come " <state> <ppid> ".
    std::string_view rest = stat.substr(close + 1);
    const auto skipSpaces = [&rest] {
        while (!rest.empty() && rest.front() == ' ') {
            rest.remove_prefix(1);
        }
    };
    skipSpaces();
    const auto stateEnd = rest.find(' ');
    if (rest.empty() || stateEnd == std::string_view::npos) {
        return std::nullopt;
    }
    rest.remove_prefix(stateEnd);
    skipSpaces();
    return parseProcessId(rest.substr(0, rest.find(' ')));
}

std::optional<ProcessId> ProcProcessTable::parentOf(ProcessId pid) const
{
    if (pid < 1) {
        return std::nullopt;
    }
    const auto stat = readSmallFile(m_root / std::to_string(pid) / "stat");
    return stat ? parentFromStat(*stat) : std::nullopt;
}

std::optional<std::uint64_t> ProcProcessTable::startTicksFromStat(std::string_view stat)
{
    // The start time is field 22 of the whole text, the 20th after the name.
    const auto fields = fieldsAfterName(stat);
    if (fields.size() < 20) {
        return std::nullopt;
    }
    std::uint64_t ticks = 0;
    const auto text = fields[19];
    const auto [next, error] = std::from_chars(text.data(), text.data() + text.size(), ticks);
    if (error != std::errc() || next != text.data() + text.size()) {
        return std::nullopt;
    }
    return ticks;
}

std::optional<Date> ProcProcessTable::wallClockOfStart(std::uint64_t ticks,
    std::uint64_t ticksPerSecond, std::chrono::nanoseconds sinceBoot, Date wallNow)
{
    using std::chrono::nanoseconds;
    using std::chrono::seconds;
    if (ticksPerSecond == 0 || sinceBoot < nanoseconds::zero()) {
        return std::nullopt;
    }
    // Whole seconds first, so that no count of ticks overflows the nanoseconds; then exactly,
    // since a start later in the current second is no more a start the kernel gave.
    const std::uint64_t wholeSeconds = ticks / ticksPerSecond;
    if (wholeSeconds
        > static_cast<std::uint64_t>(std::chrono::duration_cast<seconds>(sinceBoot).count())) {
        return std::nullopt;
    }
    const auto started = seconds(static_cast<std::int64_t>(wholeSeconds))
        + nanoseconds(
            static_cast<std::int64_t>(nanosecondsOfTicks(ticks % ticksPerSecond, ticksPerSecond)));
    if (started > sinceBoot) {
        return std::nullopt;
    }
    return wallNow - std::chrono::duration_cast<Date::duration>(sinceBoot - started);
}

std::optional<ProcessStart> ProcProcessTable::start(ProcessId pid) const
{
    if (pid < 1) {
        return std::nullopt;
    }
    // Both forms come from one read: a process that ends meanwhile has neither.
    const auto stat = readSmallFile(m_root / std::to_string(pid) / "stat");
    const auto ticks = stat ? startTicksFromStat(*stat) : std::nullopt;
    if (!ticks) {
        return std::nullopt;
    }
    return ProcessStart{*ticks, wallClockOfStartNow(*ticks)};
}

std::vector<std::string> ProcProcessTable::argumentsFromCommandLine(std::string_view text)
{
    std::vector<std::string> arguments;
    while (!text.empty()) {
        const auto end = std::min(text.find('\0'), text.size());
        arguments.emplace_back(text.substr(0, end));
        text.remove_prefix(std::min(end + 1, text.size()));
    }
    return arguments;
}

std::optional<std::vector<std::string>> ProcProcessTable::commandLine(ProcessId pid) const
{
    if (pid < 1) {
        return std::nullopt;
    }
    const auto text = readSmallFile(m_root / std::to_string(pid) / "cmdline");
    if (!text) {
        return std::nullopt;
    }
    return argumentsFromCommandLine(*text);
}

std::optional<std::string> ProcProcessTable::readLink(ProcessId pid, const char *name) const
{
    if (pid < 1) {
        return std::nullopt;
    }
    const auto link = m_root / std::to_string(pid) / name;
    std::string target(256, '\0');
    for (;;) {
        const auto length = ::readlink(link.c_str(), target.data(), target.size());
        if (length < 0) {
            return std::nullopt;
        }
        // readlink does not say when it cut the target short; a full buffer may have.
        if (static_cast<std::size_t>(length) < target.size()) {
            target.resize(static_cast<std::size_t>(length));
            return target;
        }
        if (target.size() >= 65536) {
            return std::nullopt;
        }
        target.resize(target.size() * 2);
    }
}

std::optional<std::string> ProcProcessTable::executablePath(ProcessId pid) const
{
    return readLink(pid, "exe");
}

std::optional<std::string> ProcProcessTable::workingFolder(ProcessId pid) const
{
    return readLink(pid, "cwd");
}

std::vector<ProcessId> ProcProcessTable::processIds() const
{
    std::vector<ProcessId> ids;
    DIR *directory = ::opendir(m_root.c_str());
    if (!directory) {
        return ids;
    }
    while (const dirent *entry = ::readdir(directory)) {
        if (const auto pid = parseProcessId(entry->d_name); pid && *pid > 0) {
            ids.push_back(*pid);
        }
    }
    ::closedir(directory);
    return ids;
}

} // namespace brimlet
