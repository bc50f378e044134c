#pragma once

#include "core/agents/AgentKind.h"
#include "core/agents/ClaudeHooksInstaller.h"
#include "core/agents/HookInstallation.h"
#include "core/agents/SupportDirectory.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace brimlet {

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
    /// Every status from() gives for \p agent, so that a view can make room for the largest
    /// and keep its keys in place whatever the state.
    static std::vector<AgentHooksStatus> everyStatus(AgentKind agent);

    /// The row's failure line: what failed, and "nothing was changed" only when that is true.
    static std::string errorText(AgentKind agent, const InstallError &error);
    /// Every line errorText() gives for \p agent, for the room its failure line takes.
    static std::vector<std::string> everyErrorText(AgentKind agent);
    /// The tab's line while the support folder is not used: what is wrong, where, what follows
    /// and what to do. \p scripts tells a support folder that is itself another user's from
    /// something of another user's inside the user's own.
    static std::string supportFolderText(const SupportFolderFault &fault, HookScriptsOwner scripts);
    /// The tab's line while saved status-line \p files are set aside; empty when none is.
    static std::string setAsideText(const std::vector<std::filesystem::path> &files);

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
/// Shown only while the Codex hooks are installed.
inline constexpr std::string_view kCodexTrustFooter =
    "Then run /hooks in Codex once and trust them: Codex runs new hooks only after you've "
    "reviewed them.";

extern const std::array<AgentSwitch, 5> kSwitches;
} // namespace AgentsTabText

} // namespace brimlet
