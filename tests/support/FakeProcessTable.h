#pragma once

#include "core/agents/ProcessTable.h"

#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace brimlet {

/// A process table the test fills by hand. Processes are listed in id order.
///
/// As the real table does, it works a process's wall-clock start out again at every read, so
/// reads of one process differ by up to a few hundred nanoseconds; its start in ticks is the
/// same at every read.
class FakeProcessTable final : public ProcessTable
{
public:
    /// The largest amount by which startTime() lies after the start a test gave.
    static constexpr std::chrono::nanoseconds kStartReadError{150};

    struct Process {
        std::optional<ProcessId> parent;
        std::optional<std::string> executable;
        std::optional<std::string> cwd;
        bool alive = true;
        /// When it started; startTime() gives this a little late, startTicks() in ticks.
        std::optional<Date> started = std::nullopt;
        /// Its command line, program name first.
        std::optional<std::vector<std::string>> arguments = std::nullopt;
    };

    /// Adds or replaces a process.
    void add(ProcessId pid, Process process) { m_processes[pid] = std::move(process); }
    /// Adds a process known only by its parent.
    void addChild(ProcessId pid, ProcessId parent)
    {
        add(pid, {parent, std::nullopt, std::nullopt});
    }
    /// Adds a process known only by its executable and working folder.
    void addProgram(
        ProcessId pid, std::optional<std::string> executable, std::optional<std::string> cwd)
    {
        add(pid, {std::nullopt, std::move(executable), std::move(cwd)});
    }
    void remove(ProcessId pid) { m_processes.erase(pid); }
    void setAlive(ProcessId pid, bool alive);

    bool isAlive(ProcessId pid) const override;
    std::optional<ProcessId> parentOf(ProcessId pid) const override;
    std::optional<std::string> executablePath(ProcessId pid) const override;
    std::optional<std::string> workingFolder(ProcessId pid) const override;
    std::optional<Date> startTime(ProcessId pid) const override;
    std::optional<std::uint64_t> startTicks(ProcessId pid) const override;
    std::optional<std::vector<std::string>> commandLine(ProcessId pid) const override;
    std::vector<ProcessId> processIds() const override;

    /// The start in ticks this table gives a process started at \p started: hundredths of a
    /// second, as Linux counts them, here since 1970.
    static std::uint64_t ticksOf(Date started);

private:
    std::map<ProcessId, Process> m_processes;
    mutable std::uint64_t m_startReads = 0;
};

} // namespace brimlet
