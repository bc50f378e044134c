#include "support/FakeHostWindows.h"

namespace brimlet {

std::optional<WindowId> FakeHostWindows::windowOf(ProcessId pid) const
{
    ++m_lookups;
    const auto it = m_windows.find(pid);
    return it == m_windows.end() ? std::nullopt : std::optional<WindowId>(it->second);
}

} // namespace brimlet
