#pragma once

#include <filesystem>
#include <memory>
#include <vector>

namespace brimlet {

/// What changed below a watched folder since the last look.
struct FolderTreeChanges {
    /// Something may have gone unseen (the queue overflowed, a folder appeared or could not be
    /// watched, the watched folder itself is gone): only a full listing tells what is there.
    bool rescan = false;
    /// Files written, created, moved in or out, replaced or removed, each named once.
    std::vector<std::filesystem::path> files;
};

/// Keeps a folder and its subfolders watched while it exists.
class FolderTreeWatch
{
public:
    FolderTreeWatch() = default;
    FolderTreeWatch(const FolderTreeWatch &) = delete;
    FolderTreeWatch &operator=(const FolderTreeWatch &) = delete;
    virtual ~FolderTreeWatch() = default;

    /// What changed since the previous call (since the watch began, the first time). Cheap when
    /// nothing did: no file is looked at. Folders appearing below are watched from then on.
    virtual FolderTreeChanges take() = 0;
};

/// Tells the transcript readers which files changed, so a refresh with nothing new looks at no
/// file at all. Asked, never calling back: the readers look when their own refresh comes.
class FolderTreeWatcher
{
public:
    FolderTreeWatcher() = default;
    FolderTreeWatcher(const FolderTreeWatcher &) = delete;
    FolderTreeWatcher &operator=(const FolderTreeWatcher &) = delete;
    virtual ~FolderTreeWatcher() = default;

    /// Watches \p folder (which may be a link to one) and the real folders below it down to
    /// \p levels folders deep counting \p folder as the first, hidden ones left out. A folder that
    /// does not exist yet is looked for again at each take(), which asks for a rescan until then.
    /// Null when nothing can be watched at all.
    virtual std::unique_ptr<FolderTreeWatch> watch(
        const std::filesystem::path &folder, int levels) = 0;
};

} // namespace brimlet
