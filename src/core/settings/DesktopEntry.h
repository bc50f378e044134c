#pragma once

#include <string>
#include <string_view>

namespace brimlet {

/// \p program as one argument of a desktop entry's Exec key, written as the key's value in the
/// file: double-quoted when it holds a character the Exec rules reserve, "%" doubled, then
/// backslashes and line breaks escaped for the file.
std::string desktopEntryExec(std::string_view program);

/// The autostart entry that starts \p program (an absolute path) at login.
std::string autostartEntry(std::string_view program);

/// A user's entry that stops a system-wide entry of the same name from starting at login.
std::string hiddenAutostartEntry(std::string_view program);

/// Whether a desktop starts the autostart entry \p text at login: not when its [Desktop Entry]
/// group is hidden (Hidden=true) or switched off (X-GNOME-Autostart-enabled=false).
bool autostartEntryStarts(std::string_view text);

} // namespace brimlet
