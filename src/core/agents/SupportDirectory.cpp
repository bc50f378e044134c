#include "core/agents/SupportDirectory.h"

#include "core/agents/HookScripts.h"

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

/// The user's previous status line, saved at install: only the user has it.
constexpr std::string_view kSavedStatusLine[] = {
    SupportDirectory::kStatusLineOriginal, SupportDirectory::kStatusLineWrapped};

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

/// Whether a file can have been written by someone else: another user's, writable by others,
/// or a link (another user with the folder open could have swapped it for one of theirs).
bool othersCouldHaveWritten(const FileStatus &status)
{
    return status.kind == FileStatus::Kind::Link || !status.ownedByUs
        || (status.mode & SupportDirectory::kWritableByOthers) != 0;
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

/// A protocol folder of ours, made private with what is in it.
std::optional<SupportFolderFault> makeProtocolFolderPrivate(
    FileSystem &fileSystem, const Path &folder, const FileStatus &status)
{
    if (status.mode != SupportDirectory::kFolderMode
        && !fileSystem.setMode(folder, SupportDirectory::kFolderMode)) {
        return fault(SupportFolderProblem::CannotMakePrivate, folder);
    }
    for (const auto &name : fileSystem.list(folder)) {
        const Path entry = folder / name;
        const auto entryStatus = fileSystem.linkStatus(entry);
        // The scripts and Brimlet write every file here for the user alone. Another one was
        // dropped in, or could have been rewritten, while the folder was open: it is never read
        // as a request or taken as an answer, and what cannot go keeps the folder out of use.
        if (entryStatus
            && (entryStatus->kind != FileStatus::Kind::File || othersCouldHaveWritten(*entryStatus))
            && !fileSystem.remove(entry)) {
            return fault(SupportFolderProblem::CannotRemove, entry);
        }
    }
    return std::nullopt;
}

/// Brimlet writes the heartbeat again at every beat, so one of ours open to others is only
/// tightened: what it says is never trusted.
std::optional<SupportFolderFault> makeHeartbeatPrivate(
    FileSystem &fileSystem, const Path &file, const FileStatus &status)
{
    if ((status.mode & SupportDirectory::kWritableByOthers) != 0
        && !fileSystem.setMode(file, SupportDirectory::kDataMode)) {
        return fault(SupportFolderProblem::CannotMakePrivate, file);
    }
    return std::nullopt;
}

/// A script or the tool that others could have changed is replaced by Brimlet's own copy: a new
/// mode would make whatever they wrote trusted, and the agents run it as the user.
std::optional<SupportFolderFault> writeOwnCopyAgain(
    FileSystem &fileSystem, const Path &file, const OwnCopy &copy, const Path &jsonValueTool)
{
    const auto built = copy.text ? std::nullopt : fileSystem.read(jsonValueTool);
    const bool written = (copy.text || built)
        && fileSystem.writeAtomically(
            file, copy.text ? *copy.text : *built, SupportDirectory::kScriptMode);
    if (!written) {
        return fault(SupportFolderProblem::CannotWriteAgain, file);
    }
    return std::nullopt;
}

std::string_view whyOthersCouldHaveWritten(const FileStatus &status)
{
    if (status.kind == FileStatus::Kind::Link) {
        return "link";
    }
    return status.ownedByUs ? "open-to-others" : "another-users";
}

/// A saved status line that others could have changed is not run again, and not deleted either:
/// it may be the user's and Brimlet has no copy. It is renamed so the user can look at it.
std::optional<SupportFolderFault> setAside(
    FileSystem &fileSystem, const Path &file, const FileStatus &status)
{
    const std::string stem = file.filename().string() + std::string(SupportDirectory::kSetAsideMark)
        + std::string(whyOthersCouldHaveWritten(status));
    Path target = file.parent_path() / stem;
    // One set aside before is not replaced.
    for (int number = 2; fileSystem.linkStatus(target); ++number) {
        target = file.parent_path() / (stem + "-" + std::to_string(number));
    }
    if (!fileSystem.rename(file, target)) {
        return fault(SupportFolderProblem::CannotRemove, file);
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

std::optional<SupportFolderFault> SupportDirectory::makeFolderPrivate(
    FileSystem &fileSystem, const Path &supportDirectory)
{
    // A new folder is made private; an error shows below.
    fileSystem.createFolders(supportDirectory, kFolderMode);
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
    if (fileSystem.mode(supportDirectory) != kFolderMode
        && !fileSystem.setMode(supportDirectory, kFolderMode)) {
        return fault(SupportFolderProblem::CannotMakePrivate, supportDirectory);
    }
    return std::nullopt;
}

std::optional<SupportFolderFault> SupportDirectory::makePrivate(
    FileSystem &fileSystem, const Path &supportDirectory, const Path &jsonValueTool)
{
    if (auto found = makeFolderPrivate(fileSystem, supportDirectory)) {
        return found;
    }
    struct Folder {
        Path path;
        FileStatus status;
    };
    std::vector<Folder> folders;
    for (const auto name : kProtocolFolders) {
        const Path path = supportDirectory / name;
        if (const auto status = fileSystem.linkStatus(path)) {
            folders.push_back({path, *status});
        }
    }
    const Path heartbeat = supportDirectory / kHeartbeat;
    const auto heartbeatStatus = fileSystem.linkStatus(heartbeat);
    // A folder that cannot be used is left as it was found.
    for (const auto &folder : folders) {
        if (auto found = faultOf(folder.path, folder.status, Expected::Folder)) {
            return found;
        }
    }
    if (heartbeatStatus) {
        if (auto found = faultOf(heartbeat, *heartbeatStatus, Expected::File)) {
            return found;
        }
    }
    for (const auto &folder : folders) {
        if (auto found = makeProtocolFolderPrivate(fileSystem, folder.path, folder.status)) {
            return found;
        }
    }
    if (heartbeatStatus) {
        if (auto found = makeHeartbeatPrivate(fileSystem, heartbeat, *heartbeatStatus)) {
            return found;
        }
    }
    for (const auto &copy : kOwnCopies) {
        const Path file = supportDirectory / copy.name;
        const auto status = fileSystem.linkStatus(file);
        if (status && othersCouldHaveWritten(*status)) {
            if (auto found = writeOwnCopyAgain(fileSystem, file, copy, jsonValueTool)) {
                return found;
            }
        }
    }
    for (const auto name : kSavedStatusLine) {
        const Path file = supportDirectory / name;
        const auto status = fileSystem.linkStatus(file);
        if (status && othersCouldHaveWritten(*status)) {
            if (auto found = setAside(fileSystem, file, *status)) {
                return found;
            }
        }
    }
    return std::nullopt;
}

std::vector<std::string> SupportDirectory::setAsideFiles(
    const FileSystem &fileSystem, const Path &supportDirectory)
{
    std::vector<std::string> found;
    for (const auto &name : fileSystem.list(supportDirectory)) {
        const bool setAside = std::any_of(
            std::begin(kSavedStatusLine), std::end(kSavedStatusLine), [&](std::string_view saved) {
                return name.size() > saved.size() + kSetAsideMark.size() && name.starts_with(saved)
                    && std::string_view(name).substr(saved.size()).starts_with(kSetAsideMark);
            });
        if (setAside) {
            found.push_back(name);
        }
    }
    std::sort(found.begin(), found.end());
    return found;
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
