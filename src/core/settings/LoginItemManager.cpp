/*
 * Mirrors the service's login state for the switch, and after each change it asks for, refreshes
 * that state and the last failure text.
 */
#include "core/settings/LoginItemManager.h"

#include "core/settings/LoginItemService.h"

namespace brimlet {

LoginItemManager::LoginItemManager(LoginItemService &service)
    : m_service(service), m_isEnabled(service.isEnabled())
{
}

void LoginItemManager::setEnabled(bool enabled)
{
    std::optional<std::string> error;
    try {
        m_service.setEnabled(enabled);
    } catch (const LoginItemError &failure) {
        error = std::string(failure.what());
    }
    const bool readBack = m_service.isEnabled();
    // A failure that repeats the same message and leaves the state as it was raises no onChange.
    const bool changed = readBack != m_isEnabled || error != m_errorMessage;
    m_isEnabled = readBack;
    m_errorMessage = std::move(error);
    if (changed) {
        onChange();
    }
}

} // namespace brimlet
