#pragma once

#include "core/Clock.h"
#include "core/FileIdentity.h"
#include "core/agents/AgentKind.h"

#include <optional>
#include <string>
#include <string_view>

namespace brimlet {

/// One tool-permission request an agent's permission script has spooled, for either agent.
struct ClaudePermissionRequest {
    /// Taken from the spool file's name; the answer file bears the same name.
    std::string id;
    std::string sessionId;
    /// The session's working folder, or empty.
    std::string cwd;
    std::string tool;
    /// The description for people (ClaudeRequestText::describe).
    std::string text;
    /// The spool file's modification time, so time spent in the spool counts against the wait.
    Date receivedAt{};
    AgentKind agent = AgentKind::Claude;
    /// The SHA-256 digest of the spooled bytes the request was read from, as 64 lower-case
    /// hexadecimal digits; an answer names it, and the script takes only an answer naming the
    /// bytes it spooled. Set by whoever read the file; parse leaves it empty.
    std::string digest;
    /// Which spool file the request was read from, so that another file put in its place is
    /// told from it whatever it holds. Set with the digest; parse leaves it empty.
    std::optional<FileIdentity> spooledFile;

    /// Nothing unless \p payload is a JSON object of the event "PermissionRequest" with a
    /// non-empty session id and tool name. Paths under \p home are described with "~".
    static std::optional<ClaudePermissionRequest> parse(
        std::string_view payload, std::string id, Date receivedAt, std::string_view home);

    friend bool operator==(
        const ClaudePermissionRequest &, const ClaudePermissionRequest &) = default;
};

} // namespace brimlet
