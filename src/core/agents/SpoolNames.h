#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace brimlet {

/// True for a request id that is safe as an answer file's name: non-empty, only ASCII letters,
/// digits, "-" and "+" (what the scripts and the Codex name rules can produce), so no answer can
/// land outside its folder.
bool isAnswerableRequestId(std::string_view id);

/// The spool file name of permission request \p id, alike for both agents: "perm-<id>.json".
std::string permissionSpoolName(std::string_view id);

/// A file name in the Claude spool: "perm-<id>.json" is a permission request, any other
/// "<name>.json" a hook event.
struct ClaudeSpoolName {
    enum class Kind {
        Event,
        Permission,
        /// A permission file whose id is not what mktemp makes; it is deleted unanswered.
        InvalidPermission,
    };

    Kind kind = Kind::Event;
    /// The request id of a permission; empty otherwise.
    std::string id;

    /// Nothing for a name that does not end in ".json" (a script's temporary file).
    static std::optional<ClaudeSpoolName> parse(std::string_view name);

    friend bool operator==(const ClaudeSpoolName &, const ClaudeSpoolName &) = default;
};

/// A file name in the Codex spool: "ev-<pid>-<suffix>.json" or "perm-<pid>-<suffix>.json".
struct CodexSpoolName {
    enum class Kind {
        Event,
        Permission,
    };

    Kind kind = Kind::Event;
    /// The Codex process that ran the hook; nothing when the script could not tell (pid 0).
    std::optional<std::int32_t> pid;
    /// "<pid>-<suffix>" exactly as in the name; the request id of a permission.
    std::string id;

    static std::optional<CodexSpoolName> parse(std::string_view name);

    friend bool operator==(const CodexSpoolName &, const CodexSpoolName &) = default;
};

} // namespace brimlet
