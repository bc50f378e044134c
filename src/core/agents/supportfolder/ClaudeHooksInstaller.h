#pragma once

#include "core/json/EditableJson.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace brimlet {

/// Why installing or removing the agents' hooks failed. The configuration editors raise
/// NotAnObject, UnexpectedHooks and CannotWrite; the install and remove flows add the file
/// failures and whether files had been changed before the failure.
class InstallError : public std::runtime_error
{
public:
    enum class Reason {
        /// The configuration text is not JSON, not UTF-8, or not an object at the top.
        NotAnObject,
        /// Its "hooks", or one of the events we register, is of a type installing would have to
        /// replace, losing what the user keeps there; or a key we edit is written twice.
        UnexpectedHooks,
        /// The configuration file cannot be read.
        CannotRead,
        /// The edited configuration cannot be written as JSON text.
        CannotWrite,
        /// The support folder belongs to another user, who could change the scripts we install.
        SupportDirectoryNotOurs,
        /// The value extractor the status-line script runs is not where the program was built.
        HelperMissing,
        /// The support folder, a script or a saved status line cannot be written.
        CannotWriteScripts,
        CannotBackUp,
        CannotWriteConfiguration,
    };

    explicit InstallError(Reason reason, bool changedFiles = false);

    Reason reason() const { return m_reason; }
    /// Whether the flow had changed any file before it failed. The configuration file itself is
    /// written last and atomically, so it is never among them.
    bool changedFiles() const { return m_changedFiles; }

private:
    Reason m_reason;
    bool m_changedFiles;
};

/// Pure edits of an agent's hook configuration (Claude Code's settings file, Codex CLI's hooks
/// file). Everything that is not ours passes through untouched; ours is recognised only by the
/// exact command text.
struct ClaudeHooksInstaller {
    /// The hooks one agent gets.
    struct HookSet {
        std::vector<std::string> events;
        /// Written as "matcher" into the groups of tool events and of the permission event.
        std::optional<std::string> toolMatcher;
        /// Written as "timeout" into each event entry.
        std::optional<int> timeout;

        static const HookSet claude;
        static const HookSet codex;

        friend bool operator==(const HookSet &, const HookSet &) = default;
    };

    static constexpr std::string_view permissionEvent = "PermissionRequest";
    static constexpr int kPermissionTimeout = 30;
    static const std::vector<std::string> &events();

    /// A missing or blank text is an empty configuration. Throws InstallError(NotAnObject).
    static nlohmann::json parse(const std::optional<std::string> &text);
    /// The configuration to edit in place: what the edits leave alone keeps its bytes, and what
    /// they add follows the file's indentation and line ends. Throws InstallError(NotAnObject)
    /// as parse, and InstallError(UnexpectedHooks) when "hooks", "statusLine" or an event is
    /// written twice.
    static EditableJson edit(const std::optional<std::string> &text);
    /// The edited configuration: the whole new file. Throws InstallError(CannotWrite) for added
    /// text that is not UTF-8.
    static std::string written(const EditableJson &document);

    /// Adds our event and permission groups where missing and drops groups of \p legacyCommands
    /// from the set's events. Running it twice gives the same text as running it once. Throws
    /// InstallError(UnexpectedHooks) when "hooks" is not an object or one of our events is not an
    /// array, since removing would then not give the user's value back.
    static std::string installing(const std::optional<std::string> &text, std::string_view command,
        const std::optional<std::string> &permissionCommand,
        const std::vector<std::string> &legacyCommands, const HookSet &set);
    /// Drops every group holding one of our commands from every event, and keys left empty.
    static std::string removing(const std::optional<std::string> &text, std::string_view command,
        const std::optional<std::string> &permissionCommand,
        const std::vector<std::string> &legacyCommands);

    /// Every event of the set, and the permission event, holds our command. False for bad text.
    static bool isInstalled(const std::optional<std::string> &text, std::string_view command,
        const std::optional<std::string> &permissionCommand, const HookSet &set);
    /// Not installed, but some event holds one of our commands.
    static bool isPartlyInstalled(const std::optional<std::string> &text, std::string_view command,
        const std::optional<std::string> &permissionCommand, const HookSet &set);

    /// True when \p group is an object whose "hooks" array has an entry running \p command.
    static bool groupHolds(const nlohmann::json &group, std::string_view command);
};

} // namespace brimlet
