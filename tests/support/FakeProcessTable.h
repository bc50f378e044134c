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
/// As the real table does, it gives a process's start in whole ticks since the system booted,
/// the same at every read, and works its wall-clock start out of those again at every read: up
/// to a tick early, then late by the moment between two clock reads, never twice the same.
class FakeProcessTable final : public ProcessTable
{
public:
    /// Linux counts process starts in hundredths of a second.
    static constexpr std::chrono::milliseconds kTick{10};
    /// When this table's system booted: at no whole millisecond, as a real boot, so that its
    /// ticks begin anywhere within one.
    static constexpr Date kBootedAt{std::chrono::nanoseconds(4'321'987)};
    /// The most by which the wall-clock start lies after the start of its tick.
    static constexpr std::chrono::nanoseconds kStartReadLateness{150};

    struct Process {
        std::optional<ProcessId> parent;
        std::optional<std::string> executable;
        std::optional<std::string> cwd;
        bool alive = true;
        /// When it started; start() gives it in ticks, and on the wall clock as its tick read.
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

    /// The start in ticks this table gives a process started at \p started, after kBootedAt.
    static std::uint64_t ticksOf(Date started);
    /// The wall-clock start this table gives a process started at \p started when it reads it
    /// for the \p read th time.
    static Date startAsRead(Date started, std::uint64_t read);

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
