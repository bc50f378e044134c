#pragma once

#include "core/agents/AgentKind.h"
#include "core/agents/supportfolder/ClaudeHooksInstaller.h"
#include "core/agents/supportfolder/HookInstallation.h"
#include "core/agents/supportfolder/SupportDirectory.h"

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brimlet {

/// What the Agents tab's support-folder line tells of, as the model last found it.
struct SupportFolderFacts {
    /// Why the support folder is not used; nothing while it is.
    std::optional<SupportFolderFault> fault;
    HookScriptsOwner scripts = HookScriptsOwner::User;
    HookState claude = HookState::NotInstalled;
    HookState codex = HookState::NotInstalled;
    /// The status line an installation saved in the support folder, when it is there.
    std::optional<std::filesystem::path> savedStatusLine;
    /// The user's saved status-line files the folder's check set aside and that are still there.
    std::vector<std::filesystem::path> setAside;
    /// Where the user's own status line would have been saved, when a removal took Brimlet's out
    /// and could not read there to put it back.
    std::optional<std::filesystem::path> unreadSavedStatusLine;
    /// What of other users' stands set aside in the support folder.
    OthersSetAside othersSetAside;
    /// The hooks of Brimlet's in the agents' settings all reach the support folder by another
    /// path, one that avoids the fault (AgentsModel::hooksAvoidTheConfiguredPath()).
    bool hooksAvoidTheFault = false;

    friend bool operator==(const SupportFolderFacts &, const SupportFolderFacts &) = default;
};

/// How the Agents tab shows one agent's hook installation, from its monitor's two flags and
/// whose scripts the hooks lead to.
struct AgentHooksStatus {
    /// What the row's toggle key does.
    enum class Toggle {
        /// No key: nothing of ours is installed and installing is refused.
        None,
        Install,
        Remove,
    };

    std::string text;
    /// Drawn in the primary style; otherwise the secondary one.
    bool isPrimary = false;
    bool showsUpdate = false;
    /// "Remove" while anything of ours is installed, else "Install"; empty without a key.
    std::string toggleTitle;
    Toggle toggle = Toggle::None;
    /// The line under the row while it shows no failure; empty for none.
    std::string_view footer;

    static AgentHooksStatus from(
        AgentKind agent, bool installed, bool outdated, HookScriptsOwner scripts);
    /// The same from the monitor's state, where a file that cannot be read has a status of its
    /// own: what it holds is not known, and both installing and removing are refused.
    static AgentHooksStatus from(AgentKind agent, HookState state, HookScriptsOwner scripts);
    /// Every status from() gives for \p agent, so that a view can make room for the largest
    /// and keep its keys in place whatever the state.
    static std::vector<AgentHooksStatus> everyStatus(AgentKind agent);

    /// The row's failure line: what failed, and "nothing was changed" only when that is true.
    static std::string errorText(AgentKind agent, const InstallError &error);
    /// Every line errorText() gives for \p agent, for the room its failure line takes.
    static std::vector<std::string> everyErrorText(AgentKind agent);
    /// Whether Brimlet's hooks may still be in an agent's configuration.
    enum class HooksLeft {
        None,
        Some,
        /// There, but all of them reach the support folder by another path that avoids a fault
        /// on the way to it: the agents run the user's own scripts.
        ByAnotherPath,
    };
    /// The tab's line while the support folder is not used: what is wrong, where, what follows
    /// and what to do. \p scripts tells a support folder that is itself another user's from
    /// something of another user's inside the user's own; \p left whether hooks are there to
    /// remove.
    static std::string supportFolderText(
        const SupportFolderFault &fault, HookScriptsOwner scripts, HooksLeft left);
    /// The tab's line while saved status-line \p files are set aside; empty when none is.
    /// \p claude tells whether Claude Code shows Brimlet's own status line meanwhile.
    static std::string setAsideText(
        const std::vector<std::filesystem::path> &files, HookState claude);
    /// The tab's line while other users' entries stand set aside in the support folder: whose
    /// they are and what to ask of an administrator; counted rather than listed once there are
    /// several. Empty when there is none.
    static std::string othersSetAsideText(const OthersSetAside &others);
    /// The tab's whole support-folder line: the folder's fault, what became of a status line saved
    /// where another user controls it, the set-aside files and what of other users' stands set
    /// aside. Empty when there is nothing to say.
    static std::string supportFolderLine(const SupportFolderFacts &facts);
    /// The lines supportFolderLine() gives for \p supportDirectory with faults at the places
    /// the folder's check looks, for the room the line keeps. A fault at a longer path (a name
    /// another user chose), or another user's entry under such a name, may still need more.
    static std::vector<std::string> everySupportFolderLine(
        const std::filesystem::path &supportDirectory);

    friend bool operator==(const AgentHooksStatus &, const AgentHooksStatus &) = default;
};

/// One of the Agents tab's behaviour switches.
struct AgentSwitch {
    std::string_view key;
    std::string_view title;
    std::string_view detail;
    /// Greyed out (keeping its stored value) while approval alerts are off.
    bool needsApprovalAlerts = false;
};

/// The tab's texts and switches, in the order shown.
namespace AgentsTabText {
inline constexpr std::string_view kClaudeTitle = "Claude Code: hooks and status line";
inline constexpr std::string_view kClaudeDetail =
    "Adds a status line (for the usage widget; a status line you already have keeps showing) "
    "and six hooks to ~/.claude/settings.json (backed up first) so Brimlet knows when a session "
    "needs your approval or finishes. Remove takes out only Brimlet's.";
inline constexpr std::string_view kClaudeFooter =
    "Without hooks, sessions and their working time still show; approvals don't.";
inline constexpr std::string_view kCodexTitle = "Codex: hooks";
inline constexpr std::string_view kCodexDetail =
    "Adds eight hooks to ~/.codex/hooks.json (backed up first) so Brimlet sees Codex CLI "
    "sessions and can answer their approvals. Remove takes out only Brimlet's. Usage needs no "
    "install.";
/// Shown while the agent's file cannot be read, in place of the footer.
inline constexpr std::string_view kClaudeUnreadableFooter =
    "Brimlet can't read ~/.claude/settings.json as JSON: Brimlet's hooks and status line may "
    "still be in it. Mend the file to install or remove them.";
inline constexpr std::string_view kCodexUnreadableFooter =
    "Brimlet can't read ~/.codex/hooks.json as JSON: Brimlet's hooks may still be in it. Mend the "
    "file to install or remove them.";
/// Shown only while the Codex hooks are installed.
inline constexpr std::string_view kCodexTrustFooter =
    "Then run /hooks in Codex once and trust them: Codex runs new hooks only after you've "
    "reviewed them.";

extern const std::array<AgentSwitch, 5> kSwitches;
} // namespace AgentsTabText

} // namespace brimlet
