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
    return it == m_processes.end() ? std::nullopt : it->second.started;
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
