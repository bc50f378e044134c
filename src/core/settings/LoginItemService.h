#pragma once

#include <stdexcept>
#include <string>

namespace brimlet {

/// Thrown by LoginItemService::setEnabled() with what went wrong, in words for the user.
class LoginItemError final : public std::runtime_error
{
public:
    explicit LoginItemError(const std::string &message) : std::runtime_error(message) {}
};

/// Whether the desktop starts Brimlet when the user logs in.
class LoginItemService
{
public:
    LoginItemService() = default;
    LoginItemService(const LoginItemService &) = delete;
    LoginItemService &operator=(const LoginItemService &) = delete;
    virtual ~LoginItemService() = default;

    /// Asks the system afresh every time.
    virtual bool isEnabled() const = 0;
    /// Throws LoginItemError when the change could not be made.
    virtual void setEnabled(bool enabled) = 0;
};

} // namespace brimlet
