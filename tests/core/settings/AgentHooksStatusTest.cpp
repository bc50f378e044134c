#include "core/settings/AgentHooksStatus.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace brimlet {
namespace {

using Toggle = AgentHooksStatus::Toggle;

TEST(AgentHooksStatusTest, TextStyleKeysAndFooterFollowTheFlagsAndWhoseTheScriptsAre)
{
    constexpr auto user = HookScriptsOwner::User;
    constexpr auto another = HookScriptsOwner::AnotherUser;
    const std::string_view claudeFooter = AgentsTabText::kClaudeFooter;
    const std::string_view trust = AgentsTabText::kCodexTrustFooter;
    const struct {
        AgentKind agent;
        bool installed, outdated;
        HookScriptsOwner scripts;
        AgentHooksStatus status;
    } rows[] = {
        {AgentKind::Claude, true, false, user,
            {"Installed", true, false, "Remove", Toggle::Remove, claudeFooter}},
        {AgentKind::Claude, false, true, user,
            {"Needs update", false, true, "Remove", Toggle::Remove, claudeFooter}},
        {AgentKind::Claude, false, false, user,
            {"Not installed", false, false, "Install", Toggle::Install, claudeFooter}},
        // Never published together; the rules still decide.
        {AgentKind::Claude, true, true, user,
            {"Installed", true, true, "Remove", Toggle::Remove, claudeFooter}},
        {AgentKind::Codex, true, false, user,
            {"Installed", true, false, "Remove", Toggle::Remove, trust}},
        {AgentKind::Codex, false, true, user,
            {"Needs update", false, true, "Remove", Toggle::Remove, ""}},
        {AgentKind::Codex, false, false, user,
            {"Not installed", false, false, "Install", Toggle::Install, ""}},
        // Hooks that run another user's scripts can only be taken out, and Codex is not told
        // to trust them.
        {AgentKind::Claude, true, false, another,
            {"Unsafe", true, false, "Remove", Toggle::Remove, claudeFooter}},
        {AgentKind::Codex, true, false, another,
            {"Unsafe", true, false, "Remove", Toggle::Remove, ""}},
        {AgentKind::Codex, false, true, another,
            {"Unsafe", true, false, "Remove", Toggle::Remove, ""}},
        {AgentKind::Claude, false, false, another,
            {"Not installed", false, false, "", Toggle::None, claudeFooter}},
        {AgentKind::Codex, false, false, another,
            {"Not installed", false, false, "", Toggle::None, ""}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(std::string(displayName(row.agent)) + " " + std::to_string(row.installed)
            + std::to_string(row.outdated) + " "
            + (row.scripts == user ? "user's" : "another user's"));
        const auto status =
            AgentHooksStatus::from(row.agent, row.installed, row.outdated, row.scripts);
        EXPECT_EQ(status, row.status);
        const auto every = AgentHooksStatus::everyStatus(row.agent);
        EXPECT_NE(std::find(every.begin(), every.end(), status), every.end())
            << "a view keeps no room for it";
    }
}

TEST(AgentHooksStatusTest, SetAsideStatusLinesAreNamedUntilTheyAreGone)
{
    EXPECT_EQ(AgentHooksStatus::setAsideText({}), "");
    const auto text = AgentHooksStatus::setAsideText(
        {"/home/ann/.local/share/Brimlet/statusline-original.json.set-aside-another-users",
            "/home/ann/.local/share/Brimlet/statusline-wrapped.set-aside-link"});
    EXPECT_NE(text.find("Brimlet/statusline-original.json.set-aside-another-users, "
                        "/home/ann/.local/share/Brimlet/statusline-wrapped.set-aside-link"),
        std::string::npos)
        << text;
    EXPECT_NE(text.find("Brimlet's own status line"), std::string::npos) << text;
}

TEST(AgentHooksStatusTest, ASupportFolderOfAnotherUserSaysWhatItsScriptsDo)
{
    const SupportFolderFault folder{SupportFolderProblem::AnotherUsers, "/home/ann/Brimlet"};
    EXPECT_EQ(AgentHooksStatus::supportFolderText(folder, HookScriptsOwner::AnotherUser),
        "/home/ann/Brimlet belongs to another user or leads into their folder. While Brimlet's "
        "hooks are in your agents' settings, the agents run scripts that user controls, as you, "
        "at every hook, and Brimlet cannot stop them: remove the hooks below. Until the folder "
        "is removed (by an administrator, if you may not), Brimlet installs nothing and answers "
        "no approvals, and the agents ask in their terminals.");
    // Something of another user's inside the user's own folder: the scripts are still theirs.
    const SupportFolderFault spool{
        SupportFolderProblem::AnotherUsers, "/home/ann/Brimlet/claude-spool"};
    EXPECT_EQ(AgentHooksStatus::supportFolderText(spool, HookScriptsOwner::User),
        "/home/ann/Brimlet/claude-spool belongs to another user, who could answer your agents' "
        "requests through it. Until it is removed (by an administrator, if you may not), "
        "Brimlet answers no approvals and the agents ask in their terminals.");
}

} // namespace
} // namespace brimlet
