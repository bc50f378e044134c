#include "core/agents/AgentsModel.h"

#include "core/agents/ClaudeMonitor.h"
#include "core/agents/CodexMonitor.h"
#include "support/AgentFixtures.h"
#include "support/AgentMonitorHarness.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace brimlet {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;

class AgentsModelTest : public ::testing::Test, protected AgentMonitorHarness
{
protected:
    AgentsModelTest()
    {
        changes = model.onChange.connect([this] { ++changeCount; });
        processes.add(4242, {1, "/usr/local/bin/codex", "/home/ann/api"});
    }

    void claudeRequest(std::string_view id, std::string_view session, Date time)
    {
        json request = json::parse(agentFixture("claude-code/PermissionRequest.json"));
        request["session_id"] = session;
        writeAt(support() / "claude-spool" / ("perm-" + std::string(id) + ".json"), request.dump(),
            time);
    }
    void codexRequest(std::string_view id, std::string_view session, Date time)
    {
        const json request = {{"session_id", session}, {"cwd", "/home/ann/api"},
            {"hook_event_name", "PermissionRequest"}, {"tool_name", "Bash"},
            {"tool_input", {{"command", "ls"}}}};
        writeAt(support() / "codex-spool" / ("perm-" + std::string(id) + ".json"), request.dump(),
            time);
    }
    void claudeSession(std::string_view id, std::string_view status, Date since, ProcessId pid)
    {
        const json file = {{"pid", pid}, {"sessionId", id}, {"cwd", "/home/ann/" + std::string(id)},
            {"status", status},
            {"statusUpdatedAt",
                std::chrono::duration_cast<std::chrono::milliseconds>(since.time_since_epoch())
                    .count()}};
        processes.addChild(pid, 1);
        writeAt(home() / ".claude/sessions" / (std::string(id) + ".json"), file.dump(), since);
    }
    void codexEvent(std::string_view session, std::string_view event, Date time)
    {
        const json payload = {
            {"session_id", session}, {"cwd", "/home/ann/api"}, {"hook_event_name", event}};
        static int counter = 0;
        writeAt(support() / "codex-spool" / ("ev-4242-e" + std::to_string(counter++) + "x.json"),
            payload.dump(), time);
    }
    void refreshBoth()
    {
        claude.refresh();
        codex.refresh();
    }
    std::vector<std::string> names(const std::vector<ClaudeSessionSummary> &summaries) const
    {
        std::vector<std::string> result;
        for (const auto &each : summaries) {
            result.push_back(each.name);
        }
        return result;
    }

    ClaudeMonitor claude{ClaudeMonitor::Locations::standard(home(), support(), {}), services};
    CodexMonitor codex{CodexMonitor::Locations::standard(home(), support()), services};
    AgentsModel model{claude, codex};
    Connection changes;
    int changeCount = 0;
};

TEST_F(AgentsModelTest, EmptyWhenNothingRuns)
{
    EXPECT_TRUE(model.summaries().empty());
    EXPECT_TRUE(model.waitingForApproval().empty());
    EXPECT_FALSE(model.latestFinished());
    EXPECT_FALSE(model.longestWorking());
    EXPECT_TRUE(model.pendingRequests().empty());
    EXPECT_FALSE(model.anyHooksInstalled());
}

TEST_F(AgentsModelTest, MergesBothAgentsInTheSharedOrder)
{
    const Date now = clock.now();
    claudeSession("claude-work", "busy", now - 300s, 100);
    claudeSession("claude-wait", "waiting", now - 10s, 101);
    codexEvent("codex-work", "UserPromptSubmit", now - 600s);
    refreshBoth();
    EXPECT_EQ(
        names(model.summaries()), (std::vector<std::string>{"claude-wait", "api", "claude-work"}));
    EXPECT_EQ(model.longestWorking()->id, "codex-work");
    EXPECT_EQ(model.longestWorking()->agent, AgentKind::Codex);
    EXPECT_EQ(names(model.waitingForApproval()), std::vector<std::string>{"claude-wait"});
    EXPECT_FALSE(model.latestFinished());
}

TEST_F(AgentsModelTest, RequestsOfEqualTimeListClaudeFirst)
{
    const Date time = clock.now() - 1s;
    codexRequest("4242-cdx001", "codex-s", time);
    claudeRequest("cla001", "claude-s", time);
    claudeRequest("cla000", "claude-s", time - 1s);
    refreshBoth();
    std::vector<std::string> ids;
    for (const auto &request : model.pendingRequests()) {
        ids.push_back(request.id);
    }
    EXPECT_EQ(ids, (std::vector<std::string>{"cla000", "cla001", "4242-cdx001"}));
}

TEST_F(AgentsModelTest, RoutesAnswersByWhoHoldsTheRequest)
{
    codexRequest("4242-shared", "codex-s", clock.now());
    refreshBoth();
    model.answer("4242-shared", ClaudeDecision::Deny);
    EXPECT_EQ(answer("codex-answers", "4242-shared"), "deny");
    EXPECT_FALSE(answer("answers", "4242-shared"));

    model.answer("nobody", ClaudeDecision::Allow);
    EXPECT_EQ(answer("answers", "nobody"), "allow") << "unknown ids go to Claude";
}

TEST_F(AgentsModelTest, RoutesJumpsAndDismissalsBySession)
{
    windows.setWindow(4242, 0x3000001);
    codexEvent("same-id", "Stop", clock.now());
    claudeSession("same-id", "waiting", clock.now(), 100);
    windows.setWindow(100, 0x1000001);
    refreshBoth();
    model.jump("same-id");
    EXPECT_EQ(windows.activations(), std::vector<WindowId>{0x3000001}) << "Codex first";
    model.dismissApproval("same-id");
    ASSERT_EQ(claude.summaries().size(), 1u);
    EXPECT_EQ(claude.summaries()[0].status.kind, ClaudeSessionStatus::Kind::NeedsApproval)
        << "Claude's session was not touched";

    model.dismissApproval("claude-only");
    model.jump("claude-only"); // unknown everywhere: goes to Claude, which copes
}

TEST_F(AgentsModelTest, RelaysEitherMonitorsChange)
{
    claudeSession("c", "busy", clock.now(), 100);
    claude.refresh();
    EXPECT_EQ(changeCount, 1);
    codexEvent("x", "SessionStart", clock.now());
    codex.refresh();
    EXPECT_EQ(changeCount, 2);
    changes.disconnect();
    codexEvent("x", "UserPromptSubmit", clock.now());
    codex.refresh();
    EXPECT_EQ(changeCount, 2);
}

TEST_F(AgentsModelTest, StartsAndStopsBoth)
{
    model.start();
    EXPECT_TRUE(claude.isRunning() && codex.isRunning());
    model.stop();
    EXPECT_FALSE(claude.isRunning() || codex.isRunning());
    EXPECT_FALSE(exists(support() / "heartbeat"));
}

} // namespace
} // namespace brimlet
