#pragma once

#include "core/Clock.h"
#include "core/FileSystem.h"

#include <chrono>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace brimlet {

/// Why the support folder cannot carry the agents' requests and answers.
enum class SupportFolderProblem {
    /// The folder, or something the scripts and Brimlet use in it, belongs to another user.
    AnotherUsers,
    /// A symbolic link stands where one of the protocol's folders or files belongs.
    SymbolicLink,
    /// Something other than a folder stands where one belongs.
    NotAFolder,
    /// Ours, but open to others, and its permissions cannot be changed.
    CannotMakePrivate,
};

/// What makes the support folder unusable, and where.
struct SupportFolderFault {
    SupportFolderProblem problem;
    std::filesystem::path path;

    friend bool operator==(const SupportFolderFault &, const SupportFolderFault &) = default;
};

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

    /// Another user who can write to the folder, or who owns it, can drop requests into a spool,
    /// read the tool inputs in it and write answers that approve them. So before requests are
    /// read or answers written, the folder (created when missing), the protocol's folders and
    /// files in it must all be ours: what is ours but open to others is made private (folders
    /// 0700, files 0600, scripts 0755). A request, answer or snapshot that is another user's or
    /// writable by others is deleted, as its contents may be someone else's. Nothing when the
    /// folder may be used; otherwise the first fault found, with nothing in the folder changed.
    static std::optional<SupportFolderFault> makePrivate(
        FileSystem &fileSystem, const std::filesystem::path &supportDirectory);
    /// The same for the support folder itself only, for the heartbeat: cheap enough for every
    /// beat.
    static std::optional<SupportFolderFault> makeFolderPrivate(
        FileSystem &fileSystem, const std::filesystem::path &supportDirectory);

    /// A temporary file of a script (still being written, or left by one that was killed) older
    /// than this is left over.
    static constexpr std::chrono::seconds kLeftoverAge{60};
    /// Deletes what interrupted writes left behind: the scripts' temporary files in the spools
    /// and the status-line folder once older than kLeftoverAge at \p now, and Brimlet's own in
    /// the folder and the answer folders (only one Brimlet runs per user, so none is being
    /// written).
    static void removeLeftoverTemporaryFiles(
        FileSystem &fileSystem, const std::filesystem::path &supportDirectory, Date now);
};

} // namespace brimlet
