#include "core/agents/SupportDirectory.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace brimlet {
namespace {

using Path = std::filesystem::path;

constexpr FileMode kWritableByOthers = 0022;
constexpr FileMode kExecutable = 0100;

/// The folders the scripts write and Brimlet reads, or the other way round.
constexpr std::string_view kProtocolFolders[] = {SupportDirectory::kClaudeSpool,
    SupportDirectory::kCodexSpool, SupportDirectory::kClaudeAnswers,
    SupportDirectory::kCodexAnswers, SupportDirectory::kStatusLine};

/// The files of the folder itself that the scripts read or the agents run.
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

/// What the protocol expects at one of its paths.
enum class Expected { Folder, File };

/// Where a protocol folder or file is not ours alone in a way we may not mend.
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
        // as a request or taken as an answer.
        if (entryStatus
            && (!entryStatus->ownedByUs || entryStatus->kind != FileStatus::Kind::File
                || (entryStatus->mode & kWritableByOthers) != 0)) {
            fileSystem.remove(entry);
        }
    }
    return std::nullopt;
}

/// A protocol file of ours (a script, the heartbeat), made writable by us alone.
std::optional<SupportFolderFault> makeProtocolFilePrivate(
    FileSystem &fileSystem, const Path &file, const FileStatus &status)
{
    if ((status.mode & kWritableByOthers) == 0) {
        return std::nullopt;
    }
    const FileMode mode = (status.mode & kExecutable) != 0 ? SupportDirectory::kScriptMode
                                                           : SupportDirectory::kDataMode;
    if (!fileSystem.setMode(file, mode)) {
        return fault(SupportFolderProblem::CannotMakePrivate, file);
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
    FileSystem &fileSystem, const Path &supportDirectory)
{
    if (auto found = makeFolderPrivate(fileSystem, supportDirectory)) {
        return found;
    }
    struct Entry {
        Path path;
        FileStatus status;
        Expected expected;
    };
    std::vector<Entry> entries;
    const auto look = [&](std::string_view name, Expected expected) {
        const Path path = supportDirectory / name;
        if (const auto status = fileSystem.linkStatus(path)) {
            entries.push_back({path, *status, expected});
        }
    };
    for (const auto name : kProtocolFolders) {
        look(name, Expected::Folder);
    }
    for (const auto name : kProtocolFiles) {
        look(name, Expected::File);
    }
    // All is looked at before anything is changed, so a folder that cannot be used is left as
    // it was found.
    for (const auto &entry : entries) {
        if (auto found = faultOf(entry.path, entry.status, entry.expected)) {
            return found;
        }
    }
    for (const auto &entry : entries) {
        auto found = entry.expected == Expected::Folder
            ? makeProtocolFolderPrivate(fileSystem, entry.path, entry.status)
            : makeProtocolFilePrivate(fileSystem, entry.path, entry.status);
        if (found) {
            return found;
        }
    }
    return std::nullopt;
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
