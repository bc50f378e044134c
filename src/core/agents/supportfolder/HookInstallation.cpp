#include "core/agents/supportfolder/HookInstallation.h"

#include "core/FileSystem.h"
#include "core/FoldersOnTheWay.h"
#include "core/ForwardingFileSystem.h"
#include "core/agents/supportfolder/ClaudeHooksInstaller.h"
#include "core/agents/supportfolder/ClaudeStatusLineInstaller.h"
#include "core/agents/supportfolder/HookScripts.h"
#include "core/agents/supportfolder/SavedStatusLine.h"
#include "core/agents/supportfolder/SetAside.h"
#include "core/agents/supportfolder/SupportDirectory.h"
#include "core/agents/supportfolder/SupportFolderMemory.h"
#include "core/json/JsonFields.h"
#include "core/text/Trimmed.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <exception>
#include <string_view>

namespace brimlet {
namespace {

using Path = std::filesystem::path;

constexpr std::string_view kBackupSuffix = ".brimlet-backup";
// Agents' configuration files may hold secrets (API keys in "env"), so a new one is private.
constexpr FileMode kNewConfigurationMode = 0600;

struct Script {
    std::string_view name;
    std::string_view text;
};

const Script kClaudeScripts[] = {
    {SupportDirectory::kClaudeHookScript, HookScripts::kClaudeHook},
    {SupportDirectory::kClaudePermissionScript, HookScripts::kClaudePermission},
    {SupportDirectory::kClaudeStatusLineScript, HookScripts::kClaudeStatusLine},
};

const Script kCodexScripts[] = {
    {SupportDirectory::kCodexHookScript, HookScripts::kCodexHook},
    {SupportDirectory::kCodexPermissionScript, HookScripts::kCodexPermission},
};

[[noreturn]] void fail(InstallError::Reason reason)
{
    throw InstallError(reason);
}

/// The configuration as it is now, read through links; nothing when there is no file.
std::optional<std::string> readConfiguration(const FileSystem &fileSystem, const Path &configured)
{
    const Path resolved = fileSystem.resolveLinks(configured);
    if (!fileSystem.exists(resolved)) {
        return std::nullopt;
    }
    // A dangling link or a folder ends here too, so it is never replaced by a plain file.
    auto text = fileSystem.read(resolved);
    if (!text) {
        fail(InstallError::Reason::CannotRead);
    }
    return text;
}

/// The rewritten file and its backup keep the original's permission bits.
FileMode configurationMode(const FileSystem &fileSystem, const Path &configured)
{
    const auto mode = fileSystem.mode(fileSystem.resolveLinks(configured));
    return mode ? (*mode & 0777) : kNewConfigurationMode;
}

void writeConfiguration(FileSystem &fileSystem, const HookLocations &locations,
    const std::string &text, const std::optional<std::string> &old)
{
    const FileMode mode = configurationMode(fileSystem, locations.configurationFile);
    if (old && !fileSystem.writeAtomically(locations.backupFile(), *old, mode)) {
        fail(InstallError::Reason::CannotBackUp);
    }
    const Path resolved = fileSystem.resolveLinks(locations.configurationFile);
    if (!fileSystem.createFolders(resolved.parent_path(), SupportDirectory::kFolderMode)
        || !fileSystem.writeAtomically(resolved, text, mode)) {
        fail(InstallError::Reason::CannotWriteConfiguration);
    }
}

/// The agents run our scripts from this folder, so nobody else may change them: a folder with
/// anything of another user's in it is refused, and ours is made private whatever mode it was
/// left with.
void createSupportDirectory(FileSystem &fileSystem, const Path &supportDirectory,
    const Path &jsonValueTool, SupportFolderMemory &memory)
{
    if (!fileSystem.createFolders(supportDirectory, SupportDirectory::kFolderMode)) {
        fail(InstallError::Reason::CannotWriteScripts);
    }
    if (const auto fault =
            SupportDirectory::makePrivate(fileSystem, supportDirectory, jsonValueTool, memory)) {
        switch (fault->problem) {
        case SupportFolderProblem::AnotherUsers:
        case SupportFolderProblem::SymbolicLink:
        case SupportFolderProblem::NotAFolder:
        case SupportFolderProblem::ParentOpenToOthers:
        case SupportFolderProblem::ParentOfAnotherUser:
            fail(InstallError::Reason::SupportDirectoryNotOurs);
        case SupportFolderProblem::CannotMakePrivate:
        case SupportFolderProblem::CannotRemove:
        case SupportFolderProblem::CannotWriteAgain:
        case SupportFolderProblem::StaysOpenToOthers:
        case SupportFolderProblem::ModeNotKept:
        case SupportFolderProblem::NotAFile:
            fail(InstallError::Reason::CannotWriteScripts);
        }
    }
}

template <std::size_t N>
void writeScripts(FileSystem &fileSystem, const Path &supportDirectory, const Script (&scripts)[N])
{
    for (const auto &script : scripts) {
        if (!fileSystem.writeAtomically(
                supportDirectory / script.name, script.text, SupportDirectory::kScriptMode)) {
            fail(InstallError::Reason::CannotWriteScripts);
        }
    }
}

bool isExecutableFile(const FileSystem &fileSystem, const Path &path)
{
    const auto mode = fileSystem.mode(path);
    return mode && (*mode & 0100) != 0 && !fileSystem.isDirectory(path);
}

/// Whether the configuration \p text, read from \p file, hides what it holds: the file is there
/// but could not be read, or is not JSON. A blank file is an empty configuration; JSON that is
/// not an object holds no hooks an agent would run.
bool isUnreadable(
    const FileSystem &fileSystem, const Path &file, const std::optional<std::string> &text)
{
    if (!text) {
        return fileSystem.exists(file);
    }
    return !trimmed(*text).empty() && json_fields::parse(*text).is_discarded();
}

template <std::size_t N>
bool scriptsAreExecutable(
    const FileSystem &fileSystem, const Path &supportDirectory, const Script (&scripts)[N])
{
    for (const auto &script : scripts) {
        if (!isExecutableFile(fileSystem, supportDirectory / script.name)) {
            return false;
        }
    }
    return true;
}

/// Whether \p folder is a folder of the user's, reached through no link of another user's (who
/// could point it elsewhere at any moment): nothing in it is someone else's to keep.
bool isUsersFolder(const FileSystem &fileSystem, const Path &folder)
{
    const auto link = fileSystem.linkStatus(folder);
    if (!link || (link->kind == FileStatus::Kind::Link && !link->ownedByUs)) {
        return false;
    }
    return fileSystem.isDirectory(folder) && fileSystem.isOwnedByUs(folder);
}

/// Whether \p folder is the user's (isUsersFolder()) and reached only through folders that no
/// one else could replace: what is in it is the user's to keep or delete.
bool isUsersAlone(const FileSystem &fileSystem, const Path &folder)
{
    return isUsersFolder(fileSystem, folder) && !FoldersOnTheWay::firstFault(fileSystem, folder);
}

/// Who could have written what is in \p supportDirectory, as installing and removing find it:
/// the saved status line's command runs as the user, and the setting goes back into the agent's
/// settings, where it runs as the user too.
SavedStatusLine::Folder savedFolder(const FileSystem &fileSystem, const Path &supportDirectory)
{
    const auto mode = fileSystem.mode(supportDirectory);
    return isUsersAlone(fileSystem, supportDirectory) && mode
            && (*mode & SupportDirectory::kWritableByOthers) == 0
        ? SavedStatusLine::Folder::UsersAlone
        : SavedStatusLine::Folder::OthersCould;
}

/// Every command \p text runs: its hooks' and its status line's. None when it is not a JSON
/// object.
std::vector<std::string> commandsIn(const std::optional<std::string> &text)
{
    std::vector<std::string> commands;
    nlohmann::json root;
    try {
        root = ClaudeHooksInstaller::parse(text);
    } catch (const InstallError &) {
        return commands;
    }
    const auto take = [&commands](const nlohmann::json &entry) {
        if (!entry.is_object()) {
            return;
        }
        const auto command = entry.find("command");
        if (command != entry.end() && command->is_string()) {
            commands.push_back(command->get<std::string>());
        }
    };
    if (const auto hooks = root.find("hooks"); hooks != root.end() && hooks->is_object()) {
        for (const auto &[event, groups] : hooks->items()) {
            if (!groups.is_array()) {
                continue;
            }
            for (const auto &group : groups) {
                // Anything but an object finds nothing.
                const auto entries = group.find("hooks");
                if (entries != group.end() && entries->is_array()) {
                    std::for_each(entries->begin(), entries->end(), take);
                }
            }
        }
    }
    if (const auto statusLine = root.find("statusLine"); statusLine != root.end()) {
        take(*statusLine);
    }
    return commands;
}

/// The folders other than \p supportDirectory whose \p scripts \p text runs and that lead to
/// the very folder it leads to: the same scripts, named by another path (a link on the way, or
/// the path as it was written when they were installed).
template <std::size_t N>
std::vector<Path> sameFolderElsewhere(const FileSystem &fileSystem,
    const std::optional<std::string> &text, const Path &supportDirectory,
    const Script (&scripts)[N])
{
    std::vector<Path> found;
    std::vector<Path> judged;
    std::optional<Path> here;
    for (const auto &command : commandsIn(text)) {
        const auto script = HookCommands::scriptOf(command);
        const bool ours = script
            && std::any_of(std::begin(scripts), std::end(scripts),
                [&](const Script &each) { return script->filename() == each.name; });
        if (!ours) {
            continue;
        }
        const Path folder = script->parent_path();
        if (folder == supportDirectory
            || std::find(judged.begin(), judged.end(), folder) != judged.end()) {
            continue;
        }
        judged.push_back(folder);
        // Where the paths lead now, compared once all links are followed: the text alone would
        // miss a folder reached through a link.
        if (!here) {
            here = fileSystem.isDirectory(supportDirectory)
                ? fileSystem.resolveLinks(supportDirectory)
                : Path();
        }
        if (!here->empty() && fileSystem.isDirectory(folder)
            && fileSystem.resolveLinks(folder) == *here) {
            found.push_back(folder);
        }
    }
    return found;
}

/// Passes every call on and notes whether one of them changed a file or a folder, so that a
/// failure can say truthfully whether anything was changed. Every change is passed on here, not
/// by a base: one added to the port does not compile until it is tracked.
class ChangeTracking final : public QueryForwardingFileSystem
{
public:
    using FileSystem::writeAtomically;

    explicit ChangeTracking(FileSystem &inner) : QueryForwardingFileSystem(inner) {}

    bool changed() const { return m_changed; }

    bool writeAtomically(const Path &file, std::string_view contents, FileMode mode,
        Durability durability, std::error_code &error) override
    {
        return note(inner().writeAtomically(file, contents, mode, durability, error));
    }
    bool rename(const Path &from, const Path &to) override
    {
        return note(inner().rename(from, to));
    }
    bool renameWithoutReplacing(const Path &from, const Path &to, std::error_code &error) override
    {
        return note(inner().renameWithoutReplacing(from, to, error));
    }
    bool remove(const Path &path) override
    {
        const bool there = inner().exists(path);
        const bool removed = inner().remove(path);
        m_changed = m_changed || (removed && there);
        return removed;
    }
    bool createFolders(const Path &folder, FileMode mode) override
    {
        const bool there = inner().isDirectory(folder);
        const bool created = inner().createFolders(folder, mode);
        m_changed = m_changed || (created && !there);
        return created;
    }
    bool setMode(const Path &path, FileMode mode) override
    {
        return note(inner().setMode(path, mode));
    }
    bool setModeWithoutFollowing(const Path &path, FileMode mode) override
    {
        return note(inner().setModeWithoutFollowing(path, mode));
    }

private:
    bool note(bool done)
    {
        m_changed = m_changed || done;
        return done;
    }

    bool m_changed = false;
};

/// Runs \p flow over \p fileSystem; a failure it throws also tells whether it had changed files.
template <typename Flow> auto trackingChanges(FileSystem &fileSystem, Flow flow)
{
    ChangeTracking tracked(fileSystem);
    try {
        return flow(static_cast<FileSystem &>(tracked));
    } catch (const InstallError &error) {
        throw InstallError(error.reason(), tracked.changed());
    } catch (const std::exception &) {
        // Nothing else is expected here; the user still learns that the file was not written.
        throw InstallError(InstallError::Reason::CannotWrite, tracked.changed());
    }
}

void installClaudeOver(FileSystem &fileSystem, const HookLocations &locations,
    const Path &jsonValueTool, SupportFolderMemory &memory)
{
    const auto old = readConfiguration(fileSystem, locations.configurationFile);
    const auto commands = HookCommands::claude(locations.supportDirectory);
    // Ours by another path go, so that no hook runs twice, and their status line is ours: it
    // must never be saved as the user's, which would run it inside itself.
    auto current = old;
    std::vector<std::string> sameScript;
    for (const auto &folder :
        sameFolderElsewhere(fileSystem, old, locations.supportDirectory, kClaudeScripts)) {
        const auto elsewhere = HookCommands::claude(folder);
        current = ClaudeHooksInstaller::removing(
            current, elsewhere.hook, elsewhere.permission, elsewhere.legacy);
        sameScript.push_back(elsewhere.statusLine);
    }
    const auto withHooks = ClaudeHooksInstaller::installing(current, commands.hook,
        commands.permission, commands.legacy, ClaudeHooksInstaller::HookSet::claude);
    const bool wasOurs = ClaudeStatusLineInstaller::isInstalled(withHooks, commands.statusLine)
        || std::any_of(sameScript.begin(), sameScript.end(), [&](const std::string &command) {
               return ClaudeStatusLineInstaller::isInstalled(withHooks, command);
           });
    const auto [text, previous] =
        ClaudeStatusLineInstaller::installing(withHooks, commands.statusLine, sameScript);
    const auto tool = fileSystem.read(jsonValueTool);
    if (!tool) {
        fail(InstallError::Reason::HelperMissing);
    }

    createSupportDirectory(fileSystem, locations.supportDirectory, jsonValueTool, memory);
    // A reinstallation keeps what the first installation saved.
    if (previous || !wasOurs) {
        SavedStatusLine::save(fileSystem, locations.supportDirectory, previous,
            savedFolder(fileSystem, locations.supportDirectory), memory);
    }
    writeScripts(fileSystem, locations.supportDirectory, kClaudeScripts);
    if (!fileSystem.writeAtomically(locations.supportDirectory / SupportDirectory::kJsonValueTool,
            *tool, SupportDirectory::kScriptMode)) {
        fail(InstallError::Reason::CannotWriteScripts);
    }
    writeConfiguration(fileSystem, locations, text, old);
}

ClaudeRemoval removeClaudeOver(
    FileSystem &fileSystem, const HookLocations &locations, SupportFolderMemory &memory)
{
    const auto old = readConfiguration(fileSystem, locations.configurationFile);
    if (!old) {
        return {};
    }
    const Path &supportDirectory = locations.supportDirectory;
    const auto commands = HookCommands::claude(supportDirectory);
    auto withoutHooks =
        ClaudeHooksInstaller::removing(old, commands.hook, commands.permission, commands.legacy);
    std::vector<std::string> sameScript;
    for (const auto &folder :
        sameFolderElsewhere(fileSystem, old, supportDirectory, kClaudeScripts)) {
        const auto elsewhere = HookCommands::claude(folder);
        withoutHooks = ClaudeHooksInstaller::removing(
            withoutHooks, elsewhere.hook, elsewhere.permission, elsewhere.legacy);
        sameScript.push_back(elsewhere.statusLine);
    }
    const bool statusLineWasOurs =
        ClaudeStatusLineInstaller::isInstalled(withoutHooks, commands.statusLine)
        || std::any_of(sameScript.begin(), sameScript.end(), [&](const std::string &command) {
               return ClaudeStatusLineInstaller::isInstalled(withoutHooks, command);
           });
    const Path saved = supportDirectory / SupportDirectory::kStatusLineOriginal;
    const auto savedStatus = fileSystem.linkStatus(saved);
    const auto folder = savedFolder(fileSystem, supportDirectory);
    // Only what Brimlet saved goes back, where it runs as the user.
    const auto original = savedStatus
        ? SavedStatusLine::judge(fileSystem, memory, saved, *savedStatus, folder)
        : SavedStatusLine::Judgement{};
    const auto &previous = original.verified;
    const bool putBack =
        statusLineWasOurs && previous && !json_fields::parse(*previous).is_discarded();
    const auto text = ClaudeStatusLineInstaller::removing(
        withoutHooks, commands.statusLine, previous, sameScript);
    ClaudeRemoval removal{true, StatusLineRestore::Done, {}};
    if (statusLineWasOurs && !putBack) {
        // Ours goes either way; the user is told when a status line of theirs may be left out.
        std::error_code error;
        if (savedStatus) {
            removal.statusLine = StatusLineRestore::NotTrusted;
        } else if (!fileSystem.read(saved, error)
            && error != std::errc::no_such_file_or_directory) {
            // The folder cannot be searched: whether a copy is there is not known.
            removal.statusLine = StatusLineRestore::CannotBeRead;
        }
    }
    writeConfiguration(fileSystem, locations, text, old);
    // Hooks are removed from any folder, but nothing is changed in one another user controls.
    const bool usersAlone = isUsersAlone(fileSystem, supportDirectory);
    for (const auto name : SavedStatusLine::kFiles) {
        const Path file = supportDirectory / name;
        const auto status = name == SupportDirectory::kStatusLineOriginal
            ? savedStatus
            : fileSystem.linkStatus(file);
        if (!status) {
            continue;
        }
        if (!usersAlone) {
            removal.kept.push_back(file);
            continue;
        }
        const auto judged = name == SupportDirectory::kStatusLineOriginal
            ? original
            : SavedStatusLine::judge(fileSystem, memory, file, *status, folder);
        // A copy of what went back is Brimlet's to delete. Anything else may be the only copy of
        // the user's status line: it is kept, out of the scripts' reach where it can be moved,
        // for the user to look at.
        if (putBack && judged.verified) {
            fileSystem.remove(file);
            memory.forget(fileSystem, file);
            continue;
        }
        const auto setAside =
            SetAside::move(fileSystem, file, judged.verified ? SetAside::kNotPutBack : judged.why);
        if (setAside) {
            memory.forget(fileSystem, file);
        }
        removal.kept.push_back(setAside.value_or(file));
    }
    return removal;
}

/// \p text without the Codex hooks that run our scripts by another path to \p supportDirectory.
std::optional<std::string> withoutSameFolderElsewhere(const FileSystem &fileSystem,
    const std::optional<std::string> &text, const Path &supportDirectory)
{
    auto current = text;
    for (const auto &folder :
        sameFolderElsewhere(fileSystem, text, supportDirectory, kCodexScripts)) {
        const auto elsewhere = HookCommands::codex(folder);
        current = ClaudeHooksInstaller::removing(
            current, elsewhere.hook, elsewhere.permission, elsewhere.legacy);
    }
    return current;
}

void installCodexOver(FileSystem &fileSystem, const HookLocations &locations,
    const Path &jsonValueTool, SupportFolderMemory &memory)
{
    const auto old = readConfiguration(fileSystem, locations.configurationFile);
    const auto commands = HookCommands::codex(locations.supportDirectory);
    const auto text = ClaudeHooksInstaller::installing(
        withoutSameFolderElsewhere(fileSystem, old, locations.supportDirectory), commands.hook,
        commands.permission, commands.legacy, ClaudeHooksInstaller::HookSet::codex);
    createSupportDirectory(fileSystem, locations.supportDirectory, jsonValueTool, memory);
    writeScripts(fileSystem, locations.supportDirectory, kCodexScripts);
    writeConfiguration(fileSystem, locations, text, old);
}

/// Whether \p old is exactly what installing the Codex hooks made of \p before, which holds
/// nothing of ours: then \p before is the file as the user had it, which removal alone cannot
/// always tell (an empty "hooks" of the user's reads as one installing added).
bool isCodexInstalledOver(const FileSystem &fileSystem, const std::string &before,
    const std::string &old, const HookLocations &locations)
{
    const auto commands = HookCommands::codex(locations.supportDirectory);
    const auto &set = ClaudeHooksInstaller::HookSet::codex;
    try {
        return !ClaudeHooksInstaller::isInstalled(before, commands.hook, commands.permission, set)
            && !ClaudeHooksInstaller::isPartlyInstalled(
                before, commands.hook, commands.permission, set)
            && sameFolderElsewhere(fileSystem, before, locations.supportDirectory, kCodexScripts)
                   .empty()
            && ClaudeHooksInstaller::installing(
                   before, commands.hook, commands.permission, commands.legacy, set)
            == old;
    } catch (const InstallError &) {
        return false;
    }
}

bool removeCodexOver(FileSystem &fileSystem, const HookLocations &locations)
{
    const auto old = readConfiguration(fileSystem, locations.configurationFile);
    if (!old) {
        return false;
    }
    // Nothing changed since the installation: the file goes back as it was, byte for byte.
    if (const auto before = fileSystem.read(locations.backupFile());
        before && isCodexInstalledOver(fileSystem, *before, *old, locations)) {
        writeConfiguration(fileSystem, locations, *before, old);
        return true;
    }
    const auto commands = HookCommands::codex(locations.supportDirectory);
    const auto text = ClaudeHooksInstaller::removing(
        withoutSameFolderElsewhere(fileSystem, old, locations.supportDirectory), commands.hook,
        commands.permission, commands.legacy);
    if (ClaudeHooksInstaller::parse(text).empty()) {
        if (!fileSystem.remove(fileSystem.resolveLinks(locations.configurationFile))) {
            fail(InstallError::Reason::CannotWriteConfiguration);
        }
        return true;
    }
    writeConfiguration(fileSystem, locations, text, old);
    return true;
}

/// Whether \p text runs ours only from \p elsewhere, other paths to the support folder than the
/// configured one, each reached through folders no one else controls.
bool onlyElsewhereBySoundPaths(const FileSystem &fileSystem, const std::vector<Path> &elsewhere)
{
    return !elsewhere.empty()
        && std::all_of(elsewhere.begin(), elsewhere.end(),
            [&](const Path &folder) { return isUsersAlone(fileSystem, folder); });
}

} // namespace

HookCommands HookCommands::claude(const Path &supportDirectory)
{
    const Path hook = supportDirectory / SupportDirectory::kClaudeHookScript;
    return {SupportDirectory::commandForm(hook),
        SupportDirectory::commandForm(supportDirectory / SupportDirectory::kClaudePermissionScript),
        SupportDirectory::commandForm(supportDirectory / SupportDirectory::kClaudeStatusLineScript),
        {hook.string()}};
}

HookCommands HookCommands::codex(const Path &supportDirectory)
{
    return {SupportDirectory::commandForm(supportDirectory / SupportDirectory::kCodexHookScript),
        SupportDirectory::commandForm(supportDirectory / SupportDirectory::kCodexPermissionScript),
        {}, {}};
}

std::optional<Path> HookCommands::scriptOf(std::string_view command)
{
    if (command.size() < 2 || command.front() != '\'') {
        return std::nullopt;
    }
    std::string path;
    std::size_t at = 1;
    for (;;) {
        const auto close = command.find('\'', at);
        if (close == std::string_view::npos) {
            return std::nullopt;
        }
        path.append(command.substr(at, close - at));
        if (close + 1 == command.size()) {
            break;
        }
        // A quote inside: the quoted text closed, an escaped quote, and a new one opened.
        if (command.substr(close, 4) != "'\\''") {
            return std::nullopt;
        }
        path += '\'';
        at = close + 4;
    }
    Path script(path);
    if (!script.is_absolute()) {
        return std::nullopt;
    }
    return script;
}

HookLocations HookLocations::claude(const Path &supportDirectory, const Path &settingsFile)
{
    return {supportDirectory, settingsFile};
}

HookLocations HookLocations::codex(const Path &supportDirectory, const Path &codexDirectory)
{
    return {supportDirectory, codexDirectory / "hooks.json"};
}

Path HookLocations::backupFile() const
{
    Path backup = configurationFile;
    backup += kBackupSuffix;
    return backup;
}

void HookInstallation::installClaude(FileSystem &fileSystem, const HookLocations &locations,
    const Path &jsonValueTool, SupportFolderMemory &memory)
{
    trackingChanges(fileSystem,
        [&](FileSystem &files) { installClaudeOver(files, locations, jsonValueTool, memory); });
}

ClaudeRemoval HookInstallation::removeClaude(
    FileSystem &fileSystem, const HookLocations &locations, SupportFolderMemory &memory)
{
    return trackingChanges(
        fileSystem, [&](FileSystem &files) { return removeClaudeOver(files, locations, memory); });
}

void HookInstallation::installCodex(FileSystem &fileSystem, const HookLocations &locations,
    const Path &jsonValueTool, SupportFolderMemory &memory)
{
    trackingChanges(fileSystem,
        [&](FileSystem &files) { installCodexOver(files, locations, jsonValueTool, memory); });
}

bool HookInstallation::removeCodex(FileSystem &fileSystem, const HookLocations &locations)
{
    return trackingChanges(
        fileSystem, [&](FileSystem &files) { return removeCodexOver(files, locations); });
}

HookState HookInstallation::claudeState(
    const FileSystem &fileSystem, const HookLocations &locations)
{
    const auto text = fileSystem.read(locations.configurationFile);
    if (isUnreadable(fileSystem, locations.configurationFile, text)) {
        return HookState::Unreadable;
    }
    const auto commands = HookCommands::claude(locations.supportDirectory);
    const bool executable =
        scriptsAreExecutable(fileSystem, locations.supportDirectory, kClaudeScripts)
        && isExecutableFile(
            fileSystem, locations.supportDirectory / SupportDirectory::kJsonValueTool);
    const bool statusLineIsOurs = ClaudeStatusLineInstaller::isInstalled(text, commands.statusLine);
    const bool hooksPresent = ClaudeHooksInstaller::isInstalled(
        text, commands.hook, commands.permission, ClaudeHooksInstaller::HookSet::claude);
    if (executable && statusLineIsOurs && hooksPresent) {
        return HookState::Installed;
    }
    if (statusLineIsOurs || hooksPresent
        || !sameFolderElsewhere(fileSystem, text, locations.supportDirectory, kClaudeScripts)
                .empty()
        || ClaudeHooksInstaller::isPartlyInstalled(
            text, commands.hook, commands.permission, ClaudeHooksInstaller::HookSet::claude)) {
        return HookState::Outdated;
    }
    return HookState::NotInstalled;
}

HookState HookInstallation::codexState(const FileSystem &fileSystem, const HookLocations &locations)
{
    const auto text = fileSystem.read(locations.configurationFile);
    if (isUnreadable(fileSystem, locations.configurationFile, text)) {
        return HookState::Unreadable;
    }
    const auto commands = HookCommands::codex(locations.supportDirectory);
    const bool hooksPresent = ClaudeHooksInstaller::isInstalled(
        text, commands.hook, commands.permission, ClaudeHooksInstaller::HookSet::codex);
    if (hooksPresent
        && scriptsAreExecutable(fileSystem, locations.supportDirectory, kCodexScripts)) {
        return HookState::Installed;
    }
    if (hooksPresent
        || ClaudeHooksInstaller::isPartlyInstalled(
            text, commands.hook, commands.permission, ClaudeHooksInstaller::HookSet::codex)
        || !sameFolderElsewhere(fileSystem, text, locations.supportDirectory, kCodexScripts)
                .empty()) {
        return HookState::Outdated;
    }
    return HookState::NotInstalled;
}

bool HookInstallation::claudeHooksAvoidTheConfiguredPath(
    const FileSystem &fileSystem, const HookLocations &locations)
{
    const auto text = fileSystem.read(locations.configurationFile);
    const auto commands = HookCommands::claude(locations.supportDirectory);
    const auto &set = ClaudeHooksInstaller::HookSet::claude;
    if (ClaudeStatusLineInstaller::isInstalled(text, commands.statusLine)
        || ClaudeHooksInstaller::isInstalled(text, commands.hook, commands.permission, set)
        || ClaudeHooksInstaller::isPartlyInstalled(text, commands.hook, commands.permission, set)) {
        return false;
    }
    return onlyElsewhereBySoundPaths(fileSystem,
        sameFolderElsewhere(fileSystem, text, locations.supportDirectory, kClaudeScripts));
}

bool HookInstallation::codexHooksAvoidTheConfiguredPath(
    const FileSystem &fileSystem, const HookLocations &locations)
{
    const auto text = fileSystem.read(locations.configurationFile);
    const auto commands = HookCommands::codex(locations.supportDirectory);
    const auto &set = ClaudeHooksInstaller::HookSet::codex;
    if (ClaudeHooksInstaller::isInstalled(text, commands.hook, commands.permission, set)
        || ClaudeHooksInstaller::isPartlyInstalled(text, commands.hook, commands.permission, set)) {
        return false;
    }
    return onlyElsewhereBySoundPaths(fileSystem,
        sameFolderElsewhere(fileSystem, text, locations.supportDirectory, kCodexScripts));
}

} // namespace brimlet
