/*
 * Pins the text and choices AgentHooksStatus derives about each agent's hooks. These are: a status
 * row built from installed and outdated flags (or a HookState) plus who owns the hook scripts;
 * text naming status-line files set aside; the support-folder line about faults in or on the way
 * to the app's folder; and a paragraph about other users' set-aside items. Cases either compare
 * whole strings or look for fragments in them. Every status and line produced must also be found
 * in everyStatus or everySupportFolderLine, the lists a view reserves room from, so new wording
 * has to be added there as well.
 */
#include "core/settings/AgentHooksStatus.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace brimlet {
namespace {

using Toggle = AgentHooksStatus::Toggle;

TEST(AgentHooksStatusTest, TextStyleKeysAndFooterFollowTheFlagsAndWhoseTheScriptsAre)
{
    constexpr auto user = HookScriptsOwner::User;
    constexpr auto another = HookScriptsOwner::AnotherUser;
    const std::string_view claudeFooter = AgentsTabText::kClaudeFooter;
    const std::string_view trust = AgentsTabText::kCodexTrustFooter;
    // The status fields are label, two flags, key title, toggle and footer. With the user's
    // scripts, installed beats outdated for the label, and either one offers Remove. The Claude
    // footer is always shown, while the Codex trust footer needs hooks installed. With another
    // user's scripts, anything present reads "Unsafe" with flags true and false and only Remove,
    // while nothing present offers no key at all. Such hooks can therefore be taken out but never
    // added.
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
        // everyStatus must hold every status an agent can show; the failure message says a view
        // would otherwise have no room for it.
        const auto every = AgentHooksStatus::everyStatus(row.agent);
        EXPECT_NE(std::find(every.begin(), every.end(), status), every.end())
            << "a view keeps no room for it";
    }
}

TEST(AgentHooksStatusTest, AnAgentFileThatCannotBeReadIsSaidAndOffersNoKey)
{
    for (const auto agent : kAllAgentKinds) {
        // Who owns the scripts makes no difference to an unreadable file: the label is
        // "Unreadable", no key is offered, and each agent has its own footer.
        for (const auto scripts : {HookScriptsOwner::User, HookScriptsOwner::AnotherUser}) {
            SCOPED_TRACE(std::string(displayName(agent)));
            // The HookState overload is used here; for the other states it matches the flag
            // overload, as the loop's last check shows.
            const auto status = AgentHooksStatus::from(agent, HookState::Unreadable, scripts);
            EXPECT_EQ(status,
                (AgentHooksStatus{"Unreadable", true, false, "", Toggle::None,
                    agent == AgentKind::Claude ? AgentsTabText::kClaudeUnreadableFooter
                                               : AgentsTabText::kCodexUnreadableFooter}));
            // Since the file could not be read, the footer must say the hooks may still be in it.
            EXPECT_NE(status.footer.find("may still be in it"), std::string::npos);
            const auto every = AgentHooksStatus::everyStatus(agent);
            EXPECT_NE(std::find(every.begin(), every.end(), status), every.end())
                << "a view keeps no room for it";
        }
        // The other states read as the flags do.
        EXPECT_EQ(AgentHooksStatus::from(agent, HookState::Outdated, HookScriptsOwner::User),
            AgentHooksStatus::from(agent, false, true, HookScriptsOwner::User));
    }
}

TEST(AgentHooksStatusTest, SetAsideStatusLinesAreNamedUntilTheyAreGone)
{
    // No set-aside files give empty text, whatever the hook state.
    EXPECT_EQ(AgentHooksStatus::setAsideText({}, HookState::Installed), "");
    // One saved setting and one wrapped command; the text lists both, joined by ", ".
    const std::vector<std::filesystem::path> files{
        "/home/ann/.local/share/Brimlet/statusline-original.json.set-aside-another-users",
        "/home/ann/.local/share/Brimlet/statusline-wrapped.set-aside-link"};
    // Brimlet's own status line shows in the user's place only while it is installed.
    const struct {
        // Only HookState::Installed makes the text say the app's own status line shows. Every
        // other state, Unreadable included, says nothing runs the set-aside line and that it was
        // not put back.
        HookState claude;
        bool saysBrimletsShows;
    } rows[] = {
        {HookState::Installed, true},
        {HookState::Outdated, false},
        {HookState::NotInstalled, false},
        {HookState::Unreadable, false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(int(row.claude));
        const auto text = AgentHooksStatus::setAsideText(files, row.claude);
        EXPECT_NE(text.find("Brimlet/statusline-original.json.set-aside-another-users, "
                            "/home/ann/.local/share/Brimlet/statusline-wrapped.set-aside-link"),
            std::string::npos)
            << text;
        EXPECT_EQ(
            text.find("Brimlet's own status line") != std::string::npos, row.saysBrimletsShows)
            << text;
        // The nothing-runs-it clause and the own-status-line clause exclude each other in every
        // state.
        EXPECT_EQ(text.find("where nothing runs it") != std::string::npos, !row.saysBrimletsShows)
            << text;
        // Nor is the user's own in Claude Code's settings: the copy that would go back is aside.
        EXPECT_EQ(text.find(", and did not put it back into ~/.claude/settings.json.")
                != std::string::npos,
            !row.saysBrimletsShows)
            << text;
        // Neither file carries the unreadable suffix, so the could-not-read wording must not
        // appear.
        EXPECT_EQ(text.find("could not read"), std::string::npos) << text;
        // Without the saved setting, nothing of the user's was kept from going back.
        const auto wrappedOnly = AgentHooksStatus::setAsideText({files[1]}, row.claude);
        EXPECT_EQ(wrappedOnly.find("put it back"), std::string::npos) << wrappedOnly;
    }
    // What removal could not read is the user's own, not something another user may have
    // changed; each is said as what it is.
    const std::filesystem::path unread =
        "/home/ann/.local/share/Brimlet/statusline-original.json.set-aside-unreadable";
    // A file set aside as unreadable is the user's own copy. It gets a sentence of its own instead
    // of the wording about another user changing it.
    EXPECT_EQ(AgentHooksStatus::setAsideText({unread}, HookState::NotInstalled),
        "Brimlet could not read the status line it saved for you, so it did not put it back "
        "into ~/.claude/settings.json and set it aside as "
            + unread.string()
            + ". Make it readable to use it again; this line goes once it is deleted.");
    // With both kinds present, each file goes in its own sentence: the another-users file in the
    // could-have-been-changed sentence, and the unreadable file in the could-not-read sentence.
    const auto both = AgentHooksStatus::setAsideText({files[0], unread}, HookState::NotInstalled);
    EXPECT_NE(both.find("changed by another user, so Brimlet set it aside as " + files[0].string()
                  + ", where"),
        std::string::npos)
        << both;
    EXPECT_NE(both.find("set it aside as " + unread.string() + "."), std::string::npos) << both;
}

TEST(AgentHooksStatusTest, ASetAsideStatusLineSaysWhereItGoesToBeUsedAgain)
{
    const std::string folder = "/home/ann/.local/share/Brimlet/";
    // The full expected text is built in this order: suspect, then the paths joined by ", ", then
    // a clause for the Claude hook state, then look. It ends either with useIt naming the first
    // saved setting or, when there is no saved setting, with a bare closing.
    const std::string suspect =
        "Your saved status line could have been changed by another user, so Brimlet set it aside "
        "as ";
    const std::string look = " Look at it before you use it again";
    const std::string useIt = "; to use it, set \"statusLine\" in ~/.claude/settings.json to what ";
    const struct {
        const char *name;
        std::vector<std::string> names;
        HookState claude;
        std::string text;
    } rows[] = {
        // After an upgrade that found no record of either file.
        {"both unverified, Brimlet's line installed",
            {"statusline-original.json.set-aside-unverified",
                "statusline-wrapped.set-aside-unverified"},
            HookState::Installed,
            suspect + folder + "statusline-original.json.set-aside-unverified, " + folder
                + "statusline-wrapped.set-aside-unverified and Claude Code shows Brimlet's own "
                  "status line."
                + look + useIt + folder
                + "statusline-original.json.set-aside-unverified holds. This line goes once it is "
                  "deleted."},
        {"both unverified, nothing installed",
            {"statusline-original.json.set-aside-unverified",
                "statusline-wrapped.set-aside-unverified"},
            HookState::NotInstalled,
            suspect + folder + "statusline-original.json.set-aside-unverified, " + folder
                + "statusline-wrapped.set-aside-unverified, where nothing runs it, and did not put "
                  "it back into ~/.claude/settings.json."
                + look + useIt + folder
                + "statusline-original.json.set-aside-unverified holds. This line goes once it is "
                  "deleted."},
        // The first of several saved settings is named.
        {"two saved settings",
            {"statusline-original.json.set-aside-changed",
                "statusline-original.json.set-aside-changed-2"},
            HookState::NotInstalled,
            suspect + folder + "statusline-original.json.set-aside-changed, " + folder
                + "statusline-original.json.set-aside-changed-2, where nothing runs it, and did "
                  "not put it back into ~/.claude/settings.json."
                + look + useIt + folder
                + "statusline-original.json.set-aside-changed holds. This line goes once it is "
                  "deleted."},
        // The saved command alone is no setting to put anywhere.
        {"the command alone", {"statusline-wrapped.set-aside-kept-open"}, HookState::Installed,
            suspect + folder
                + "statusline-wrapped.set-aside-kept-open and Claude Code shows Brimlet's own "
                  "status line."
                + look + "; this line goes once it is deleted."},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<std::filesystem::path> files;
        for (const auto &name : row.names) {
            // folder ends in '/', so plain concatenation gives full paths.
            files.push_back(folder + name);
        }
        EXPECT_EQ(AgentHooksStatus::setAsideText(files, row.claude), row.text);
    }
}

TEST(AgentHooksStatusTest, ASupportFolderOfAnotherUserSaysWhatItsScriptsDo)
{
    using HooksLeft = AgentHooksStatus::HooksLeft;
    // For another user's support folder, HooksLeft::Some asks the user to remove the hooks above
    // because the agents would run that user's scripts, while None says no hooks are in the
    // settings. Both then say nothing is installed and no approvals are answered until the folder
    // goes.
    const SupportFolderFault folder{SupportFolderProblem::AnotherUsers, "/home/ann/Brimlet"};
    EXPECT_EQ(
        AgentHooksStatus::supportFolderText(folder, HookScriptsOwner::AnotherUser, HooksLeft::Some),
        "/home/ann/Brimlet belongs to another user or leads into their folder. While Brimlet's "
        "hooks are in your agents' settings, the agents run scripts that user controls, as you, "
        "at every hook, and Brimlet cannot stop them: remove the hooks above. Until the folder "
        "is removed (by an administrator, if you may not), Brimlet installs nothing and answers "
        "no approvals, and the agents ask in their terminals.");
    EXPECT_EQ(
        AgentHooksStatus::supportFolderText(folder, HookScriptsOwner::AnotherUser, HooksLeft::None),
        "/home/ann/Brimlet belongs to another user or leads into their folder. None of Brimlet's "
        "hooks are in your agents' settings. Until the folder is removed (by an administrator, "
        "if you may not), Brimlet installs nothing and answers no approvals, and the agents ask "
        "in their terminals.");
    // Something of another user's inside the user's own folder: the scripts are still theirs.
    const SupportFolderFault spool{
        SupportFolderProblem::AnotherUsers, "/home/ann/Brimlet/claude-spool"};
    // When the fault is an item inside the user's own folder and the scripts are the user's, the
    // text warns only that its owner could answer requests through it. The text is the same
    // whichever HooksLeft is given.
    for (const auto left : {HooksLeft::None, HooksLeft::Some}) {
        EXPECT_EQ(AgentHooksStatus::supportFolderText(spool, HookScriptsOwner::User, left),
            "/home/ann/Brimlet/claude-spool belongs to another user, who could answer your "
            "agents' requests through it. Until it is removed (by an administrator, if you may "
            "not), Brimlet answers no approvals and the agents ask in their terminals.");
    }
}

TEST(AgentHooksStatusTest, WhatCanBeNeitherWrittenAgainNorSetAsideSaysWhoCanDeleteIt)
{
    using HooksLeft = AgentHooksStatus::HooksLeft;
    // For a file that can be neither rewritten nor moved aside, Some adds the instruction to
    // remove the hooks and None says none are left; the rest of the text is shared.
    const SupportFolderFault saved{
        SupportFolderProblem::CannotWriteAgain, "/home/ann/Brimlet/statusline-wrapped"};
    EXPECT_EQ(AgentHooksStatus::supportFolderText(saved, HookScriptsOwner::User, HooksLeft::Some),
        "/home/ann/Brimlet/statusline-wrapped may have been changed by another user, and Brimlet "
        "can neither write it again nor move it out of the way; your agents may run it as you: "
        "remove the hooks above. Until it is deleted (by an administrator, if you may not), "
        "Brimlet answers no approvals and the agents ask in their terminals.");
    EXPECT_EQ(AgentHooksStatus::supportFolderText(saved, HookScriptsOwner::User, HooksLeft::None),
        "/home/ann/Brimlet/statusline-wrapped may have been changed by another user, and Brimlet "
        "can neither write it again nor move it out of the way. None of Brimlet's hooks are in "
        "your agents' settings. Until it is deleted (by an administrator, if you may not), "
        "Brimlet answers no approvals and the agents ask in their terminals.");
}

TEST(AgentHooksStatusTest, TheSupportFolderLineSaysWhatIsSoNow)
{
    const std::filesystem::path support = "/home/ann/Brimlet";
    const SupportFolderFault theirs{SupportFolderProblem::AnotherUsers, support};
    // Where the line keeps room for: the folder, and a request in a spool.
    const SupportFolderFault link{
        SupportFolderProblem::SymbolicLink, support / "codex-spool/perm-4194304-AbCdEfGhIj.json"};
    // saved is the status-line copy kept in the support folder; the rows pass it as seen, as
    // unseen, or as both.
    const auto saved = support / "statusline-original.json";
    const std::vector<std::filesystem::path> aside{
        support / "statusline-original.json.set-aside-open-to-others"};
    // SupportFolderFacts is filled positionally in this order: fault, script owner, Claude state,
    // Codex state, seen saved copy, set-aside files, a copy path given even when the folder could
    // not be looked into, and other users' items.
    constexpr auto none = HookState::NotInstalled;
    constexpr auto installed = HookState::Installed;
    constexpr auto another = HookScriptsOwner::AnotherUser;
    constexpr auto user = HookScriptsOwner::User;
    // Expected when the saved copy is seen in another user's folder after Claude's hooks are gone;
    // notPutBackUnread is expected when only the seventh field names the copy.
    const std::string notPutBack =
        "Your own status line was not put back into ~/.claude/settings.json: that user could "
        "have changed the copy Brimlet saved at /home/ann/Brimlet/statusline-original.json, so "
        "look at it before you use it again.";
    const std::string notPutBackUnread =
        "Your own status line, if you had one, was not put back into ~/.claude/settings.json: "
        "Brimlet saved it at /home/ann/Brimlet/statusline-original.json, where you cannot read it "
        "and that user could have changed it. Ask an administrator for it, and look at it before "
        "you use it again.";
    // Any hooks left, Outdated or Unreadable included, give "remove the hooks above", and none
    // left give "None of". The not-put-back sentence needs Claude's hooks gone and a saved copy in
    // another user's folder. A seen copy outranks an unseen one, and each further paragraph
    // follows a blank line.
    const struct {
        const char *name;
        SupportFolderFacts facts;
        std::vector<std::string> says;
        std::vector<std::string> saysNot;
    } rows[] = {
        {"nothing to say", {std::nullopt, user, installed, installed, saved, {}, std::nullopt, {}},
            {}, {}},
        {"their folder, both agents' hooks in",
            {theirs, another, installed, installed, saved, {}, std::nullopt, {}},
            {"remove the hooks above"}, {"None of", "not put back"}},
        {"their folder, Claude removed and Codex still in",
            {theirs, another, none, HookState::Outdated, saved, {}, std::nullopt, {}},
            {"remove the hooks above", notPutBack}, {"None of"}},
        {"their folder, both removed", {theirs, another, none, none, saved, {}, std::nullopt, {}},
            {"None of Brimlet's hooks are in your agents' settings", notPutBack},
            {"remove the hooks"}},
        {"their folder, both removed, nothing saved there",
            {theirs, another, none, none, std::nullopt, {}, std::nullopt, {}},
            {"None of Brimlet's hooks are in your agents' settings"},
            {"status line", "remove the hooks"}},
        {"their folder, a file that cannot be read may hold hooks",
            {theirs, another, none, HookState::Unreadable, saved, {}, std::nullopt, {}},
            {"remove the hooks above", notPutBack}, {"None of"}},
        {"a link in the user's own folder after Remove",
            {link, user, none, none, saved, aside, std::nullopt, {}},
            {"/home/ann/Brimlet/codex-spool/perm-4194304-AbCdEfGhIj.json is a symbolic link",
                "\n\nYour saved status line could have been changed by another user, so Brimlet "
                "set it aside as "
                "/home/ann/Brimlet/statusline-original.json.set-aside-open-to-others, "
                "where nothing runs it, and did not put it back into ~/.claude/settings.json."},
            {"not put back", "Brimlet's own status line"}},
        {"only a set-aside file while installed",
            {std::nullopt, user, installed, none, saved, aside, std::nullopt, {}},
            {"Your saved status line", "Claude Code shows Brimlet's own status line"},
            {"\n", "not put back"}},
        // Remove could not look into the folder: the copy is not seen, but it is still said.
        {"their closed folder, both removed",
            {theirs, another, none, none, std::nullopt, {}, saved, {}},
            {"None of Brimlet's hooks are in your agents' settings", notPutBackUnread},
            {"remove the hooks"}},
        {"their closed folder, Claude removed and Codex still in",
            {theirs, another, none, installed, std::nullopt, {}, saved, {}},
            {"remove the hooks above", notPutBackUnread}, {"None of"}},
        {"their folder open again after Remove",
            {theirs, another, none, none, saved, {}, saved, {}}, {notPutBack}, {"if you had one"}},
        // The user's own folder: what Remove did not put back is kept.
        {"kept as saved after Remove",
            {std::nullopt, user, none, none, std::nullopt,
                {support / "statusline-original.json.set-aside-not-put-back-2",
                    support / "statusline-wrapped.set-aside-not-put-back-2"},
                std::nullopt, {}},
            {"Brimlet kept the status line it saved for you as "
             "/home/ann/Brimlet/statusline-original.json.set-aside-not-put-back-2, "
             "/home/ann/Brimlet/statusline-wrapped.set-aside-not-put-back-2, as it was saved, "
             "without putting it back into ~/.claude/settings.json. Put it back yourself if you "
             "still want it; this line goes once it is deleted."},
            {"another user", "\n"}},
        {"left where it was after Remove",
            {std::nullopt, user, none, none, saved, {}, std::nullopt, {}},
            {"Brimlet's copy of your own status line is still at "
             "/home/ann/Brimlet/statusline-original.json, and ~/.claude/settings.json does not "
             "hold it. Look at it before you use it again, then put it back yourself or delete "
             "it."},
            {"another user"}},
        {"their closed folder, Claude installed again",
            {theirs, another, installed, none, std::nullopt, {}, saved, {}},
            {"remove the hooks above"}, {"status line"}},
    };
    // A single list for this support path covers every line the rows below can produce.
    const auto every = AgentHooksStatus::everySupportFolderLine(support);
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // supportFolderLine puts every paragraph that applies to these facts into one string.
        const std::string line = AgentHooksStatus::supportFolderLine(row.facts);
        // A line is empty exactly when a row expects no fragment, as with no fault and nothing set
        // aside.
        EXPECT_EQ(line.empty(), row.says.empty()) << line;
        for (const auto &part : row.says) {
            EXPECT_NE(line.find(part), std::string::npos) << line << "\nlacks: " << part;
        }
        for (const auto &part : row.saysNot) {
            EXPECT_EQ(line.find(part), std::string::npos) << line << "\nholds: " << part;
        }
        // Lines without other users' paragraphs must match a reserved line exactly.
        EXPECT_NE(std::find(every.begin(), every.end(), line), every.end())
            << "the line keeps no room for it";
    }
}

/// Whether \p every keeps room for \p line, whose last paragraph tells of other users' entries:
/// it holds the same line with such a last paragraph at least as long.
bool keepsRoomFor(const std::vector<std::string> &every, const std::string &line)
{
    // before keeps the line up to and including its last blank-line break, or is empty for a
    // single paragraph; for "A\n\nB" it is "A\n\n".
    const auto split = line.rfind("\n\n");
    const std::string before = split == std::string::npos ? "" : line.substr(0, split + 2);
    return std::any_of(every.begin(), every.end(), [&](const std::string &kept) {
        // A kept line qualifies if it starts with before, has no further break, and ends with the
        // plural administrator sentence, so that its last paragraph stands in for the others'
        // text. It must also be at least as long as the line, so the room it reserves covers it.
        return kept.starts_with(before) && kept.find("\n\n", before.size()) == std::string::npos
            && kept.ends_with("ask an administrator to remove them.") && kept.size() >= line.size();
    });
}

TEST(AgentHooksStatusTest, WhatOfOtherUsersStandsSetAsideIsSaidAsTheirsAndCountedWhenMany)
{
    const std::filesystem::path support = "/home/ann/.local/share/Brimlet";
    const auto aside = support / "claude-hook.sh.set-aside-another-users";
    // 3000 entries check that many items are counted rather than listed.
    std::vector<std::filesystem::path> thousands;
    for (int number = 1; number <= 3000; ++number) {
        thousands.push_back(aside.string() + "-" + std::to_string(number));
    }
    // One item names its path and its owner in parentheses, dropping the parentheses when the
    // owner has no name. Two or more items give a count, the folder and the *.set-aside-* pattern,
    // with owners joined by "and". With five owners, three names are shown and then "and 2 more".
    const struct {
        const char *name;
        OthersSetAside others;
        std::string text;
    } rows[] = {
        {"none", {}, ""},
        {"one of one user's", {{aside}, {"nobody"}},
            "/home/ann/.local/share/Brimlet/claude-hook.sh.set-aside-another-users belongs to "
            "another user (nobody). Brimlet does not use it; if you cannot delete it, ask an "
            "administrator to remove it."},
        {"one whose owner has no name to tell", {{aside}, {}},
            "/home/ann/.local/share/Brimlet/claude-hook.sh.set-aside-another-users belongs to "
            "another user. Brimlet does not use it; if you cannot delete it, ask an administrator "
            "to remove it."},
        {"two of two users", {{aside, aside.string() + "-2"}, {"bob", "nobody"}},
            "2 items named *.set-aside-* in /home/ann/.local/share/Brimlet belong to other users "
            "(bob and nobody). Brimlet does not use them; if you cannot delete them, ask an "
            "administrator to remove them."},
        {"thousands of five users", {thousands, {"amy", "bob", "cy", "dee", "nobody"}},
            "3000 items named *.set-aside-* in /home/ann/.local/share/Brimlet belong to other "
            "users (amy, bob, cy and 2 more). Brimlet does not use them; if you cannot delete "
            "them, ask an administrator to remove them."},
    };
    const auto every = AgentHooksStatus::everySupportFolderLine(support);
    // Another user's folder with both hooks removed and a set-aside file, so the line carries
    // several paragraphs before the others' paragraph.
    const SupportFolderFault theirs{SupportFolderProblem::AnotherUsers, support};
    const std::vector<std::filesystem::path> usersOwn{
        support / "statusline-original.json.set-aside-open-to-others"};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // othersSetAsideText alone gives exactly the paragraph that the line ends with below.
        EXPECT_EQ(AgentHooksStatus::othersSetAsideText(row.others), row.text);
        // With nothing set aside there is no paragraph to place or measure.
        if (row.text.empty()) {
            continue;
        }
        // The last paragraph, after all else the line says, and the line keeps room for it.
        for (const SupportFolderFacts &facts :
            {SupportFolderFacts{std::nullopt, HookScriptsOwner::User, HookState::Installed,
                 HookState::Installed, std::nullopt, {}, std::nullopt, row.others},
                SupportFolderFacts{theirs, HookScriptsOwner::AnotherUser, HookState::NotInstalled,
                    HookState::NotInstalled, support / "statusline-original.json", usersOwn,
                    std::nullopt, row.others}}) {
            // This runs once with nothing else to say and once with a fault, a saved copy and
            // set-aside files. Either way, the others' text is the whole line or its last
            // paragraph after a blank line.
            const auto line = AgentHooksStatus::supportFolderLine(facts);
            EXPECT_TRUE(line == row.text || line.ends_with("\n\n" + row.text)) << line;
            // The reserved lines cannot hold every count and owner list, so keepsRoomFor checks by
            // paragraph and length instead of by equality.
            EXPECT_TRUE(keepsRoomFor(every, line)) << line;
        }
    }
}

TEST(AgentHooksStatusTest, AFolderOnTheWaySaysWhoseItIsAndHowToCloseIt)
{
    using HooksLeft = AgentHooksStatus::HooksLeft;
    // The path holds an apostrophe, so the chmod command wraps it in single quotes and writes the
    // apostrophe as '\'' (close, escaped quote, reopen), which keeps the command usable when
    // pasted into a shell.
    const SupportFolderFault open{
        SupportFolderProblem::ParentOpenToOthers, "/home/ann's files/.local"};
    // A parent folder owned by another user has no chmod to offer, only a request to an
    // administrator.
    const SupportFolderFault theirs{SupportFolderProblem::ParentOfAnotherUser, "/home/ann"};
    // With HooksLeft::ByAnotherPath the hooks reach the folder another way, so the text says the
    // agents run the user's own scripts. It gives no removal instruction, only the fix for the
    // folder on the way.
    const struct {
        const char *name;
        SupportFolderFault fault;
        HooksLeft left;
        const char *text;
    } rows[] = {
        {"open, with hooks", open, HooksLeft::Some,
            "/home/ann's files/.local is on the way to Brimlet's folder and others can write to "
            "it, so they could put a folder of their own in place of Brimlet's, whose scripts "
            "your agents would run as you. Remove the hooks above, or close the folder to "
            "others: chmod go-w '/home/ann'\\''s files/.local'. Until then, Brimlet installs "
            "nothing and answers no approvals, and the agents ask in their terminals."},
        {"open, without hooks", open, HooksLeft::None,
            "/home/ann's files/.local is on the way to Brimlet's folder and others can write to "
            "it, so they could put a folder of their own in place of Brimlet's. None of "
            "Brimlet's hooks are in your agents' settings. Close the folder to others: chmod "
            "go-w '/home/ann'\\''s files/.local'. Until then, Brimlet installs nothing and "
            "answers no approvals, and the agents ask in their terminals."},
        {"another user's, with hooks", theirs, HooksLeft::Some,
            "/home/ann is on the way to Brimlet's folder and belongs to another user, who could "
            "put a folder of their own in place of Brimlet's, whose scripts your agents would "
            "run as you: remove the hooks above. Until it is yours or the system's (ask an "
            "administrator), Brimlet installs nothing and answers no approvals, and the agents "
            "ask in their terminals."},
        {"another user's, without hooks", theirs, HooksLeft::None,
            "/home/ann is on the way to Brimlet's folder and belongs to another user, who could "
            "put a folder of their own in place of Brimlet's. None of Brimlet's hooks are in "
            "your agents' settings. Until it is yours or the system's (ask an administrator), "
            "Brimlet installs nothing and answers no approvals, and the agents ask in their "
            "terminals."},
        // Installed by a path that avoids it: the agents run the user's own scripts.
        {"open, with hooks by another path", open, HooksLeft::ByAnotherPath,
            "/home/ann's files/.local is on the way to Brimlet's folder and others can write to "
            "it, so they could put a folder of their own in place of Brimlet's. Brimlet's hooks "
            "in your agents' settings reach your folder by another path, so your agents run your "
            "own scripts. Close the folder to others: chmod go-w '/home/ann'\\''s files/.local'. "
            "Until then, Brimlet installs nothing and answers no approvals, and the agents ask "
            "in their terminals."},
        {"another user's, with hooks by another path", theirs, HooksLeft::ByAnotherPath,
            "/home/ann is on the way to Brimlet's folder and belongs to another user, who could "
            "put a folder of their own in place of Brimlet's. Brimlet's hooks in your agents' "
            "settings reach your folder by another path, so your agents run your own scripts. "
            "Until it is yours or the system's (ask an administrator), Brimlet installs nothing "
            "and answers no approvals, and the agents ask in their terminals."},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(
            AgentHooksStatus::supportFolderText(row.fault, HookScriptsOwner::AnotherUser, row.left),
            row.text);
    }
    // Another path to the folder avoids only what is on the way: what is in it, it reaches too.
    const SupportFolderFault script{
        SupportFolderProblem::CannotWriteAgain, "/home/ann/.local/share/Brimlet/claude-hook.sh"};
    for (const auto &fault : {theirs, script}) {
        // With Claude Outdated, some hooks remain. hooksAvoidTheFault lets the line say they run
        // the user's own scripts when the fault is a parent on the way, but not when the fault is
        // a script inside the folder, which any path reaches.
        const SupportFolderFacts facts{fault, HookScriptsOwner::AnotherUser, HookState::Outdated,
            HookState::NotInstalled, std::nullopt, {}, std::nullopt, {},
            /*hooksAvoidTheFault=*/true};
        EXPECT_EQ(AgentHooksStatus::supportFolderLine(facts).find("your own scripts")
                != std::string::npos,
            fault == theirs)
            << AgentHooksStatus::supportFolderLine(facts);
    }
}

} // namespace
} // namespace brimlet
