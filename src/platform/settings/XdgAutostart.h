#pragma once

#include "core/settings/LoginItemService.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace brimlet {

/// Launch at login as an XDG autostart entry that starts the given program. An entry of the same
/// name in the autostart folder of a folder of $XDG_CONFIG_DIRS (/etc/xdg when unset) starts
/// Brimlet too, unless the user's entry overrides it.
class XdgAutostart final : public LoginItemService
{
public:
    /// \p entry is the user's entry file; \p program the absolute path it starts.
    XdgAutostart(std::filesystem::path entry, std::string program);

    /// brimlet.desktop in the autostart folder of $XDG_CONFIG_HOME (~/.config when unset).
    static std::filesystem::path defaultEntryPath();

    /// The entry the desktop goes by (the user's, else the first system-wide one) exists and
    /// is neither hidden nor switched off.
    bool isEnabled() const override;
    /// Writes the user's entry atomically, or removes it; when a system-wide entry would then
    /// start Brimlet, writes a hidden entry instead. Throws LoginItemError saying what failed.
    void setEnabled(bool enabled) override;

private:
    /// The text of the first system-wide entry, if any.
    std::optional<std::string> systemEntry() const;
    void writeEntry(const std::string &text);
    void removeEntry();

    std::filesystem::path m_entry;
    std::string m_program;
    std::vector<std::filesystem::path> m_systemEntries;
};

} // namespace brimlet
