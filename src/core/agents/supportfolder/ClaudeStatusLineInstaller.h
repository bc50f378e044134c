#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

    /// Throws InstallError(NotAnObject) as ClaudeHooksInstaller::parse. A status line running
    /// one of \p sameScript (our script by another path) is ours too: replaced, not handed back.
    static Result installing(const std::optional<std::string> &text, std::string_view command,
        const std::vector<std::string> &sameScript = {});
    /// Puts \p previous back as written when the status line is ours, \p command or one of
    /// \p sameScript (deletes the key when there is no usable previous value); any other status
    /// line stays.
    static std::string removing(const std::optional<std::string> &text, std::string_view command,
        const std::optional<std::string> &previous,
        const std::vector<std::string> &sameScript = {});
    static bool isInstalled(const std::optional<std::string> &text, std::string_view command);
};

} // namespace brimlet
