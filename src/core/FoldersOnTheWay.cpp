#include "core/FoldersOnTheWay.h"

#include <deque>
#include <set>
#include <utility>

namespace brimlet {
namespace {

using Path = std::filesystem::path;

/// Whether a folder on the way lets others replace what is in it. The sticky bit keeps them from
/// moving or deleting what is not theirs; a group of the user's alone (a umask of 002 with a
/// group per user) is no one else.
bool letsOthersReplaceEntries(
    const FileSystem &fileSystem, const Path &folder, const FileStatus &status)
{
    constexpr FileMode kSticky = 01000;
    constexpr FileMode kWritableByGroup = 0020;
    constexpr FileMode kWritableByAll = 0002;
    if ((status.mode & kSticky) != 0) {
        return false;
    }
    return (status.mode & kWritableByAll) != 0
        || ((status.mode & kWritableByGroup) != 0 && fileSystem.isGroupSharedWithOthers(folder));
}

} // namespace

std::vector<FoldersOnTheWay::Fault> FoldersOnTheWay::faults(
    const FileSystem &fileSystem, const Path &folder)
{
    std::vector<Fault> found;
    if (!folder.is_absolute()) {
        return found;
    }
    // Each name still to follow, and whether it is the last one of the path as written.
    std::deque<std::pair<Path, bool>> names;
    for (const auto &name : folder.relative_path()) {
        if (!name.empty()) {
            names.emplace_back(name, false);
        }
    }
    if (names.empty()) {
        return found;
    }
    names.back().second = true;
    std::set<Path> judged;
    const auto judge = [&](const Path &path, const FileStatus &status) {
        if (!judged.insert(path).second) {
            return;
        }
        if (!status.ownedByUs && !status.ownedByRoot) {
            found.push_back({Problem::OfAnotherUser, path});
        } else if (status.kind == FileStatus::Kind::Folder
            && letsOthersReplaceEntries(fileSystem, path, status)) {
            found.push_back({Problem::OpenToOthers, path});
        }
    };
    Path current = folder.root_path();
    if (const auto root = fileSystem.linkStatus(current)) {
        judge(current, *root);
    }
    // As many as the system follows before it gives up.
    constexpr int kMostLinks = 40;
    int links = 0;
    while (!names.empty()) {
        const auto [name, lastAsWritten] = names.front();
        names.pop_front();
        if (name == ".") {
            continue;
        }
        if (name == "..") {
            // Every folder in current is a real one, so its parent is where ".." leads.
            current = current.parent_path();
            continue;
        }
        const Path next = current / name;
        const auto status = fileSystem.linkStatus(next);
        if (!status) {
            break;
        }
        if (status->kind == FileStatus::Kind::Link) {
            if (!lastAsWritten) {
                judge(next, *status);
            }
            const auto target = fileSystem.linkTarget(next);
            if (!target || ++links > kMostLinks) {
                break;
            }
            std::vector<std::pair<Path, bool>> leadsTo;
            for (const auto &part : target->relative_path()) {
                if (!part.empty()) {
                    leadsTo.emplace_back(part, false);
                }
            }
            names.insert(names.begin(), leadsTo.begin(), leadsTo.end());
            if (target->is_absolute()) {
                current = target->root_path();
            }
            continue;
        }
        // The folder itself, where all links have led.
        if (names.empty() || status->kind != FileStatus::Kind::Folder) {
            break;
        }
        judge(next, *status);
        current = next;
    }
    return found;
}

std::optional<FoldersOnTheWay::Fault> FoldersOnTheWay::firstFault(
    const FileSystem &fileSystem, const Path &folder)
{
    const auto found = faults(fileSystem, folder);
    if (found.empty()) {
        return std::nullopt;
    }
    return found.front();
}

} // namespace brimlet
