#pragma once

#include "core/settings/LoginItemService.h"

#include <filesystem>
#include <string>

namespace brimlet {

/// Launch at login as an XDG autostart entry that starts the given program.
class XdgAutostart final : public LoginItemService
{
public:
    /// \p entry is the entry's file; \p program the absolute path it starts.
    XdgAutostart(std::filesystem::path entry, std::string program);

    /// brimlet.desktop in the autostart folder of $XDG_CONFIG_HOME (~/.config when unset).
    static std::filesystem::path defaultEntryPath();

    /// The entry exists and the user has not hidden it.
    bool isEnabled() const override;
    /// Writes the entry atomically or removes it; throws LoginItemError saying what failed.
    void setEnabled(bool enabled) override;

private:
    void writeEntry();
    void removeEntry();

    std::filesystem::path m_entry;
    std::string m_program;
};

} // namespace brimlet
