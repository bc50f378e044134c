#include "support/FakeProcessTable.h"

namespace brimlet {

void FakeProcessTable::add(ProcessId pid, Process process)
{
    if (process.readsBeforeItEnds) {
        m_readsLeft[pid] = *process.readsBeforeItEnds;
    } else {
        m_readsLeft.erase(pid);
    }
    m_processes[pid] = std::move(process);
}

void FakeProcessTable::remove(ProcessId pid)
{
    m_processes.erase(pid);
    m_readsLeft.erase(pid);
}

void FakeProcessTable::setAlive(ProcessId pid, bool alive)
{
    if (const auto it = m_processes.find(pid); it != m_processes.end()) {
        it->second.alive = alive;
    }
}

bool FakeProcessTable::hasEnded(ProcessId pid) const
{
    const auto left = m_readsLeft.find(pid);
    return left != m_readsLeft.end() && left->second <= 0;
}

const FakeProcessTable::Process *FakeProcessTable::read(ProcessId pid) const
{
    const auto it = m_processes.find(pid);
    if (it == m_processes.end() || hasEnded(pid)) {
        return nullptr;
    }
    if (const auto left = m_readsLeft.find(pid); left != m_readsLeft.end()) {
        --left->second;
    }
    return &it->second;
}

bool FakeProcessTable::isAlive(ProcessId pid) const
{
    const auto it = m_processes.find(pid);
    return pid > 0 && it != m_processes.end() && it->second.alive && !hasEnded(pid);
}

std::optional<ProcessId> FakeProcessTable::parentOf(ProcessId pid) const
{
    const Process *process = read(pid);
    return process ? process->parent : std::nullopt;
}

std::optional<std::string> FakeProcessTable::executablePath(ProcessId pid) const
{
    const Process *process = read(pid);
    return process ? process->executable : std::nullopt;
}

std::optional<std::string> FakeProcessTable::workingFolder(ProcessId pid) const
{
    const Process *process = read(pid);
    return process ? process->cwd : std::nullopt;
}

std::optional<ProcessStart> FakeProcessTable::start(ProcessId pid) const
{
    const Process *process = read(pid);
    // No process starts before its system boots.
    if (!process || !process->started || *process->started < kBootedAt) {
        return std::nullopt;
    }
    return ProcessStart{ticksOf(*process->started), startAsRead(*process->started, ++m_startReads)};
}

std::uint64_t FakeProcessTable::ticksOf(Date started)
{
    return static_cast<std::uint64_t>((started - kBootedAt) / kTick);
}

Date FakeProcessTable::startAsRead(Date started, std::uint64_t read)
{
    // The time between reading the clock since boot and the wall clock, never twice the same.
    const auto late = std::chrono::nanoseconds(read * 37 % (kStartReadLateness.count() + 1));
    return kBootedAt + static_cast<std::int64_t>(ticksOf(started)) * kTick
        + std::chrono::duration_cast<Date::duration>(late);
}

std::optional<std::vector<std::string>> FakeProcessTable::commandLine(ProcessId pid) const
{
    const Process *process = read(pid);
    return process ? process->arguments : std::nullopt;
}

std::vector<ProcessId> FakeProcessTable::processIds() const
{
    std::vector<ProcessId> ids;
    for (const auto &[pid, process] : m_processes) {
        if (!hasEnded(pid)) {
            ids.push_back(pid);
        }
    }
    return ids;
}

} // namespace brimlet
