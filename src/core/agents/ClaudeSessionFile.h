#pragma once

#include "core/Clock.h"
#include "core/agents/ProcessTable.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace brimlet {

/// What one of Claude Code's own session files says about its session.
struct ClaudeSessionFile {
    std::string sessionId;
    ProcessId pid = 0;
    std::string cwd;
    std::string name;
    bool isBusy = false;
    /// What the session waits for; present (possibly empty) only while it waits for the user.
    std::optional<std::string> waitingFor;
    /// When the file's status last changed.
    std::optional<Date> statusSince;

    /// Nothing unless the bytes are a JSON object with a non-empty "sessionId" and a "pid" that
    /// is a number within the range of process ids (any fraction dropped).
    static std::optional<ClaudeSessionFile> parse(std::string_view bytes);

    /// A number is milliseconds since 1970; a text is an internet date-time
    /// ("2026-01-15T09:00:00Z", with or without fractional seconds, "Z" or a "+hh:mm" offset).
    /// Anything else, and a time too far from today to compute with, gives nothing.
    static std::optional<Date> date(const nlohmann::json &value);

    friend bool operator==(const ClaudeSessionFile &, const ClaudeSessionFile &) = default;
};

} // namespace brimlet
