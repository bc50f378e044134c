#pragma once

#include <cstdlib>
#include <optional>
#include <string>

namespace brimlet {

/// Sets an environment variable for one test and puts the old value back.
class ScopedEnvironment
{
public:
    /// A null \p value unsets the variable.
    ScopedEnvironment(const char *name, const char *value) : m_name(name)
    {
        if (const char *old = std::getenv(name)) {
            m_old = old;
        }
        if (value) {
            ::setenv(name, value, 1);
        } else {
            ::unsetenv(name);
        }
    }
    ScopedEnvironment(const ScopedEnvironment &) = delete;
    ScopedEnvironment &operator=(const ScopedEnvironment &) = delete;
    ~ScopedEnvironment()
    {
        if (m_old) {
            ::setenv(m_name, m_old->c_str(), 1);
        } else {
            ::unsetenv(m_name);
        }
    }

private:
    const char *m_name;
    std::optional<std::string> m_old;
};

} // namespace brimlet
