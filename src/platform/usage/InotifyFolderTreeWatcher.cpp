#include "platform/usage/InotifyFolderTreeWatcher.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <set>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace brimlet {
namespace {

// Written, truncated, time stamp set, created, moved in or out, removed: each may change what
// a listing would find for that name.
constexpr std::uint32_t kEntryEvents =
    IN_MODIFY | IN_ATTRIB | IN_CREATE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE;
constexpr std::uint32_t kSelfEvents = IN_DELETE_SELF | IN_MOVE_SELF;

class InotifyFolderTreeWatch final : public FolderTreeWatch
{
public:
    InotifyFolderTreeWatch(int descriptor, std::filesystem::path root, int levels)
        : m_descriptor(descriptor), m_root(std::move(root)), m_levels(levels)
    {
        watchRoot();
    }
    ~InotifyFolderTreeWatch() override { ::close(m_descriptor); }

    FolderTreeChanges take() override
    {
        FolderTreeChanges changes;
        std::set<std::filesystem::path> files;
        drain(changes, files);
        if (!m_rootWatched || m_degraded) {
            // Gone, never there or not wholly watched: only a listing tells, and the watches
            // are set up again for the next time.
            changes.rescan = true;
            watchRoot();
        }
        if (changes.rescan) {
            files.clear();
        }
        changes.files.assign(files.begin(), files.end());
        return changes;
    }

private:
    struct Folder {
        std::filesystem::path path;
        int level = 1;
    };

    void watchRoot()
    {
        forgetAll();
        m_degraded = false;
        // The root may be a link to the real folder; the folders below are not followed.
        m_rootWatched = add(m_root, 1, false);
    }

    /// Watches \p folder and the real, visible folders below it; false when \p folder itself
    /// could not be watched. A folder that cannot be watched or read degrades the whole watch.
    bool add(const std::filesystem::path &folder, int level, bool isBelowRoot)
    {
        std::uint32_t mask = kEntryEvents | kSelfEvents | IN_ONLYDIR | IN_EXCL_UNLINK;
        if (isBelowRoot) {
            mask |= IN_DONT_FOLLOW;
        }
        const int watch = ::inotify_add_watch(m_descriptor, folder.c_str(), mask);
        if (watch < 0) {
            m_degraded = true;
            return false;
        }
        m_folders[watch] = {folder, level};
        if (level >= m_levels) {
            return true;
        }
        DIR *directory = ::opendir(folder.c_str());
        if (!directory) {
            m_degraded = true;
            return true;
        }
        std::vector<std::string> subfolders;
        while (const dirent *item = ::readdir(directory)) {
            const std::string_view name = item->d_name;
            if (name.empty() || name.front() == '.') {
                continue;
            }
            bool isFolder = item->d_type == DT_DIR;
            if (item->d_type == DT_UNKNOWN) {
                struct stat info {
                };
                isFolder =
                    ::fstatat(::dirfd(directory), item->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0
                    && S_ISDIR(info.st_mode);
            }
            if (isFolder) {
                subfolders.emplace_back(name);
            }
        }
        ::closedir(directory);
        for (const auto &name : subfolders) {
            add(folder / name, level + 1, true);
        }
        return true;
    }

    void forgetAll()
    {
        for (const auto &[watch, folder] : m_folders) {
            ::inotify_rm_watch(m_descriptor, watch);
        }
        m_folders.clear();
    }

    /// Stops watching \p folder and everything below it (it moved away: its watches would
    /// report under names it no longer has).
    void forgetBelow(const std::filesystem::path &folder)
    {
        for (auto entry = m_folders.begin(); entry != m_folders.end();) {
            const auto &path = entry->second.path;
            const auto [end, rest] =
                std::mismatch(folder.begin(), folder.end(), path.begin(), path.end());
            if (end == folder.end()) {
                ::inotify_rm_watch(m_descriptor, entry->first);
                entry = m_folders.erase(entry);
            } else {
                ++entry;
            }
        }
    }

    void drain(FolderTreeChanges &changes, std::set<std::filesystem::path> &files)
    {
        alignas(inotify_event) char buffer[16384];
        for (;;) {
            const auto count = ::read(m_descriptor, buffer, sizeof buffer);
            if (count < 0 && errno == EINTR) {
                continue;
            }
            if (count <= 0) {
                break;
            }
            for (std::size_t offset = 0;
                 offset + sizeof(inotify_event) <= static_cast<std::size_t>(count);) {
                inotify_event event;
                std::memcpy(&event, buffer + offset, sizeof event);
                const char *name = buffer + offset + sizeof event;
                handle(event,
                    event.len > 0 ? std::string_view(name, ::strnlen(name, event.len))
                                  : std::string_view(),
                    changes, files);
                offset += sizeof event + event.len;
            }
        }
    }

    void handle(const inotify_event &event, std::string_view name, FolderTreeChanges &changes,
        std::set<std::filesystem::path> &files)
    {
        if (event.mask & IN_Q_OVERFLOW) {
            changes.rescan = true;
            return;
        }
        const auto found = m_folders.find(event.wd);
        if (found == m_folders.end()) {
            return; // a watch already given up
        }
        const Folder folder = found->second;
        if (event.mask & (IN_IGNORED | kSelfEvents)) {
            if (event.mask & IN_MOVE_SELF) {
                ::inotify_rm_watch(m_descriptor, event.wd);
            }
            m_folders.erase(found);
            if (folder.level == 1) {
                // The root itself is gone or moved: watch it again when it is back.
                m_rootWatched = false;
                forgetAll();
                changes.rescan = true;
            }
            // A folder below is gone with its files, or told as moved by its parent.
            return;
        }
        if (name.empty()) {
            return;
        }
        const auto path = folder.path / std::string(name);
        if (event.mask & IN_ISDIR) {
            if (event.mask & IN_MOVED_FROM) {
                forgetBelow(path);
            } else if ((event.mask & (IN_CREATE | IN_MOVED_TO)) && name.front() != '.'
                && folder.level < m_levels) {
                // Files may have landed in it before its watch: only a listing finds them.
                add(path, folder.level + 1, true);
                changes.rescan = true;
            }
            return;
        }
        files.insert(path);
    }

    int m_descriptor;
    const std::filesystem::path m_root;
    const int m_levels;
    std::map<int, Folder> m_folders;
    bool m_rootWatched = false;
    bool m_degraded = false;
};

} // namespace

std::unique_ptr<FolderTreeWatch> InotifyFolderTreeWatcher::watch(
    const std::filesystem::path &folder, int levels)
{
    const int descriptor = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (descriptor < 0) {
        return nullptr;
    }
    return std::make_unique<InotifyFolderTreeWatch>(descriptor, folder, levels);
}

} // namespace brimlet
