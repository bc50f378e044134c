#include "core/agents/supportfolder/SetAside.h"

#include "core/agents/supportfolder/SavedStatusLine.h"
#include "core/agents/supportfolder/SupportDirectory.h"

#include <algorithm>
#include <system_error>

namespace brimlet {
namespace {

using Path = std::filesystem::path;

/// How often a name found free may turn out taken before setting aside gives up: another
/// process may take one now and then, but a file system that said so of every name would keep
/// the search going for ever.
constexpr int kMostTakenNames = 100;

bool isOpenToOthers(FileMode mode)
{
    return (mode & SupportDirectory::kWritableByOthers) != 0;
}

/// Whether \p name is one a saved status-line file is set aside under.
bool isSavedStatusLineSetAside(std::string_view name)
{
    return std::any_of(std::begin(SavedStatusLine::kFiles), std::end(SavedStatusLine::kFiles),
        [&](std::string_view saved) {
            return name.size() > saved.size() + SetAside::kMark.size() && name.starts_with(saved)
                && name.substr(saved.size()).starts_with(SetAside::kMark);
        });
}

/// What stands in \p supportDirectory under a name with kMark: the user's saved status-line
/// files, and what is other users' whatever its name. Another user's file at a saved status
/// line's name is theirs, not the user's line: it is said as theirs, once among others however
/// many they made.
SupportFolderMemory::SetAsideFound setAsideIn(
    const FileSystem &fileSystem, const Path &supportDirectory)
{
    SupportFolderMemory::SetAsideFound found;
    for (const auto &name : fileSystem.list(supportDirectory)) {
        if (name.find(SetAside::kMark) == std::string::npos) {
            continue;
        }
        const auto status = fileSystem.linkStatus(supportDirectory / name);
        if (!status) {
            continue;
        }
        if (!status->ownedByUs) {
            found.others.push_back(name);
        } else if (isSavedStatusLineSetAside(name)) {
            found.users.push_back(name);
        }
    }
    std::sort(found.users.begin(), found.users.end());
    std::sort(found.others.begin(), found.others.end());
    return found;
}

} // namespace

std::optional<Path> SetAside::move(FileSystem &fileSystem, const Path &file, std::string_view why)
{
    // A folder moves too: within one folder, that needs no right to write to it.
    const std::string stem = file.filename().string() + std::string(kMark) + std::string(why);
    int taken = 0;
    for (int number = 1; taken < kMostTakenNames; ++number) {
        const Path target =
            file.parent_path() / (number == 1 ? stem : stem + "-" + std::to_string(number));
        if (fileSystem.linkStatus(target)) {
            continue;
        }
        // What appears under the name between the look and the rename stays, and the next
        // name is tried.
        std::error_code error;
        if (!fileSystem.renameWithoutReplacing(file, target, error)) {
            if (error != std::errc::file_exists) {
                return std::nullopt;
            }
            ++taken;
            continue;
        }
        // Set aside, it is still the user's, which others should no longer be able to write.
        const auto status = fileSystem.linkStatus(target);
        if (status && status->kind == FileStatus::Kind::File && status->ownedByUs
            && isOpenToOthers(status->mode)) {
            fileSystem.setModeWithoutFollowing(target, SupportDirectory::kDataMode);
        }
        return target;
    }
    return std::nullopt;
}

bool SetAside::othersCouldHaveWritten(const FileStatus &status)
{
    return status.kind == FileStatus::Kind::Link || !status.ownedByUs
        || isOpenToOthers(status.mode);
}

std::string_view SetAside::whyNotTrusted(const FileStatus &status)
{
    if (status.kind == FileStatus::Kind::Link) {
        return "link";
    }
    if (!status.ownedByUs) {
        return "another-users";
    }
    // The file may be the user's, renamed there by someone else while the folder was open.
    return isOpenToOthers(status.mode) ? "open-to-others" : "folder-open-to-others";
}

std::vector<std::string> SetAside::savedStatusLines(
    const FileSystem &fileSystem, const Path &supportDirectory)
{
    return setAsideIn(fileSystem, supportDirectory).users;
}

std::vector<std::string> SetAside::ofOthers(
    const FileSystem &fileSystem, const Path &supportDirectory)
{
    return setAsideIn(fileSystem, supportDirectory).others;
}

const SupportFolderMemory::SetAsideFound &SetAside::entries(
    const FileSystem &fileSystem, const Path &supportDirectory, SupportFolderMemory &memory)
{
    // Taken before the names are listed: anything added, removed or renamed after it moves it.
    const auto version = SupportDirectory::folderVersion(fileSystem, supportDirectory);
    if (version) {
        if (const auto *found = memory.lastLookAt(supportDirectory, *version)) {
            return *found;
        }
    }
    return memory.looked(supportDirectory, version, setAsideIn(fileSystem, supportDirectory));
}

} // namespace brimlet
