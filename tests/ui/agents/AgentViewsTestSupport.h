#pragma once

#include "core/agents/AgentsModel.h"
#include "core/agents/ClaudeMonitor.h"
#include "core/agents/CodexMonitor.h"
#include "support/AgentFixtures.h"
#include "support/AgentMonitorHarness.h"

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

namespace brimlet {

/// Both agent monitors and the agents model over a temporary home, with helpers that spool
/// requests and write session files the way the agents do.
class AgentViewsHarness : protected AgentMonitorHarness
{
protected:
    AgentViewsHarness() { processes.add(4242, {1, "/usr/local/bin/codex", "/home/ann/api"}); }

    void claudeRequest(std::string_view id, std::string_view session, Date time,
        std::string_view command = "ls -la")
    {
        nlohmann::json request =
            nlohmann::json::parse(agentFixture("claude-code/PermissionRequest.json"));
        request["session_id"] = session;
        request["tool_name"] = "Bash";
        request["tool_input"] = {{"command", command}};
        writeAt(support() / "claude-spool" / ("perm-" + std::string(id) + ".json"), request.dump(),
            time);
    }
    void codexEvent(std::string_view session, std::string_view event, Date time)
    {
        const nlohmann::json payload = {
            {"session_id", session}, {"cwd", "/home/ann/api"}, {"hook_event_name", event}};
        writeAt(support() / "codex-spool" / ("ev-4242-e" + std::to_string(m_events++) + "x.json"),
            payload.dump(), time);
    }
    void claudeSession(std::string_view id, std::string_view status, Date since, ProcessId pid,
        std::string_view waitingFor = {})
    {
        nlohmann::json file = {{"pid", pid}, {"sessionId", id},
            {"cwd", "/home/ann/" + std::string(id)}, {"status", status},
            {"statusUpdatedAt",
                std::chrono::duration_cast<std::chrono::milliseconds>(since.time_since_epoch())
                    .count()}};
        if (!waitingFor.empty()) {
            file["waitingFor"] = waitingFor;
        }
        processes.addChild(pid, 1);
        writeAt(home() / ".claude/sessions" / (std::string(id) + ".json"), file.dump(), since);
    }
    void refreshBoth()
    {
        claude.refresh();
        codex.refresh();
    }

    ClaudeMonitor claude{ClaudeMonitor::Locations::standard(home(), support(), {}), services};
    CodexMonitor codex{CodexMonitor::Locations::standard(home(), support(), {}), services};
    AgentsModel model{claude, codex};

private:
    int m_events = 0;
};

} // namespace brimlet
