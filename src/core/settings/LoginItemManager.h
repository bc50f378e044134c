#pragma once

#include "core/Signal.h"

#include <optional>
#include <string>

namespace brimlet {

class LoginItemService;

/// The launch-at-login switch's model: shows what the system holds, never the value asked for,
/// and the reason of the last failed change until a change succeeds.
class LoginItemManager
{
public:
    /// Reads the system's state once; \p service must outlive the manager.
    explicit LoginItemManager(LoginItemService &service);

    bool isEnabled() const { return m_isEnabled; }
    const std::optional<std::string> &errorMessage() const { return m_errorMessage; }
    /// Asks for the change, then reads the state back, whether the change worked or not.
    void setEnabled(bool enabled);

    /// isEnabled or errorMessage took a new value.
    Signal<> onChange;

private:
    LoginItemService &m_service;
    bool m_isEnabled = false;
    std::optional<std::string> m_errorMessage;
};

} // namespace brimlet
