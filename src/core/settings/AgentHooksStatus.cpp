#include "core/settings/AgentHooksStatus.h"

#include "core/settings/SettingsKeys.h"

namespace brimlet {

AgentHooksStatus AgentHooksStatus::from(bool installed, bool outdated)
{
    AgentHooksStatus status;
    status.text = installed ? "Installed" : (outdated ? "Needs update" : "Not installed");
    status.isPrimary = installed;
    status.showsUpdate = outdated;
    status.toggleTitle = installed || outdated ? "Remove" : "Install";
    return status;
}

std::string_view AgentHooksStatus::errorText(AgentKind agent)
{
    switch (agent) {
    case AgentKind::Claude:
        return "Couldn't read ~/.claude/settings.json; nothing was changed.";
    case AgentKind::Codex:
        return "Couldn't read ~/.codex/hooks.json (it must be a JSON object); nothing was "
               "changed.";
    }
    return {};
}

const std::array<AgentSwitch, 5> AgentsTabText::kSwitches{{
    {SettingsKeys::claudeApprovalAlerts, "Approval alerts",
        "The island drops down when a session waits for your permission.", false},
    {SettingsKeys::claudeAnswerFromIsland, "Answer approvals from the island",
        "ALLOW and DENY in the island when you're not in the session's app; the terminal prompt "
        "shows after 20 s.",
        true},
    {SettingsKeys::claudeApprovalSound, "Sound for approvals", "Plays once for each new request.",
        true},
    {SettingsKeys::claudeFinishedActivity, "Finished turns",
        "Shows DONE in the closed island for a few seconds when a session finishes.", false},
    {SettingsKeys::claudeWorkingActivity, "Working live activity",
        "The agent's spinner in the closed island while a session works, when no timer or music is "
        "showing.",
        false},
}};

} // namespace brimlet
