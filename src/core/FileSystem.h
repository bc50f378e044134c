#pragma once

#include "core/Clock.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace brimlet {

/// Permission bits of a file, as in chmod (0644, 0600).
using FileMode = unsigned;

/// Whether an atomic write waits for its data to reach the disk before it replaces the file.
enum class Durability {
    /// The user's own data: after a power cut the file holds the old contents or the new.
    Synced,
    /// Data worth nothing after a restart and written often: left to the kernel's cache.
    Cached,
};

/// Which file a path names and when it last changed, as the file system keeps them: two looks
/// that give the same version saw the same bytes, but for a write in the same tick of the file
/// system's clock as the change before it.
struct FileVersion {
    /// Seconds and nanoseconds since 1970, as stored.
    struct Time {
        std::int64_t seconds = 0;
        std::int64_t nanoseconds = 0;

        friend bool operator==(const Time &, const Time &) = default;
    };
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    /// Anyone who may write the file can set this one to any time.
    Time modified;
    /// Set by the kernel to its own clock at every change of the data, the mode, the owner or
    /// the name; nobody can set it otherwise.
    Time changed;

    friend bool operator==(const FileVersion &, const FileVersion &) = default;
};

/// What a path is, without following a link at its end.
struct FileStatus {
    enum class Kind {
        File,
        Folder,
        Link,
        Other,
    };
    Kind kind = Kind::Other;
    /// Permission bits, as in chmod.
    FileMode mode = 0;
    /// Whether it belongs to the user we run as.
    bool ownedByUs = false;
    /// Whether it belongs to the superuser, who can change anything anyway.
    bool ownedByRoot = false;
    FileVersion version;

    friend bool operator==(const FileStatus &, const FileStatus &) = default;
};

/// Who holds a file open for writing, as far as the system can tell.
enum class Writers {
    /// Nobody: from now on only those whom its owner and mode let open it for writing can
    /// change it.
    None,
    /// Someone, this process included, through a descriptor or a shared writable mapping: they
    /// change the file whatever its owner and mode say by now, through a mapping without moving
    /// its times, and while they hold it the kernel refuses to run it.
    Some,
    /// The system cannot tell: leases turned off, a file system without them, a link, anything
    /// but a regular file of the user's.
    Unknown,
};

/// Whether anyone holds a lock on a file (flock), as far as the system can tell.
enum class LockHolders {
    /// Nobody: whoever locked it has ended or let it go.
    None,
    /// Someone, through a descriptor that stays open: a process, or a child it handed it to.
    Some,
    /// The system cannot tell: the file is gone, is a link or anything but a regular file, or
    /// cannot be opened or locked now (out of descriptors or lock records), or, where locks
    /// are byte-range locks on the whole file (NFS), the user may not write it.
    Unknown,
};

/// The file operations the monitors and installers use. Every call absorbs errors: a failed read
/// is nothing, a failed change is false.
class FileSystem
{
public:
    using Path = std::filesystem::path;

    FileSystem() = default;
    FileSystem(const FileSystem &) = delete;
    FileSystem &operator=(const FileSystem &) = delete;
    virtual ~FileSystem() = default;

    /// Names of the entries of \p folder (no "." or ".."), in no particular order; empty when
    /// the folder cannot be read.
    virtual std::vector<std::string> list(const Path &folder) const = 0;
    /// The contents of \p file; nothing when it cannot be read, with the reason in \p error.
    /// Anything but a regular file is refused at once, never waited on: a folder with
    /// is_a_directory, a pipe or a device with invalid_argument, a socket with
    /// no_such_device_or_address.
    virtual std::optional<std::string> read(const Path &file, std::error_code &error) const = 0;
    std::optional<std::string> read(const Path &file) const
    {
        std::error_code ignored;
        return read(file, ignored);
    }
    virtual std::optional<Date> modificationTime(const Path &path) const = 0;
    /// Permission bits of \p path after following links; nothing when it does not exist.
    virtual std::optional<FileMode> mode(const Path &path) const = 0;
    virtual bool exists(const Path &path) const = 0;
    /// Whether \p path, after following links, belongs to the user we run as.
    virtual bool isOwnedByUs(const Path &path) const = 0;
    virtual bool isDirectory(const Path &path) const = 0;
    /// What \p path itself is (a link is not followed); nothing when it cannot be looked at,
    /// with the reason in \p error: no_such_file_or_directory or not_a_directory when it does not
    /// exist, anything else (an I/O error, a stale handle on NFS) when that cannot be told.
    virtual std::optional<FileStatus> linkStatus(
        const Path &path, std::error_code &error) const = 0;
    /// What \p path itself is (a link is not followed); nothing when it does not exist or cannot
    /// be looked at.
    std::optional<FileStatus> linkStatus(const Path &path) const
    {
        std::error_code ignored;
        return linkStatus(path, ignored);
    }
    /// What the link \p link holds, as written in it (relative or absolute); nothing when it is
    /// not a link or cannot be read.
    virtual std::optional<Path> linkTarget(const Path &link) const = 0;
    /// Whether anyone but the user we run as is in the group of \p path itself (a link is not
    /// followed): listed as a member in the group database, or having it as their primary group.
    /// True when that cannot be told.
    virtual bool isGroupSharedWithOthers(const Path &path) const = 0;
    /// The name of the user \p path itself belongs to (a link is not followed), or their number
    /// when the system has no name for them; nothing when \p path does not exist.
    virtual std::optional<std::string> ownerName(const Path &path) const = 0;
    /// Who holds \p file open for writing, this process included.
    virtual Writers writers(const Path &file) const = 0;
    /// Who holds a lock on \p file, shared or exclusive; this process holds none afterwards.
    /// The file is never changed, though where locks are asked through a descriptor open for
    /// writing (NFS), its close may look like a write to whoever watches the folder.
    virtual LockHolders lockHolders(const Path &file) const = 0;

    /// Writes a temporary file beside \p file (named "." + its name + "." + six letters or
    /// digits), flushes it to disk unless \p durability says not to, gives it \p mode and renames
    /// it over \p file, so a reader sees the old contents or the new, never a part. On failure
    /// nothing is left beside \p file and \p error says why.
    virtual bool writeAtomically(const Path &file, std::string_view contents, FileMode mode,
        Durability durability, std::error_code &error) = 0;
    bool writeAtomically(const Path &file, std::string_view contents, FileMode mode)
    {
        std::error_code ignored;
        return writeAtomically(file, contents, mode, Durability::Synced, ignored);
    }
    virtual bool rename(const Path &from, const Path &to) = 0;
    /// Renames \p from to \p to only while nothing stands at \p to, however briefly: what
    /// appears there meanwhile is never replaced, but in two cases on a file system that cannot
    /// refuse otherwise. Where \p from is a folder, an empty folder that appeared since a look
    /// may be. Where \p from can be given no second name either (the kernel refuses the user a
    /// link to another user's file or link), it is renamed after a look only into a folder that
    /// is the user's and closed to everyone else's writes: nobody else can put anything at \p to
    /// in between, but what the user's own processes put there may be replaced. On failure
    /// \p error says why, file_exists when \p to is taken.
    virtual bool renameWithoutReplacing(
        const Path &from, const Path &to, std::error_code &error) = 0;
    /// Removes a file or an empty folder; true when nothing is left at \p path.
    virtual bool remove(const Path &path) = 0;
    /// Creates \p folder and its missing parents; new folders get \p mode. True when it exists.
    virtual bool createFolders(const Path &folder, FileMode mode) = 0;
    /// Gives \p path, after following links, the permission bits \p mode.
    virtual bool setMode(const Path &path, FileMode mode) = 0;
    /// Gives \p path itself the permission bits \p mode; a link is not followed, and false.
    virtual bool setModeWithoutFollowing(const Path &path, FileMode mode) = 0;
    /// \p path with every symbolic link resolved; \p path itself when it is not a link or the
    /// link cannot be followed.
    virtual Path resolveLinks(const Path &path) const = 0;
};

} // namespace brimlet
