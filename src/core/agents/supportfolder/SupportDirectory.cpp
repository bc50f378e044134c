#include "core/agents/supportfolder/SupportDirectory.h"

#include "core/FoldersOnTheWay.h"
#include "core/agents/supportfolder/HookScripts.h"
#include "core/agents/supportfolder/SavedStatusLine.h"
#include "core/agents/supportfolder/SetAside.h"
#include "core/agents/supportfolder/SupportFolderMemory.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace brimlet {
namespace {

using Path = std::filesystem::path;

constexpr FileMode kExecutable = 0100;

/// The folders the scripts write and Brimlet reads, or the other way round.
constexpr std::string_view kProtocolFolders[] = {SupportDirectory::kClaudeSpool,
    SupportDirectory::kCodexSpool, SupportDirectory::kClaudeAnswers,
    SupportDirectory::kCodexAnswers, SupportDirectory::kStatusLine};

/// What Brimlet installs and can write again from its own copy: the scripts, whose texts it
/// holds, and the JSON value tool (no text: copied from the built tool).
struct OwnCopy {
    std::string_view name;
    std::optional<std::string_view> text;
};
const OwnCopy kOwnCopies[] = {
    {SupportDirectory::kClaudeHookScript, HookScripts::kClaudeHook},
    {SupportDirectory::kClaudePermissionScript, HookScripts::kClaudePermission},
    {SupportDirectory::kClaudeStatusLineScript, HookScripts::kClaudeStatusLine},
    {SupportDirectory::kCodexHookScript, HookScripts::kCodexHook},
    {SupportDirectory::kCodexPermissionScript, HookScripts::kCodexPermission},
    {SupportDirectory::kJsonValueTool, std::nullopt},
};

/// Every file of the folder itself that the scripts read or the agents run.
constexpr std::string_view kProtocolFiles[] = {SupportDirectory::kHeartbeat,
    SupportDirectory::kClaudeHookScript, SupportDirectory::kClaudePermissionScript,
    SupportDirectory::kClaudeStatusLineScript, SupportDirectory::kCodexHookScript,
    SupportDirectory::kCodexPermissionScript, SupportDirectory::kJsonValueTool,
    SupportDirectory::kStatusLineOriginal, SupportDirectory::kStatusLineWrapped};

/// The folders where the scripts write a "tmp.XXXXXX" before renaming it.
constexpr std::string_view kScriptTemporaryFolders[] = {
    SupportDirectory::kClaudeSpool, SupportDirectory::kCodexSpool, SupportDirectory::kStatusLine};

bool endsInSixLettersOrDigits(std::string_view name, std::size_t prefixSize)
{
    return name.size() == prefixSize + 6
        && std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefixSize), name.end(),
            [](char letter) { return std::isalnum(static_cast<unsigned char>(letter)) != 0; });
}

/// "tmp." and six characters, as mktemp names the scripts' files before they are complete.
bool isScriptTemporaryName(std::string_view name)
{
    return name.starts_with("tmp.") && endsInSixLettersOrDigits(name, 4);
}

/// "." + a name + "." + six characters, as an atomic write names its file before the rename.
bool isOwnTemporaryName(std::string_view name)
{
    if (!name.starts_with('.') || name.size() < 9 || name[name.size() - 7] != '.') {
        return false;
    }
    return endsInSixLettersOrDigits(name, name.size() - 6);
}

bool isOwnTemporaryOf(std::string_view name, std::string_view of)
{
    return isOwnTemporaryName(name) && name.size() == of.size() + 8
        && name.substr(1, of.size()) == of;
}

std::optional<SupportFolderFault> fault(SupportFolderProblem problem, const Path &path)
{
    return SupportFolderFault{problem, path};
}

bool isOpenToOthers(FileMode mode)
{
    return (mode & SupportDirectory::kWritableByOthers) != 0;
}

/// The folders and links on the way to \p supportDirectory that another user could use to put
/// a folder of their own in its place. The support folder itself (and its own link) is the
/// folder check's to judge.
std::vector<SupportFolderFault> faultsOnTheWay(
    const FileSystem &fileSystem, const Path &supportDirectory)
{
    std::vector<SupportFolderFault> found;
    for (const auto &fault : FoldersOnTheWay::faults(fileSystem, supportDirectory)) {
        switch (fault.problem) {
        case FoldersOnTheWay::Problem::OpenToOthers:
            found.push_back({SupportFolderProblem::ParentOpenToOthers, fault.path});
            break;
        case FoldersOnTheWay::Problem::OfAnotherUser:
            found.push_back({SupportFolderProblem::ParentOfAnotherUser, fault.path});
            break;
        }
    }
    return found;
}

/// What the protocol expects at one of its paths.
enum class Expected { Folder, File };

/// Where a protocol folder or the heartbeat is not ours alone in a way we may not mend.
std::optional<SupportFolderFault> faultOf(
    const Path &path, const FileStatus &status, Expected expected)
{
    if (status.kind == FileStatus::Kind::Link) {
        return fault(SupportFolderProblem::SymbolicLink, path);
    }
    if (expected == Expected::Folder && status.kind != FileStatus::Kind::Folder) {
        return fault(SupportFolderProblem::NotAFolder, path);
    }
    if (!status.ownedByUs) {
        return fault(SupportFolderProblem::AnotherUsers, path);
    }
    return std::nullopt;
}

/// A fault when \p found is not the mode \p asked for: a file system that keeps no permissions
/// (vfat, ntfs-3g without them) takes any mode without an error and keeps its own, open to all
/// or shut to the user too.
std::optional<SupportFolderFault> faultOfMode(const Path &path, FileMode found, FileMode asked)
{
    if (isOpenToOthers(found)) {
        return fault(SupportFolderProblem::StaysOpenToOthers, path);
    }
    if (found != asked) {
        return fault(SupportFolderProblem::ModeNotKept, path);
    }
    return std::nullopt;
}

/// Gives \p path \p mode, and reads it back.
std::optional<SupportFolderFault> setModeAndReadBack(
    FileSystem &fileSystem, const Path &path, FileMode mode)
{
    if (!fileSystem.setMode(path, mode)) {
        return fault(SupportFolderProblem::CannotMakePrivate, path);
    }
    const auto now = fileSystem.mode(path);
    if (!now) {
        return fault(SupportFolderProblem::StaysOpenToOthers, path);
    }
    return faultOfMode(path, *now, mode);
}

/// A protocol folder of ours, made private with what is in it; the first thing that cannot be
/// mended.
std::optional<SupportFolderFault> makeProtocolFolderPrivate(
    FileSystem &fileSystem, const Path &folder, const FileStatus &status, bool supportWasOpen)
{
    std::optional<SupportFolderFault> found;
    // Anything in a folder others could write to may have been put there, or renamed there, by
    // them, whoever it belongs to now.
    const bool wasOpen = supportWasOpen || isOpenToOthers(status.mode);
    if (status.mode != SupportDirectory::kFolderMode) {
        found = setModeAndReadBack(fileSystem, folder, SupportDirectory::kFolderMode);
    }
    for (const auto &name : fileSystem.list(folder)) {
        const Path entry = folder / name;
        const auto entryStatus = fileSystem.linkStatus(entry);
        // The scripts and Brimlet write every file here for the user alone. Another one was
        // dropped in, or could have been rewritten, while the folder was open: it is never read
        // as a request or taken as an answer, and what cannot go keeps the folder out of use.
        const bool distrusted = entryStatus
            && (wasOpen || entryStatus->kind != FileStatus::Kind::File
                || SetAside::othersCouldHaveWritten(*entryStatus));
        if (distrusted && !fileSystem.remove(entry) && !found) {
            found = fault(SupportFolderProblem::CannotRemove, entry);
        }
    }
    return found;
}

/// Brimlet writes the heartbeat again at every beat, so one of ours is only made usable: what it
/// says is never trusted. Anything but a file at its name (a folder, a pipe) would keep every
/// beat from being written, and every request would go to the terminal without a word: it goes,
/// or is set aside when it holds anything.
std::optional<SupportFolderFault> makeHeartbeatUsable(
    FileSystem &fileSystem, const Path &file, const FileStatus &status)
{
    if (status.kind != FileStatus::Kind::File) {
        if (fileSystem.remove(file)
            || SetAside::move(
                fileSystem, file, status.ownedByUs ? "not-a-file" : "another-users")) {
            return std::nullopt;
        }
        return fault(
            status.ownedByUs ? SupportFolderProblem::NotAFile : SupportFolderProblem::AnotherUsers,
            file);
    }
    if (isOpenToOthers(status.mode)) {
        return setModeAndReadBack(fileSystem, file, SupportDirectory::kDataMode);
    }
    return std::nullopt;
}

/// The bytes Brimlet writes for \p copy: the script's text, or the built tool's.
std::optional<std::string> ownBytes(
    const FileSystem &fileSystem, const OwnCopy &copy, const Path &jsonValueTool)
{
    return copy.text ? std::optional<std::string>(*copy.text) : fileSystem.read(jsonValueTool);
}

/// Whether anyone but the user may hold \p file open for writing, as \p writers tells. Where the
/// system cannot tell, a file Brimlet wrote afresh in this run is still free of them while it
/// is as Brimlet wrote it; any other is taken to be held.
bool mayBeHeldOpenForWriting(
    Writers writers, SupportFolderMemory &memory, const Path &file, const FileStatus &status)
{
    switch (writers) {
    case Writers::None:
        return false;
    case Writers::Some:
        return true;
    case Writers::Unknown:
        return !memory.isAsWrittenAfresh(file, status.version);
    }
    return true;
}

/// Writes \p contents to \p file as a new file renamed over it and notes it in \p memory; the
/// mode it then has, or nothing when it could not be written.
std::optional<FileMode> writeAfresh(FileSystem &fileSystem, SupportFolderMemory &memory,
    const Path &file, std::string_view contents, FileMode mode)
{
    if (!fileSystem.writeAtomically(file, contents, mode)) {
        return std::nullopt;
    }
    const auto status = fileSystem.linkStatus(file);
    memory.writtenAfresh(file, status ? std::optional(status->version) : std::nullopt);
    // One that cannot be looked at is taken to be open, as a mode that cannot be read back is.
    return status ? status->mode : 0777;
}

/// Written again, a file is a new one renamed over the old: a descriptor or a mapping anyone
/// kept open on the old one writes into a file nobody runs. One that cannot be written (their
/// folder at its name, no built tool to copy) is set aside, and Brimlet's copy takes its place
/// when it can. One written on a file system that keeps modes of its own is a fault.
std::optional<SupportFolderFault> writeOwnCopyAgain(FileSystem &fileSystem,
    SupportFolderMemory &memory, const Path &file, const std::optional<std::string> &ours,
    std::string_view why)
{
    const auto written = [&] {
        return ours ? writeAfresh(fileSystem, memory, file, *ours, SupportDirectory::kScriptMode)
                    : std::nullopt;
    };
    auto mode = written();
    if (!mode) {
        if (!SetAside::move(fileSystem, file, why)) {
            return fault(SupportFolderProblem::CannotWriteAgain, file);
        }
        mode = written();
        if (!mode) {
            return std::nullopt;
        }
    }
    return faultOfMode(file, *mode, SupportDirectory::kScriptMode);
}

/// Why a script or the tool, found the user's alone by its owner and mode, must be written
/// again; nothing when it holds Brimlet's bytes and nobody can write it but the user. Another
/// user who kept a descriptor or a mapping from a moment it was open to them writes into it
/// without changing its owner or mode, through a dirty page of the mapping without moving its
/// times; an earlier Brimlet's text is replaced as well.
std::optional<std::string_view> whyNotOurs(FileSystem &fileSystem, SupportFolderMemory &memory,
    const OwnCopy &copy, const Path &file, const FileStatus &status, const Path &jsonValueTool)
{
    if (status.kind != FileStatus::Kind::File) {
        return "not-a-file";
    }
    // Asked first: with nobody writing, nobody but the user can change what is read below.
    if (mayBeHeldOpenForWriting(fileSystem.writers(file), memory, file, status)) {
        return "kept-open";
    }
    // A script is a few hundred bytes, compared at every look; the tool is large, and read again
    // only once it changed.
    if (!copy.text && memory.isVerified(file, status.version)) {
        return std::nullopt;
    }
    const auto ours = ownBytes(fileSystem, copy, jsonValueTool);
    if (!ours) {
        // Without the built tool there is nothing to tell Brimlet's from anyone else's.
        return "unverified";
    }
    if (fileSystem.read(file) != ours) {
        return "changed";
    }
    if (!copy.text) {
        memory.verified(file, status.version);
    }
    return std::nullopt;
}

/// A script or the tool as found, written again when it is not Brimlet's alone, or afresh at the
/// first look of a run: should anything have been missed, the agents run a file made in this run.
std::optional<SupportFolderFault> checkOwnCopy(FileSystem &fileSystem, SupportFolderMemory &memory,
    const OwnCopy &copy, const Path &file, const FileStatus &status, const Path &jsonValueTool,
    bool folderWasOpen)
{
    const auto why = folderWasOpen || SetAside::othersCouldHaveWritten(status)
        ? std::optional(SetAside::whyNotTrusted(status))
        : whyNotOurs(fileSystem, memory, copy, file, status, jsonValueTool);
    if (why) {
        return writeOwnCopyAgain(
            fileSystem, memory, file, ownBytes(fileSystem, copy, jsonValueTool), *why);
    }
    if (memory.wasWrittenAfresh(file)) {
        return std::nullopt;
    }
    const auto ours = ownBytes(fileSystem, copy, jsonValueTool);
    // One that cannot be written now stays: it holds Brimlet's bytes, and only the user can
    // write it. It is tried again at the next look.
    const auto mode = ours
        ? writeAfresh(fileSystem, memory, file, *ours, SupportDirectory::kScriptMode)
        : std::nullopt;
    return mode ? faultOfMode(file, *mode, SupportDirectory::kScriptMode) : std::nullopt;
}

/// What the check does with a saved status line: sets it aside, and why, or keeps it.
struct SavedStatusLineOutcome {
    /// Set aside under this reason; nothing when it stays.
    std::optional<std::string_view> setAsideAs = std::nullopt;
    /// Kept and written again, with a mode that did not take.
    std::optional<SupportFolderFault> fault = std::nullopt;
};

/// A saved status line, kept when it is what Brimlet saved, else set aside. One that anyone may
/// hold open for writing is written again with the bytes it holds, so what they kept writes into
/// a file nothing runs.
SavedStatusLineOutcome checkSavedStatusLine(FileSystem &fileSystem, SupportFolderMemory &memory,
    const Path &file, const FileStatus &status, bool folderWasOpen)
{
    const auto judged = SavedStatusLine::judge(fileSystem, memory, file, status,
        folderWasOpen ? SavedStatusLine::Folder::OthersCould : SavedStatusLine::Folder::UsersAlone);
    if (!judged.verified) {
        // Nothing can run what nobody can read; once it can be read, it is judged.
        if (judged.why == SetAside::kUnreadable) {
            return {};
        }
        return {.setAsideAs = judged.why};
    }
    if (!mayBeHeldOpenForWriting(judged.writers, memory, file, status)) {
        return {};
    }
    const auto mode = writeAfresh(fileSystem, memory, file, *judged.verified, status.mode);
    if (!mode) {
        return {.setAsideAs = "kept-open"};
    }
    // As with the scripts: a file system that gives new files a mode of its own may leave it
    // open to others, or shut to the user.
    return {.fault = faultOfMode(file, *mode, status.mode)};
}

/// The support folder itself as found, created private when missing: a folder of ours, reached
/// through no link of another user's.
std::optional<SupportFolderFault> folderFault(FileSystem &fileSystem, const Path &supportDirectory)
{
    // A new folder is made private; an error shows below.
    fileSystem.createFolders(supportDirectory, SupportDirectory::kFolderMode);
    // The folder may be a link to one of ours elsewhere: the link must be ours too, or its
    // owner could point it at their own folder at any moment.
    const auto link = fileSystem.linkStatus(supportDirectory);
    if (link && link->kind == FileStatus::Kind::Link && !link->ownedByUs) {
        return fault(SupportFolderProblem::AnotherUsers, supportDirectory);
    }
    if (!fileSystem.isDirectory(supportDirectory)) {
        return fault(SupportFolderProblem::NotAFolder, supportDirectory);
    }
    if (!fileSystem.isOwnedByUs(supportDirectory)) {
        return fault(SupportFolderProblem::AnotherUsers, supportDirectory);
    }
    return std::nullopt;
}

} // namespace

std::optional<std::filesystem::path> SupportDirectory::locate(
    std::optional<std::string_view> xdgDataHome, std::optional<std::string_view> home)
{
    // A relative XDG_DATA_HOME is invalid and must be ignored; a relative home would give
    // hook commands that only work from one working folder.
    if (xdgDataHome && !xdgDataHome->empty() && xdgDataHome->front() == '/') {
        return std::filesystem::path(*xdgDataHome) / kFolderName;
    }
    if (home && !home->empty() && home->front() == '/') {
        return std::filesystem::path(*home) / ".local/share" / kFolderName;
    }
    return std::nullopt;
}

std::string SupportDirectory::commandForm(const std::filesystem::path &script)
{
    std::string command = "'";
    for (const char character : script.string()) {
        if (character == '\'') {
            command += "'\\''";
        } else {
            command += character;
        }
    }
    command += '\'';
    return command;
}

bool SupportDirectory::mayHoldHeartbeat(FileSystem &fileSystem, const Path &supportDirectory)
{
    if (folderFault(fileSystem, supportDirectory)) {
        return false;
    }
    const auto mode = fileSystem.mode(supportDirectory);
    return mode && !isOpenToOthers(*mode);
}

std::optional<SupportFolderFault> SupportDirectory::makePrivate(FileSystem &fileSystem,
    const Path &supportDirectory, const Path &jsonValueTool, SupportFolderMemory &memory)
{
    // Every repair is made whatever else is wrong; then the first fault left is said. Those that
    // may leave the agents running what another user wrote come first: the folders on the way,
    // the folder itself, and what the agents run.
    const auto folder = folderFault(fileSystem, supportDirectory);
    auto faults = faultsOnTheWay(fileSystem, supportDirectory);
    if (folder) {
        // Not ours to change: left as it was found.
        faults.push_back(*folder);
        return faults.front();
    }
    std::vector<SupportFolderFault> others;
    const auto mode = fileSystem.mode(supportDirectory);
    // Open to others when found, the folder may hold anything of theirs under any name, and
    // anything of the user's renamed by them: nothing in it is judged by its own owner and mode.
    const bool wasOpen = !mode || isOpenToOthers(*mode);
    if (mode != kFolderMode) {
        if (auto found = setModeAndReadBack(fileSystem, supportDirectory, kFolderMode)) {
            // Others can still replace every script in it.
            (found->problem == SupportFolderProblem::StaysOpenToOthers ? faults : others)
                .push_back(*found);
        }
    }
    for (const auto name : kProtocolFolders) {
        const Path path = supportDirectory / name;
        const auto status = fileSystem.linkStatus(path);
        if (!status) {
            continue;
        }
        // A folder that cannot be used is left as it was found.
        auto found = faultOf(path, *status, Expected::Folder);
        if (!found) {
            found = makeProtocolFolderPrivate(fileSystem, path, *status, wasOpen);
        }
        if (found) {
            others.push_back(*found);
        }
    }
    const Path heartbeat = supportDirectory / kHeartbeat;
    if (const auto status = fileSystem.linkStatus(heartbeat)) {
        // Nothing standing there is ever read, and the heartbeat needs the name: anything but a
        // file or a link gives way, whoever's it is. Moving another user's folder aside within
        // the user's own needs no right to it.
        const bool givesWay =
            status->kind != FileStatus::Kind::File && status->kind != FileStatus::Kind::Link;
        auto found = givesWay ? std::nullopt : faultOf(heartbeat, *status, Expected::File);
        if (!found) {
            found = makeHeartbeatUsable(fileSystem, heartbeat, *status);
        }
        if (found) {
            others.push_back(*found);
        }
    }
    for (const auto &copy : kOwnCopies) {
        const Path file = supportDirectory / copy.name;
        const auto status = fileSystem.linkStatus(file);
        if (!status) {
            continue;
        }
        if (auto found =
                checkOwnCopy(fileSystem, memory, copy, file, *status, jsonValueTool, wasOpen)) {
            faults.push_back(*found);
        }
    }
    // The status-line script runs the saved command; Brimlet has no copy to write again, and it
    // may be the user's, so it is set aside for the user to look at, never deleted.
    for (const auto name : SavedStatusLine::kFiles) {
        const Path file = supportDirectory / name;
        const auto status = fileSystem.linkStatus(file);
        if (!status) {
            continue;
        }
        const auto outcome = checkSavedStatusLine(fileSystem, memory, file, *status, wasOpen);
        if (outcome.setAsideAs && !SetAside::move(fileSystem, file, *outcome.setAsideAs)) {
            faults.push_back({SupportFolderProblem::CannotWriteAgain, file});
        }
        if (outcome.fault) {
            others.push_back(*outcome.fault);
        }
    }
    faults.insert(faults.end(), others.begin(), others.end());
    // Wherever it was found, a fault that may leave the agents running what another user wrote
    // is said before one that cannot: a saved status line written again may stay open to others.
    std::stable_partition(faults.begin(), faults.end(), [&](const SupportFolderFault &found) {
        return hooksMayRunAnotherUsersFiles(found, supportDirectory);
    });
    if (faults.empty()) {
        return std::nullopt;
    }
    return faults.front();
}

bool SupportDirectory::hooksMayRunAnotherUsersFiles(
    const SupportFolderFault &fault, const Path &supportDirectory)
{
    switch (fault.problem) {
    case SupportFolderProblem::ParentOpenToOthers:
    case SupportFolderProblem::ParentOfAnotherUser:
    case SupportFolderProblem::CannotWriteAgain:
        return true;
    case SupportFolderProblem::AnotherUsers:
        // Something of another user's inside the user's own folder leaves the scripts the
        // user's.
        return fault.path == supportDirectory;
    case SupportFolderProblem::StaysOpenToOthers:
        // Others can write to the folder, or to a file the agents run, whatever its mode says:
        // the status-line script runs the saved command.
        return fault.path == supportDirectory
            || (fault.path.parent_path() == supportDirectory
                && (fault.path.filename() == kStatusLineWrapped
                    || std::any_of(std::begin(kOwnCopies), std::end(kOwnCopies),
                        [&](const OwnCopy &copy) { return fault.path.filename() == copy.name; })));
    // A folder whose mode cannot be changed (a read-only file system), or that keeps a mode
    // closed to others, cannot be written to by them either.
    case SupportFolderProblem::CannotMakePrivate:
    case SupportFolderProblem::ModeNotKept:
    case SupportFolderProblem::SymbolicLink:
    case SupportFolderProblem::NotAFolder:
    case SupportFolderProblem::CannotRemove:
    case SupportFolderProblem::NotAFile:
        return false;
    }
    return true;
}

std::optional<FileVersion> SupportDirectory::folderVersion(
    const FileSystem &fileSystem, const Path &supportDirectory)
{
    auto status = fileSystem.linkStatus(supportDirectory);
    // A link of the user's to the folder keeps its own version whatever the folder holds.
    if (status && status->kind == FileStatus::Kind::Link) {
        status = fileSystem.linkStatus(fileSystem.resolveLinks(supportDirectory));
    }
    if (!status || status->kind != FileStatus::Kind::Folder) {
        return std::nullopt;
    }
    return status->version;
}

void SupportDirectory::removeLeftoverTemporaryFiles(
    FileSystem &fileSystem, const Path &supportDirectory, Date now)
{
    const Date cutoff = now - kLeftoverAge;
    for (const auto folderName : kScriptTemporaryFolders) {
        const Path folder = supportDirectory / folderName;
        for (const auto &name : fileSystem.list(folder)) {
            // A younger one may still be being written by a script running now.
            const auto modified = fileSystem.modificationTime(folder / name);
            if (isScriptTemporaryName(name) && modified && *modified < cutoff) {
                fileSystem.remove(folder / name);
            }
        }
    }
    for (const auto &name : fileSystem.list(supportDirectory)) {
        const bool ours = std::any_of(std::begin(kProtocolFiles), std::end(kProtocolFiles),
            [&](std::string_view file) { return isOwnTemporaryOf(name, file); });
        if (ours) {
            fileSystem.remove(supportDirectory / name);
        }
    }
    for (const auto folderName : {kClaudeAnswers, kCodexAnswers}) {
        const Path folder = supportDirectory / folderName;
        for (const auto &name : fileSystem.list(folder)) {
            if (isOwnTemporaryName(name)) {
                fileSystem.remove(folder / name);
            }
        }
    }
}

} // namespace brimlet
