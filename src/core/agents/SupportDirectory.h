#pragma once

#include "core/FileSystem.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace brimlet {

/// The folder through which the hook scripts and Brimlet talk, and the fixed names inside it.
struct SupportDirectory {
    static constexpr std::string_view kFolderName = "Brimlet";

    static constexpr std::string_view kHeartbeat = "heartbeat";
    static constexpr std::string_view kClaudeSpool = "claude-spool";
    static constexpr std::string_view kCodexSpool = "codex-spool";
    static constexpr std::string_view kClaudeAnswers = "answers";
    static constexpr std::string_view kCodexAnswers = "codex-answers";
    static constexpr std::string_view kStatusLine = "statusline";
    static constexpr std::string_view kStatusLineOriginal = "statusline-original.json";
    static constexpr std::string_view kStatusLineWrapped = "statusline-wrapped";

    static constexpr std::string_view kClaudeHookScript = "claude-hook.sh";
    static constexpr std::string_view kClaudePermissionScript = "claude-permission.sh";
    static constexpr std::string_view kClaudeStatusLineScript = "claude-statusline.sh";
    static constexpr std::string_view kCodexHookScript = "codex-hook.sh";
    static constexpr std::string_view kCodexPermissionScript = "codex-permission.sh";
    /// Our JSON value extractor, which the status-line script calls from its own folder.
    static constexpr std::string_view kJsonValueTool = "brimlet-json-get";

    /// The spool holds tool inputs (commands, file contents), so the folder is private.
    static constexpr FileMode kFolderMode = 0700;
    static constexpr FileMode kScriptMode = 0755;
    static constexpr FileMode kDataMode = 0600;

    /// `$XDG_DATA_HOME/Brimlet` when that is an absolute path, else `<home>/.local/share/Brimlet`;
    /// nothing when neither gives an absolute path.
    static std::optional<std::filesystem::path> locate(
        std::optional<std::string_view> xdgDataHome, std::optional<std::string_view> home);

    /// The hook command that runs \p script: its path in single quotes, each quote inside written
    /// as '\'' so the shell still sees one word.
    static std::string commandForm(const std::filesystem::path &script);
};

} // namespace brimlet
