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
/// same at every read, and comes from the same read.
class FakeProcessTable final : public ProcessTable
{
public:
    /// The largest amount by which start() lies after the start a test gave.
    static constexpr std::chrono::nanoseconds kStartReadError{150};

    struct Process {
        std::optional<ProcessId> parent;
        std::optional<std::string> executable;
        std::optional<std::string> cwd;
        bool alive = true;
        /// When it started; start() gives this a little late, and in ticks.
        std::optional<Date> started = std::nullopt;
        /// Its command line, program name first.
        std::optional<std::vector<std::string>> arguments = std::nullopt;
        /// For a process that ends while it is read: how many reads of its facts (its parent,
        /// executable, folder, start or command line) it outlives.
        std::optional<int> readsBeforeItEnds = std::nullopt;
    };

    /// Adds or replaces a process.
    void add(ProcessId pid, Process process);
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
    void remove(ProcessId pid);
    void setAlive(ProcessId pid, bool alive);

    bool isAlive(ProcessId pid) const override;
    std::optional<ProcessId> parentOf(ProcessId pid) const override;
    std::optional<std::string> executablePath(ProcessId pid) const override;
    std::optional<std::string> workingFolder(ProcessId pid) const override;
    std::optional<ProcessStart> start(ProcessId pid) const override;
    std::optional<std::vector<std::string>> commandLine(ProcessId pid) const override;
    std::vector<ProcessId> processIds() const override;

    /// The start in ticks this table gives a process started at \p started: hundredths of a
    /// second, as Linux counts them, here since 1970.
    static std::uint64_t ticksOf(Date started);

private:
    /// The process, as one read of one of its facts finds it; nothing once it has ended.
    const Process *read(ProcessId pid) const;
    bool hasEnded(ProcessId pid) const;

    std::map<ProcessId, Process> m_processes;
    /// The reads each process that ends while it is read still outlives.
    mutable std::map<ProcessId, int> m_readsLeft;
    mutable std::uint64_t m_startReads = 0;
};

} // namespace brimlet
