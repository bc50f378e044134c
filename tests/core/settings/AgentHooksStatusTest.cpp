#include "core/settings/AgentHooksStatus.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace brimlet {
namespace {

TEST(AgentHooksStatusTest, TextStyleKeysAndFooterFollowTheTwoFlags)
{
    const std::string_view claudeFooter = AgentsTabText::kClaudeFooter;
    const std::string_view trust = AgentsTabText::kCodexTrustFooter;
    const struct {
        AgentKind agent;
        bool installed, outdated;
        AgentHooksStatus status;
    } rows[] = {
        {AgentKind::Claude, true, false, {"Installed", true, false, "Remove", claudeFooter}},
        {AgentKind::Claude, false, true, {"Needs update", false, true, "Remove", claudeFooter}},
        {AgentKind::Claude, false, false, {"Not installed", false, false, "Install", claudeFooter}},
        // Never published together; the rules still decide.
        {AgentKind::Claude, true, true, {"Installed", true, true, "Remove", claudeFooter}},
        {AgentKind::Codex, true, false, {"Installed", true, false, "Remove", trust}},
        {AgentKind::Codex, false, true, {"Needs update", false, true, "Remove", ""}},
        {AgentKind::Codex, false, false, {"Not installed", false, false, "Install", ""}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(std::string(displayName(row.agent)) + " " + std::to_string(row.installed)
            + std::to_string(row.outdated));
        const auto status = AgentHooksStatus::from(row.agent, row.installed, row.outdated);
        EXPECT_EQ(status, row.status);
        const auto every = AgentHooksStatus::everyStatus(row.agent);
        EXPECT_NE(std::find(every.begin(), every.end(), status), every.end())
            << "a view keeps no room for it";
    }
}

} // namespace
} // namespace brimlet
