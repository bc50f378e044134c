#include "core/settings/AgentHooksStatus.h"

#include "core/agents/supportfolder/SetAside.h"
#include "core/agents/supportfolder/SupportDirectory.h"
#include "core/settings/SettingsKeys.h"

#include <algorithm>
#include <set>
#include <utility>

namespace brimlet {

namespace {

/// Every reason an installation or a removal fails for.
constexpr InstallError::Reason kInstallErrorReasons[] = {InstallError::Reason::NotAnObject,
    InstallError::Reason::UnexpectedHooks, InstallError::Reason::CannotRead,
    InstallError::Reason::CannotWrite, InstallError::Reason::SupportDirectoryNotOurs,
    InstallError::Reason::HelperMissing, InstallError::Reason::CannotWriteScripts,
    InstallError::Reason::CannotBackUp, InstallError::Reason::CannotWriteConfiguration};

/// Every problem the support folder's check reports.
constexpr SupportFolderProblem kSupportFolderProblems[] = {SupportFolderProblem::AnotherUsers,
    SupportFolderProblem::SymbolicLink, SupportFolderProblem::NotAFolder,
    SupportFolderProblem::CannotMakePrivate, SupportFolderProblem::CannotRemove,
    SupportFolderProblem::CannotWriteAgain, SupportFolderProblem::ParentOpenToOthers,
    SupportFolderProblem::ParentOfAnotherUser, SupportFolderProblem::StaysOpenToOthers,
    SupportFolderProblem::ModeNotKept, SupportFolderProblem::NotAFile};

/// Said once Claude Code's status line is no longer Brimlet's while the user's own was saved in a
/// folder another user controls, from where it is not put back.
std::string notPutBackText(const std::filesystem::path &saved)
{
    return "Your own status line was not put back into ~/.claude/settings.json: that user could "
           "have changed the copy Brimlet saved at "
        + saved.string() + ", so look at it before you use it again.";
}

/// Said while Brimlet's hooks are out of Claude Code's settings and the copy of the user's own
/// status line that Brimlet saved is still at its name in the user's folder: removal could not
/// move it aside, or the hooks were taken out by hand.
std::string leftInPlaceText(const std::filesystem::path &saved)
{
    return "Brimlet's copy of your own status line is still at " + saved.string()
        + ", and ~/.claude/settings.json does not hold it. Look at it before you use it again, "
          "then put it back yourself or delete it.";
}

/// Said once Claude Code's status line is no longer Brimlet's while the user's own, if there
/// was one, was saved in a folder another user controls that the user cannot read.
std::string notPutBackUnreadText(const std::filesystem::path &saved)
{
    return "Your own status line, if you had one, was not put back into ~/.claude/settings.json: "
           "Brimlet saved it at "
        + saved.string()
        + ", where you cannot read it and that user could have changed it. Ask an administrator "
          "for it, and look at it before you use it again.";
}

/// "a", "a and b", "a, b and c", "a, b, c and 2 more".
std::string listed(const std::vector<std::string> &names)
{
    constexpr std::size_t kMostNamed = 3;
    const std::size_t named = names.size() > kMostNamed ? kMostNamed : names.size();
    std::string text;
    for (std::size_t index = 0; index < named; ++index) {
        const bool last = index + 1 == named && names.size() <= kMostNamed;
        text += (index == 0 ? "" : (last ? " and " : ", ")) + names[index];
    }
    if (names.size() > kMostNamed) {
        text += " and " + std::to_string(names.size() - kMostNamed) + " more";
    }
    return text;
}

/// Whose \p count entries set aside in the support folder are, the first of them \p first, and
/// what to do about them.
std::string othersText(
    std::size_t count, const std::filesystem::path &first, const std::vector<std::string> &owners)
{
    const std::string whose = owners.empty()
        ? "another user"
        : (owners.size() == 1 ? "another user (" : "other users (") + listed(owners) + ")";
    if (count == 1) {
        return first.string() + " belongs to " + whose
            + ". Brimlet does not use it; if you cannot delete it, ask an administrator to remove "
              "it.";
    }
    // There may be thousands, under names another user chose: counted, never listed.
    return std::to_string(count) + " items named *" + std::string(SetAside::kMark) + "* in "
        + first.parent_path().string() + " belong to " + whose
        + ". Brimlet does not use them; if you cannot delete them, ask an administrator to remove "
          "them.";
}

/// Said while every hook of Brimlet's reaches the support folder by another path than the one
/// with the fault.
constexpr std::string_view kByAnotherPath =
    "Brimlet's hooks in your agents' settings reach your folder by another path, so your agents "
    "run your own scripts. ";

/// Whether hooks that reach the support folder by another path than its own may avoid \p problem:
/// one on the way to it, or at the folder's own name. What is in the folder, any path reaches.
bool mayBeAvoidedByAnotherPath(SupportFolderProblem problem)
{
    return problem == SupportFolderProblem::ParentOfAnotherUser
        || problem == SupportFolderProblem::ParentOpenToOthers
        || problem == SupportFolderProblem::AnotherUsers;
}

/// A user name as long as the system's tools usually let one be, for the room the line keeps.
constexpr std::string_view kLongUserName = "abcdefghijklmnopqrstuvwxyzabcdef";

} // namespace

AgentHooksStatus AgentHooksStatus::from(AgentKind agent, HookState state, HookScriptsOwner scripts)
{
    if (state != HookState::Unreadable) {
        return from(agent, state == HookState::Installed, state == HookState::Outdated, scripts);
    }
    // Either key could only fail, leaving the file as it is: the fix is the user's, in the file.
    AgentHooksStatus status;
    status.text = "Unreadable";
    status.isPrimary = true;
    status.footer = agent == AgentKind::Claude ? AgentsTabText::kClaudeUnreadableFooter
                                               : AgentsTabText::kCodexUnreadableFooter;
    return status;
}

AgentHooksStatus AgentHooksStatus::from(
    AgentKind agent, bool installed, bool outdated, HookScriptsOwner scripts)
{
    const bool registered = installed || outdated;
    AgentHooksStatus status;
    switch (scripts) {
    case HookScriptsOwner::User:
        status.text = installed ? "Installed" : (outdated ? "Needs update" : "Not installed");
        status.isPrimary = installed;
        status.showsUpdate = outdated;
        status.toggle = registered ? Toggle::Remove : Toggle::Install;
        break;
    case HookScriptsOwner::AnotherUser:
        // Updating or installing is refused there; what is registered runs another user's
        // scripts at every hook, so taking it out is the one thing to offer.
        status.text = registered ? "Unsafe" : "Not installed";
        status.isPrimary = registered;
        status.toggle = registered ? Toggle::Remove : Toggle::None;
        break;
    }
    switch (status.toggle) {
    case Toggle::None:
        break;
    case Toggle::Install:
        status.toggleTitle = "Install";
        break;
    case Toggle::Remove:
        status.toggleTitle = "Remove";
        break;
    }
    if (agent == AgentKind::Claude) {
        status.footer = AgentsTabText::kClaudeFooter;
    } else if (installed && scripts == HookScriptsOwner::User) {
        // Codex is to be told to trust the hooks only when they run our own scripts.
        status.footer = AgentsTabText::kCodexTrustFooter;
    }
    return status;
}

std::vector<AgentHooksStatus> AgentHooksStatus::everyStatus(AgentKind agent)
{
    std::vector<AgentHooksStatus> statuses;
    for (const auto scripts : {HookScriptsOwner::User, HookScriptsOwner::AnotherUser}) {
        for (const bool installed : {false, true}) {
            for (const bool outdated : {false, true}) {
                statuses.push_back(from(agent, installed, outdated, scripts));
            }
        }
        statuses.push_back(from(agent, HookState::Unreadable, scripts));
    }
    return statuses;
}

std::vector<std::string> AgentHooksStatus::everyErrorText(AgentKind agent)
{
    std::vector<std::string> texts;
    for (const auto reason : kInstallErrorReasons) {
        for (const bool changedFiles : {false, true}) {
            texts.push_back(errorText(agent, InstallError(reason, changedFiles)));
        }
    }
    return texts;
}

std::string AgentHooksStatus::errorText(AgentKind agent, const InstallError &error)
{
    const bool claude = agent == AgentKind::Claude;
    const std::string file = claude ? "~/.claude/settings.json" : "~/.codex/hooks.json";
    const auto told = [&](std::string failed, std::string_view whenChanged) {
        // The configuration file is written last and atomically: a failure never changed it.
        return failed + "; "
            + (error.changedFiles() ? std::string(whenChanged) : "nothing was changed.");
    };
    const std::string notChanged = file + " was not changed.";
    constexpr std::string_view scriptsOnly =
        "it was not changed, but Brimlet's scripts were updated.";
    switch (error.reason()) {
    case InstallError::Reason::NotAnObject:
    case InstallError::Reason::UnexpectedHooks:
    case InstallError::Reason::CannotRead:
        return told(claude ? "Couldn't read " + file
                           : "Couldn't read " + file + " (it must be a JSON object)",
            notChanged);
    case InstallError::Reason::CannotWrite:
        return told("Couldn't write " + file, notChanged);
    case InstallError::Reason::CannotWriteConfiguration:
        return told("Couldn't write " + file, scriptsOnly);
    case InstallError::Reason::CannotBackUp:
        return told("Couldn't back up " + file, scriptsOnly);
    case InstallError::Reason::CannotWriteScripts:
        return told("Couldn't write Brimlet's hook scripts", notChanged);
    case InstallError::Reason::SupportDirectoryNotOurs:
        return told("Brimlet's scripts folder belongs to another user", notChanged);
    case InstallError::Reason::HelperMissing:
        return told("Brimlet's helper program " + std::string(SupportDirectory::kJsonValueTool)
                + " is missing",
            notChanged);
    }
    return told("Couldn't change " + file, notChanged);
}

std::string AgentHooksStatus::supportFolderText(
    const SupportFolderFault &fault, HookScriptsOwner scripts, HooksLeft left)
{
    const std::string path = fault.path.string();
    constexpr std::string_view meanwhile =
        "Brimlet answers no approvals and the agents ask in their terminals";
    switch (fault.problem) {
    case SupportFolderProblem::AnotherUsers:
        if (scripts == HookScriptsOwner::AnotherUser) {
            constexpr std::string_view until =
                "Until the folder is removed (by an administrator, if you may not), Brimlet "
                "installs nothing and answers no approvals, and the agents ask in their "
                "terminals.";
            if (left == HooksLeft::None) {
                return path + " belongs to another user or leads into their folder. None of "
                    + "Brimlet's hooks are in your agents' settings. " + std::string(until);
            }
            if (left == HooksLeft::ByAnotherPath) {
                return path + " belongs to another user or leads into their folder. "
                    + std::string(kByAnotherPath) + std::string(until);
            }
            // The hook commands name scripts in that folder: the agents run them, not Brimlet,
            // so only taking the hooks out or mending the folder ends it.
            return path + " belongs to another user or leads into their folder. While Brimlet's "
                + "hooks are in your agents' settings, the agents run scripts that user "
                + "controls, as you, at every hook, and Brimlet cannot stop them: remove the "
                + "hooks above. " + std::string(until);
        }
        return path + " belongs to another user, who could answer your agents' requests through "
            + "it. Until it is removed (by an administrator, if you may not), "
            + std::string(meanwhile) + ".";
    case SupportFolderProblem::SymbolicLink:
        return path + " is a symbolic link, which could lead your agents' requests elsewhere. "
            + "Until it is deleted, " + std::string(meanwhile) + ".";
    case SupportFolderProblem::NotAFolder:
        return path + " is not a folder. Until it is removed, " + std::string(meanwhile) + ".";
    case SupportFolderProblem::CannotMakePrivate:
        return "Brimlet cannot make " + path + " private, so others could answer your agents' "
            + "requests through it. Until only you can write to it, " + std::string(meanwhile)
            + ".";
    case SupportFolderProblem::CannotRemove:
        return path + " may have been put there by another user, and Brimlet cannot remove it. "
            + "Until it is removed, " + std::string(meanwhile) + ".";
    case SupportFolderProblem::StaysOpenToOthers:
        // Its file system takes any mode and keeps none: only another place mends it.
        if (scripts == HookScriptsOwner::AnotherUser) {
            return path + " stays open to others whatever mode Brimlet gives it (its file system "
                + "keeps no permissions), so they could change the scripts your agents run as you"
                + (left == HooksLeft::None
                        ? std::string(". None of Brimlet's hooks are in your agents' settings. ")
                        : std::string(": remove the hooks above. "))
                + "Until only you can write to it, " + std::string(meanwhile) + ".";
        }
        return path + " stays open to others whatever mode Brimlet gives it (its file system "
            + "keeps no permissions), so they could answer your agents' requests through it. "
            + "Until only you can write to it, " + std::string(meanwhile) + ".";
    case SupportFolderProblem::ModeNotKept:
        // Closed to others, but perhaps to the scripts too: requests may not get through.
        return path + " keeps permissions of its own whatever mode Brimlet gives it (its file "
            + "system keeps none), so your agents' requests may not get through it. Until it "
            + "takes the mode Brimlet gives it, " + std::string(meanwhile) + ".";
    case SupportFolderProblem::NotAFile:
        return path + " is not a file, and Brimlet can neither remove it nor move it aside. "
            + "Until it is removed, " + std::string(meanwhile) + ".";
    case SupportFolderProblem::CannotWriteAgain:
        return path + " may have been changed by another user, and Brimlet can neither write it "
            + "again nor move it out of the way"
            + (left == HooksLeft::None
                    ? std::string(". None of Brimlet's hooks are in your agents' settings. ")
                    : std::string("; your agents may run it as you: remove the hooks above. "))
            // Another user's folder with anything in it is not the user's to delete, and its
            // owner cannot reach it inside the user's closed folder.
            + "Until it is deleted (by an administrator, if you may not), " + std::string(meanwhile)
            + ".";
    case SupportFolderProblem::ParentOpenToOthers: {
        // The folder is not Brimlet's to change: only the user, or its owner, may close it.
        const std::string command = "chmod go-w " + SupportDirectory::commandForm(fault.path);
        std::string hooks;
        switch (left) {
        case HooksLeft::None:
            hooks = ". None of Brimlet's hooks are in your agents' settings. Close the folder to "
                    "others: ";
            break;
        case HooksLeft::Some:
            hooks = ", whose scripts your agents would run as you. Remove the hooks above, or "
                    "close the folder to others: ";
            break;
        case HooksLeft::ByAnotherPath:
            hooks = ". " + std::string(kByAnotherPath) + "Close the folder to others: ";
            break;
        }
        return path + " is on the way to Brimlet's folder and others can write to it, so they "
            + "could put a folder of their own in place of Brimlet's" + hooks + command
            + ". Until then, Brimlet installs nothing and answers no approvals, and "
            + "the agents ask in their terminals.";
    }
    case SupportFolderProblem::ParentOfAnotherUser: {
        std::string hooks;
        switch (left) {
        case HooksLeft::None:
            hooks = ". None of Brimlet's hooks are in your agents' settings. ";
            break;
        case HooksLeft::Some:
            hooks = ", whose scripts your agents would run as you: remove the hooks above. ";
            break;
        case HooksLeft::ByAnotherPath:
            hooks = ". " + std::string(kByAnotherPath);
            break;
        }
        return path + " is on the way to Brimlet's folder and belongs to another user, who could "
            + "put a folder of their own in place of Brimlet's" + hooks
            + "Until it is yours or the system's (ask an administrator), Brimlet installs "
            + "nothing and answers no approvals, and the agents ask in their terminals.";
    }
    }
    return path + ": " + std::string(meanwhile) + ".";
}

std::string AgentHooksStatus::setAsideText(
    const std::vector<std::filesystem::path> &files, HookState claude)
{
    // What removal could not read is the user's alone; anything else another user may have
    // changed.
    const std::string unreadableMark =
        std::string(SetAside::kMark) + std::string(SetAside::kUnreadable);
    const std::string notPutBackMark =
        std::string(SetAside::kMark) + std::string(SetAside::kNotPutBack);
    const std::string original =
        std::string(SupportDirectory::kStatusLineOriginal) + std::string(SetAside::kMark);
    std::string unreadable;
    std::string notPutBack;
    std::string suspect;
    // The first saved setting among them: the user may put it back by hand.
    std::optional<std::filesystem::path> suspectOriginal;
    for (const auto &file : files) {
        const std::string name = file.filename().string();
        const bool isUnreadable = name.find(unreadableMark) != std::string::npos;
        const bool isNotPutBack = name.find(notPutBackMark) != std::string::npos;
        const bool isSuspect = !isUnreadable && !isNotPutBack;
        if (isSuspect && name.starts_with(original) && !suspectOriginal) {
            suspectOriginal = file;
        }
        auto &listed = isUnreadable ? unreadable : (isNotPutBack ? notPutBack : suspect);
        listed += (listed.empty() ? "" : ", ") + file.string();
    }
    std::string text;
    if (!suspect.empty()) {
        // Brimlet's status line runs in place of the user's only while it is installed; once it
        // is not, the user's own is not in Claude Code's settings either while the copy that
        // would have gone back stands set aside.
        const std::string_view meanwhile = claude == HookState::Installed
            ? " and Claude Code shows Brimlet's own status line."
            : (suspectOriginal ? ", where nothing runs it, and did not put it back into "
                                 "~/.claude/settings.json."
                               : ", where nothing runs it.");
        const std::string howToUse = suspectOriginal
            ? "; to use it, set \"statusLine\" in ~/.claude/settings.json to what "
                + suspectOriginal->string() + " holds. This line"
            : "; this line";
        text = "Your saved status line could have been changed by another user, so Brimlet set "
               "it aside as "
            + suspect + std::string(meanwhile) + " Look at it before you use it again" + howToUse
            + " goes once it is deleted.";
    }
    if (!unreadable.empty()) {
        text += std::string(text.empty() ? "" : " ")
            + "Brimlet could not read the status line it saved for you, so it did not put it "
              "back into ~/.claude/settings.json and set it aside as "
            + unreadable + ". Make it readable to use it again; this line goes once it is deleted.";
    }
    if (!notPutBack.empty()) {
        text += std::string(text.empty() ? "" : " ")
            + "Brimlet kept the status line it saved for you as " + notPutBack
            + ", as it was saved, without putting it back into ~/.claude/settings.json. Put it "
              "back yourself if you still want it; this line goes once it is deleted.";
    }
    return text;
}

std::string AgentHooksStatus::othersSetAsideText(const OthersSetAside &others)
{
    if (others.paths.empty()) {
        return {};
    }
    return othersText(others.paths.size(), others.paths.front(), others.owners);
}

std::string AgentHooksStatus::supportFolderLine(const SupportFolderFacts &facts)
{
    // A file that cannot be read may still hold them.
    HooksLeft left =
        facts.claude == HookState::NotInstalled && facts.codex == HookState::NotInstalled
        ? HooksLeft::None
        : HooksLeft::Some;
    // Only a fault on the way to the folder can be avoided by another path to it; what is in the
    // folder is the same whichever path leads there.
    if (left == HooksLeft::Some && facts.hooksAvoidTheFault && facts.fault
        && mayBeAvoidedByAnotherPath(facts.fault->problem)) {
        left = HooksLeft::ByAnotherPath;
    }
    std::string line = facts.fault ? supportFolderText(*facts.fault, facts.scripts, left) : "";
    // Removal restores no status line from a folder another user controls.
    if (facts.scripts == HookScriptsOwner::AnotherUser && facts.claude == HookState::NotInstalled) {
        if (facts.savedStatusLine) {
            line += (line.empty() ? "" : " ") + notPutBackText(*facts.savedStatusLine);
        } else if (facts.unreadSavedStatusLine) {
            line += (line.empty() ? "" : " ") + notPutBackUnreadText(*facts.unreadSavedStatusLine);
        }
    }
    // In the user's own folder removal sets aside a copy it does not put back; one still at its
    // name could not be moved, or was left by hooks taken out by hand.
    if (facts.scripts == HookScriptsOwner::User && facts.claude == HookState::NotInstalled
        && facts.savedStatusLine) {
        line += (line.empty() ? "" : " ") + leftInPlaceText(*facts.savedStatusLine);
    }
    for (const auto &paragraph :
        {setAsideText(facts.setAside, facts.claude), othersSetAsideText(facts.othersSetAside)}) {
        if (!paragraph.empty()) {
            line += (line.empty() ? "" : "\n\n") + paragraph;
        }
    }
    return line;
}

std::vector<std::string> AgentHooksStatus::everySupportFolderLine(
    const std::filesystem::path &supportDirectory)
{
    // The folder itself, and the longest name the scripts give an entry of theirs.
    const std::filesystem::path places[] = {
        supportDirectory, supportDirectory / "codex-spool" / "perm-4194304-AbCdEfGhIj.json"};
    std::vector<std::optional<SupportFolderFault>> faults{std::nullopt};
    for (const auto problem : kSupportFolderProblems) {
        for (const auto &place : places) {
            faults.push_back(SupportFolderFault{problem, place});
        }
    }
    const auto setAside = [&](std::string_view name) {
        return supportDirectory
            / (std::string(name) + std::string(SetAside::kMark) + "open-to-others");
    };
    const auto unreadable = supportDirectory
        / (std::string(SupportDirectory::kStatusLineOriginal) + std::string(SetAside::kMark)
            + std::string(SetAside::kUnreadable) + "-2");
    const auto notPutBack = [&](std::string_view name) {
        return supportDirectory
            / (std::string(name) + std::string(SetAside::kMark) + std::string(SetAside::kNotPutBack)
                + "-2");
    };
    const std::vector<std::filesystem::path> setAsides[] = {{},
        {setAside(SupportDirectory::kStatusLineOriginal)},
        {setAside(SupportDirectory::kStatusLineOriginal),
            setAside(SupportDirectory::kStatusLineWrapped)},
        {unreadable},
        {notPutBack(SupportDirectory::kStatusLineOriginal),
            notPutBack(SupportDirectory::kStatusLineWrapped)},
        {setAside(SupportDirectory::kStatusLineOriginal),
            setAside(SupportDirectory::kStatusLineWrapped), unreadable,
            notPutBack(SupportDirectory::kStatusLineOriginal),
            notPutBack(SupportDirectory::kStatusLineWrapped)}};
    const auto saved = supportDirectory / SupportDirectory::kStatusLineOriginal;
    // None, seen there, or where the folder could not be read.
    const std::pair<std::optional<std::filesystem::path>, std::optional<std::filesystem::path>>
        savedStatusLines[] = {
            {std::nullopt, std::nullopt}, {saved, std::nullopt}, {std::nullopt, saved}};
    std::vector<std::string> lines;
    std::set<std::string> listed;
    const auto add = [&](std::string line) {
        if (listed.insert(line).second) {
            lines.push_back(std::move(line));
        }
    };
    for (const auto &fault : faults) {
        for (const auto scripts : {HookScriptsOwner::User, HookScriptsOwner::AnotherUser}) {
            // The scripts are another user's only with a fault that may lead the hooks to
            // what they wrote.
            if (scripts == HookScriptsOwner::AnotherUser
                && !(fault
                    && SupportDirectory::hooksMayRunAnotherUsersFiles(*fault, supportDirectory))) {
                continue;
            }
            const std::vector<bool> avoided = fault && mayBeAvoidedByAnotherPath(fault->problem)
                ? std::vector<bool>{false, true}
                : std::vector<bool>{false};
            for (const auto claude : {HookState::NotInstalled, HookState::Installed}) {
                for (const auto codex : {HookState::NotInstalled, HookState::Installed}) {
                    for (const auto &[seen, unread] : savedStatusLines) {
                        for (const auto &files : setAsides) {
                            for (const bool avoids : avoided) {
                                add(supportFolderLine({fault, scripts, claude, codex, seen, files,
                                    unread, {}, avoids}));
                            }
                        }
                    }
                }
            }
        }
    }
    // What of other users' stands set aside comes last, a paragraph of its own whatever comes
    // before it, so the room kept for the tallest of its forms holds every other: several users'
    // entries, counted, is longer by far than one entry under the longest name the check gives
    // one, or one user's counted.
    const std::string owner(kLongUserName);
    const std::string theirs =
        othersText(100000, setAside(SupportDirectory::kStatusLineOriginal).string() + "-1000",
            {owner, owner, owner, owner});
    const std::size_t withoutTheirs = lines.size();
    for (std::size_t index = 0; index < withoutTheirs; ++index) {
        add(lines[index] + (lines[index].empty() ? "" : "\n\n") + theirs);
    }
    return lines;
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
