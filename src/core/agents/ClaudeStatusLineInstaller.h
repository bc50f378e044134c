#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace brimlet {

/// Pure edits of Claude Code's "statusLine" setting: ours replaces the user's, whose value is
/// handed back so it can be restored on removal.
struct ClaudeStatusLineInstaller {
    struct Result {
        std::string text;
        /// The user's previous status line as written in the file; nothing when there was none
        /// or it was already ours.
        std::optional<std::string> previous;
    };

    /// Throws InstallError(NotAnObject) as ClaudeHooksInstaller::parse.
    static Result installing(const std::optional<std::string> &text, std::string_view command);
    /// Puts \p previous back as written when the status line is ours (deletes the key when there
    /// is no usable previous value); any other status line stays.
    static std::string removing(const std::optional<std::string> &text, std::string_view command,
        const std::optional<std::string> &previous);
    static bool isInstalled(const std::optional<std::string> &text, std::string_view command);
};

} // namespace brimlet
