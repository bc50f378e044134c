#pragma once

#include "core/agents/ProcessTable.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string_view>

namespace brimlet {

/// The process table as Linux shows it under /proc.
class ProcProcessTable final : public ProcessTable
{
public:
    /// \p procRoot is where the proc file system is mounted; tests may point it elsewhere.
    explicit ProcProcessTable(std::filesystem::path procRoot = "/proc");

    bool isAlive(ProcessId pid) const override;
    std::optional<ProcessId> parentOf(ProcessId pid) const override;
    std::optional<std::string> executablePath(ProcessId pid) const override;
    std::optional<std::string> workingFolder(ProcessId pid) const override;
    std::optional<ProcessStart> start(ProcessId pid) const override;
    std::optional<std::vector<std::string>> commandLine(ProcessId pid) const override;
    std::vector<ProcessId> processIds() const override;

    /// The parent id from the text of /proc/<pid>/stat. The command name in parentheses may
    /// itself hold ")" and spaces, so the fields are read after the last ")".
    static std::optional<ProcessId> parentFromStat(std::string_view stat);
    /// The start time from the text of /proc/<pid>/stat, in clock ticks since the system booted.
    static std::optional<std::uint64_t> startTicksFromStat(std::string_view stat);
    /// The wall-clock time of a start \p ticks clock ticks after boot, given how long ago the
    /// system booted (\p sinceBoot, suspended time included) and the wall-clock time \p wallNow
    /// read at the same moment. Nothing for a start after that moment, to the nanosecond.
    static std::optional<Date> wallClockOfStart(std::uint64_t ticks, std::uint64_t ticksPerSecond,
        std::chrono::nanoseconds sinceBoot, Date wallNow);
    /// The arguments in the text of /proc/<pid>/cmdline, each ended by a NUL byte.
    static std::vector<std::string> argumentsFromCommandLine(std::string_view text);

private:
    std::optional<std::string> readLink(ProcessId pid, const char *name) const;

    std::filesystem::path m_root;
};

} // namespace brimlet
