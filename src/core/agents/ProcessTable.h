#pragma once

#include "core/Clock.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace brimlet {

/// A process id as the kernel gives it.
using ProcessId = std::int32_t;

/// When a process started, both forms from one read of its record, so that they always agree.
struct ProcessStart {
    /// In clock ticks since the system booted, as the kernel fixed it: the same at every read of
    /// one process. With the pid it tells a process from a later one given the same pid.
    std::uint64_t ticks = 0;
    /// On the wall clock; nothing when it would lie after now. It is worked out of the ticks
    /// again at every read, from clocks read one after the other: up to a tick early, as the
    /// kernel keeps whole ticks, then late by the moment between the two clock reads, so two
    /// reads of one process differ a little. It is for comparing with other times, never for
    /// telling processes apart.
    std::optional<Date> time;
};

/// The facts about running processes that no agent file states. Every answer is a snapshot that
/// may be stale by the time it is used; a process that has gone or cannot be read gives nothing.
class ProcessTable
{
public:
    ProcessTable() = default;
    ProcessTable(const ProcessTable &) = delete;
    ProcessTable &operator=(const ProcessTable &) = delete;
    virtual ~ProcessTable() = default;

    /// True when the process exists and this user may signal it. Never true for ids below 1,
    /// which name process groups or every process rather than one process.
    virtual bool isAlive(ProcessId pid) const = 0;
    /// The parent's id; nothing when the process is gone.
    virtual std::optional<ProcessId> parentOf(ProcessId pid) const = 0;
    /// The executable's path exactly as the kernel reports it (a replaced binary keeps the
    /// kernel's " (deleted)" mark); nothing when it cannot be read.
    virtual std::optional<std::string> executablePath(ProcessId pid) const = 0;
    /// The process's current working folder; nothing when it cannot be read.
    virtual std::optional<std::string> workingFolder(ProcessId pid) const = 0;
    /// When the process started; nothing when that cannot be read.
    virtual std::optional<ProcessStart> start(ProcessId pid) const = 0;
    /// The arguments the process was started with, its program name first; nothing when they
    /// cannot be read.
    virtual std::optional<std::vector<std::string>> commandLine(ProcessId pid) const = 0;
    /// The ids of every running process, in the table's own order.
    virtual std::vector<ProcessId> processIds() const = 0;
};

} // namespace brimlet
