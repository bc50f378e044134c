#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brimlet {

class FileSystem;
class SupportFolderMemory;

/// The commands by which an agent's configuration names our scripts.
struct HookCommands {
    std::string hook;
    std::string permission;
    /// Claude Code only; empty for Codex CLI.
    std::string statusLine;
    /// Older forms of the event command that installing replaces.
    std::vector<std::string> legacy;

    static HookCommands claude(const std::filesystem::path &supportDirectory);
    static HookCommands codex(const std::filesystem::path &supportDirectory);
    /// The absolute path \p command runs when it is written as our commands are (a path in single
    /// quotes, see SupportDirectory::commandForm()); nothing for any other command, the legacy
    /// form included.
    static std::optional<std::filesystem::path> scriptOf(std::string_view command);

    friend bool operator==(const HookCommands &, const HookCommands &) = default;
};

/// Where one agent's hooks are installed: the locations its monitor was built with.
struct HookLocations {
    std::filesystem::path supportDirectory;
    /// Claude Code's settings file (normally ~/.claude/settings.json), or Codex CLI's hooks file
    /// (normally ~/.codex/hooks.json).
    std::filesystem::path configurationFile;

    static HookLocations claude(
        const std::filesystem::path &supportDirectory, const std::filesystem::path &settingsFile);
    static HookLocations codex(
        const std::filesystem::path &supportDirectory, const std::filesystem::path &codexDirectory);

    /// Beside the configured path, not beside a link's target.
    std::filesystem::path backupFile() const;
};

/// What the agents tab shows for one agent.
enum class HookState {
    NotInstalled,
    /// Some of ours is registered or a script is missing: offered as an update.
    Outdated,
    Installed,
    /// The file is there but cannot be read as JSON: whatever of ours it holds cannot be seen,
    /// and installing or removing is refused until it can.
    Unreadable,
};

/// Whose scripts the hook commands in the agents' files lead to.
enum class HookScriptsOwner {
    /// The user's: the support folder is the user's, or missing, or unusable only because of
    /// something in it.
    User,
    /// Another user's, or may be: the support folder itself is theirs or leads into theirs, a
    /// folder on the way to it is theirs or open to others, or a script there could not be made
    /// Brimlet's own again. The agents run whatever that user puts there, as the user, for as
    /// long as their files name it, and nothing Brimlet saved there can be trusted.
    AnotherUser,
};

/// What became of the user's own status line when a removal took Brimlet's out.
enum class StatusLineRestore {
    /// Put back; or none was saved, or Brimlet's was not in the file.
    Done,
    /// Not put back: the copy saved at install is there, but nothing shows it is what Brimlet
    /// saved (its file or folder others could have written, its bytes not those recorded, no
    /// record found, or it cannot be read). It is kept (ClaudeRemoval::kept).
    NotTrusted,
    /// Not put back: the copy, if one was saved, is in a folder the user cannot look into.
    CannotBeRead,
};

/// What Claude's removal did.
struct ClaudeRemoval {
    /// False, with nothing touched, when there was no settings file.
    bool removed = false;
    StatusLineRestore statusLine = StatusLineRestore::Done;
    /// The saved status-line files that did not go back, where they are kept: set aside in the
    /// user's folder (SetAside::move()), or at their own names where they could not
    /// be renamed or the folder is not the user's alone. Removal never deletes one.
    std::vector<std::filesystem::path> kept;

    friend bool operator==(const ClaudeRemoval &, const ClaudeRemoval &) = default;
};

/// The install and remove flows of both agents, over the FileSystem port. They throw
/// InstallError; a failure before the first write leaves every file as it was. A monitor calls
/// one of them and then refreshes itself (except after a removal that changed nothing).
struct HookInstallation {
    /// Writes the Claude scripts and \p jsonValueTool (the built extractor, copied beside the
    /// scripts), saves the user's status line (recorded in \p memory first, which the folder's
    /// check judges it by), backs up the settings file and registers our hooks and status line
    /// in it. A saved status line it would replace, or leave behind for a removal to put back,
    /// is set aside, never deleted; one that cannot be moved stops it.
    static void installClaude(FileSystem &fileSystem, const HookLocations &locations,
        const std::filesystem::path &jsonValueTool, SupportFolderMemory &memory);
    /// Unregisters our hooks and restores the user's status line, only where its saved copy holds
    /// the bytes \p memory (or an earlier Brimlet's record) says Brimlet saved, in a file and
    /// folder only the user can write; otherwise our status line goes, the key with it. A copy
    /// that went back is deleted; one that did not is set aside, or left where it is when it
    /// cannot be renamed or the folder is not the user's or is reached through a folder others
    /// control.
    static ClaudeRemoval removeClaude(
        FileSystem &fileSystem, const HookLocations &locations, SupportFolderMemory &memory);

    /// Writes the Codex scripts and registers our hooks. \p jsonValueTool is only needed to write
    /// the folder's copy again should others have been able to change it.
    static void installCodex(FileSystem &fileSystem, const HookLocations &locations,
        const std::filesystem::path &jsonValueTool, SupportFolderMemory &memory);
    /// False, with nothing touched, when there is no hooks file. A file left with nothing in it is
    /// deleted.
    static bool removeCodex(FileSystem &fileSystem, const HookLocations &locations);

    /// Commands that run our scripts from another path to the same folder (a link on the way,
    /// or the path as it was written when they were installed) are ours too: they make the state
    /// outdated, installing replaces them and removing takes them out.
    static HookState claudeState(const FileSystem &fileSystem, const HookLocations &locations);
    static HookState codexState(const FileSystem &fileSystem, const HookLocations &locations);

    /// Whether the agent's commands of ours all run the scripts by another path to the support
    /// folder than \p locations' own (see above), each through folders only the user or the
    /// system controls: a fault on the way of the configured path does not reach what the agents
    /// run. False when none of ours is there.
    static bool claudeHooksAvoidTheConfiguredPath(
        const FileSystem &fileSystem, const HookLocations &locations);
    static bool codexHooksAvoidTheConfiguredPath(
        const FileSystem &fileSystem, const HookLocations &locations);
};

} // namespace brimlet
