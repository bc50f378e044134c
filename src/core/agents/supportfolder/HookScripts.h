#pragma once

#include <string_view>

namespace brimlet {

/// The texts of the five scripts the installers write into the support directory. Agents run
/// them by their absolute path; each finds the support directory as its own folder.
struct HookScripts {
    /// Spools each Claude hook event and returns at once.
    static const std::string_view kClaudeHook;
    /// Spools a Claude permission request while Brimlet's heartbeat is fresh and prints the
    /// decision Brimlet answers.
    static const std::string_view kClaudePermission;
    /// Saves each status-line snapshot, then runs the user's previous status line or prints its
    /// own.
    static const std::string_view kClaudeStatusLine;
    static const std::string_view kCodexHook;
    static const std::string_view kCodexPermission;
};

} // namespace brimlet
