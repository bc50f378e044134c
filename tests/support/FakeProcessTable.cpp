#include "support/FakeProcessTable.h"

namespace brimlet {

void FakeProcessTable::setAlive(ProcessId pid, bool alive)
{
    if (const auto it = m_processes.find(pid); it != m_processes.end()) {
        it->second.alive = alive;
    }
}

bool FakeProcessTable::isAlive(ProcessId pid) const
{
    const auto it = m_processes.find(pid);
    return pid > 0 && it != m_processes.end() && it->second.alive;
}

std::optional<ProcessId> FakeProcessTable::parentOf(ProcessId pid) const
{
    const auto it = m_processes.find(pid);
    return it == m_processes.end() ? std::nullopt : it->second.parent;
}

std::optional<std::string> FakeProcessTable::executablePath(ProcessId pid) const
{
    const auto it = m_processes.find(pid);
    return it == m_processes.end() ? std::nullopt : it->second.executable;
}

std::optional<std::string> FakeProcessTable::workingFolder(ProcessId pid) const
{
    const auto it = m_processes.find(pid);
    return it == m_processes.end() ? std::nullopt : it->second.cwd;
}

std::optional<Date> FakeProcessTable::startTime(ProcessId pid) const
{
    const auto it = m_processes.find(pid);
    if (it == m_processes.end() || !it->second.started) {
        return std::nullopt;
    }
    // The time between reading the clock since boot and the wall clock, never twice the same.
    const auto late = std::chrono::nanoseconds(++m_startReads * 37 % (kStartReadError.count() + 1));
    return *it->second.started + std::chrono::duration_cast<Date::duration>(late);
}

std::optional<std::uint64_t> FakeProcessTable::startTicks(ProcessId pid) const
{
    const auto it = m_processes.find(pid);
    if (it == m_processes.end() || !it->second.started) {
        return std::nullopt;
    }
    return ticksOf(*it->second.started);
}

std::uint64_t FakeProcessTable::ticksOf(Date started)
{
    const auto hundredths = std::chrono::floor<std::chrono::duration<std::int64_t, std::centi>>(
        started.time_since_epoch());
    return static_cast<std::uint64_t>(hundredths.count());
}

std::optional<std::vector<std::string>> FakeProcessTable::commandLine(ProcessId pid) const
{
    const auto it = m_processes.find(pid);
    return it == m_processes.end() ? std::nullopt : it->second.arguments;
}

std::vector<ProcessId> FakeProcessTable::processIds() const
{
    std::vector<ProcessId> ids;
    for (const auto &[pid, process] : m_processes) {
        ids.push_back(pid);
    }
    return ids;
}

} // namespace brimlet
