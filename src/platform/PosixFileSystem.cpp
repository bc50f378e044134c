#include "platform/PosixFileSystem.h"

#include "core/DateLimits.h"

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace brimlet {
namespace {

bool writeAll(int descriptor, std::string_view contents)
{
    while (!contents.empty()) {
        const auto written = ::write(descriptor, contents.data(), contents.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        contents.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

/// A buffer for the reentrant user and group database calls, as large as the system suggests.
std::vector<char> databaseBuffer(int which)
{
    const long suggested = ::sysconf(which);
    return std::vector<char>(suggested > 0 ? static_cast<std::size_t>(suggested) : 16384);
}

/// Doubles \p buffer for an entry that did not fit; false once it would pass a size no entry
/// needs, so that a database that always answers "too small" cannot hold us.
bool grow(std::vector<char> &buffer)
{
    constexpr std::size_t kLargest = 16 * 1024 * 1024;
    if (buffer.size() >= kLargest) {
        return false;
    }
    buffer.resize(buffer.size() * 2);
    return true;
}

/// Whether the user named \p name is someone other than \p us; true for a name nobody has.
bool isAnotherUser(const char *name, uid_t us)
{
    auto buffer = databaseBuffer(_SC_GETPW_R_SIZE_MAX);
    passwd entry{};
    passwd *found = nullptr;
    int error = 0;
    while ((error = ::getpwnam_r(name, &entry, buffer.data(), buffer.size(), &found)) == ERANGE
        && grow(buffer)) {}
    return error != 0 || found == nullptr || found->pw_uid != us;
}

/// Whether a user other than \p us has \p group as their primary group.
bool isPrimaryGroupOfAnother(gid_t group, uid_t us)
{
    auto buffer = databaseBuffer(_SC_GETPW_R_SIZE_MAX);
    bool another = false;
    ::setpwent();
    for (;;) {
        passwd entry{};
        passwd *found = nullptr;
        const int error = ::getpwent_r(&entry, buffer.data(), buffer.size(), &found);
        if (error == ERANGE) {
            // The same entry comes again with the larger buffer.
            if (grow(buffer)) {
                continue;
            }
            // An entry that cannot be read may be anyone's.
            another = true;
            break;
        }
        if (error != 0 || found == nullptr) {
            break;
        }
        if (found->pw_gid == group && found->pw_uid != us) {
            another = true;
            break;
        }
    }
    ::endpwent();
    return another;
}

/// A descriptor of \p file to ask the kernel about it, opened with \p access (O_RDONLY or
/// O_WRONLY, never creating or truncating), only when it is a plain file: no link is followed,
/// and without O_NONBLOCK a pipe put in the file's place would wait for a writer or a reader.
/// -1 otherwise.
int openPlainFileToAsk(const std::filesystem::path &file, int access)
{
    int descriptor = -1;
    do {
        descriptor = ::open(file.c_str(), access | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW);
    } while (descriptor < 0 && errno == EINTR);
    if (descriptor < 0) {
        return -1;
    }
    struct stat info {
    };
    if (::fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(descriptor);
        return -1;
    }
    return descriptor;
}

/// Who holds a lock on \p file, told by asking for an exclusive one through a descriptor opened
/// with \p access. Granted only while nobody holds a lock of either kind; closing gives it back,
/// so whoever asks for one next is never kept waiting by us for longer than this call.
/// \p refusal is the errno of a lock refused for any other reason than a holder, 0 otherwise.
LockHolders askForExclusiveLock(const std::filesystem::path &file, int access, int &refusal)
{
    refusal = 0;
    const int descriptor = openPlainFileToAsk(file, access);
    if (descriptor < 0) {
        return LockHolders::Unknown;
    }
    int result = 0;
    while ((result = ::flock(descriptor, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {}
    LockHolders found = LockHolders::Unknown;
    if (result == 0) {
        found = LockHolders::None;
    } else if (errno == EWOULDBLOCK) {
        found = LockHolders::Some;
    } else {
        refusal = errno;
    }
    ::close(descriptor);
    return found;
}

/// Renames \p from to \p to after looking that nothing stands at \p to, only where the folder
/// that holds \p to is the user's and closed to everyone else's writes: there nobody else can
/// put anything at \p to between the look and the rename. The folder is judged, looked in and
/// renamed into through one descriptor, so a folder put in its place meanwhile is never used.
/// 0 once renamed; \p refusal where the folder is not the user's alone; otherwise why not.
int renameIntoFolderOfOurOwn(const FileSystem::Path &from, const FileSystem::Path &to, int refusal)
{
    const auto parent = to.parent_path();
    // O_PATH needs no right to read the folder, only to search it.
    const int folder =
        ::open(parent.empty() ? "." : parent.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) {
        return errno;
    }
    const std::string name = to.filename().string();
    int code = refusal;
    struct stat info {
    };
    // The group's write bit is also the mask of any access list that lets others write.
    if (::fstat(folder, &info) == 0 && info.st_uid == ::geteuid() && (info.st_mode & 022) == 0) {
        if (::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) {
            code = EEXIST;
        } else if (errno != ENOENT) {
            code = errno;
        } else {
            code = ::renameat(AT_FDCWD, from.c_str(), folder, name.c_str()) == 0 ? 0 : errno;
        }
    }
    ::close(folder);
    return code;
}

} // namespace

std::vector<std::string> PosixFileSystem::list(const Path &folder) const
{
    std::vector<std::string> names;
    DIR *directory = ::opendir(folder.c_str());
    if (!directory) {
        return names;
    }
    while (const dirent *entry = ::readdir(directory)) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..") {
            names.emplace_back(name);
        }
    }
    ::closedir(directory);
    return names;
}

std::optional<std::string> PosixFileSystem::read(const Path &file, std::error_code &error) const
{
    const auto failed = [&error](int code) -> std::optional<std::string> {
        error = std::error_code(code, std::generic_category());
        return std::nullopt;
    };
    error.clear();
    // Without O_NONBLOCK, opening a pipe waits for a writer, for ever if none comes; reads of
    // the regular files we accept are not affected by it.
    const int descriptor = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (descriptor < 0) {
        return failed(errno);
    }
    struct stat info {
    };
    if (::fstat(descriptor, &info) != 0) {
        const int code = errno;
        ::close(descriptor);
        return failed(code);
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(descriptor);
        return failed(S_ISDIR(info.st_mode) ? EISDIR : EINVAL);
    }
    std::string contents;
    char buffer[65536];
    for (;;) {
        const auto count = ::read(descriptor, buffer, sizeof buffer);
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            const int code = errno;
            ::close(descriptor);
            return failed(code);
        }
        if (count == 0) {
            break;
        }
        contents.append(buffer, static_cast<std::size_t>(count));
    }
    ::close(descriptor);
    return contents;
}

std::optional<Date> PosixFileSystem::modificationTime(const Path &path) const
{
    struct stat info {
    };
    if (::stat(path.c_str(), &info) != 0) {
        return std::nullopt;
    }
    // Anyone can touch a file to the year 9999; such a time is no time we can hold.
    return dateSinceEpoch(
        std::chrono::seconds(info.st_mtim.tv_sec), std::chrono::nanoseconds(info.st_mtim.tv_nsec));
}

std::optional<FileMode> PosixFileSystem::mode(const Path &path) const
{
    struct stat info {
    };
    if (::stat(path.c_str(), &info) != 0) {
        return std::nullopt;
    }
    return static_cast<FileMode>(info.st_mode & 07777);
}

bool PosixFileSystem::exists(const Path &path) const
{
    struct stat info {
    };
    return ::lstat(path.c_str(), &info) == 0;
}

bool PosixFileSystem::isDirectory(const Path &path) const
{
    struct stat info {
    };
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::optional<FileStatus> PosixFileSystem::linkStatus(
    const Path &path, std::error_code &error) const
{
    error.clear();
    struct stat info {
    };
    if (::lstat(path.c_str(), &info) != 0) {
        error = std::error_code(errno, std::generic_category());
        return std::nullopt;
    }
    FileStatus status;
    if (S_ISREG(info.st_mode)) {
        status.kind = FileStatus::Kind::File;
    } else if (S_ISDIR(info.st_mode)) {
        status.kind = FileStatus::Kind::Folder;
    } else if (S_ISLNK(info.st_mode)) {
        status.kind = FileStatus::Kind::Link;
    }
    status.mode = static_cast<FileMode>(info.st_mode & 07777);
    status.ownedByUs = info.st_uid == ::geteuid();
    status.ownedByRoot = info.st_uid == 0;
    status.version = {static_cast<std::uint64_t>(info.st_dev),
        static_cast<std::uint64_t>(info.st_ino), static_cast<std::int64_t>(info.st_size),
        {info.st_mtim.tv_sec, info.st_mtim.tv_nsec}, {info.st_ctim.tv_sec, info.st_ctim.tv_nsec}};
    return status;
}

std::optional<FileSystem::Path> PosixFileSystem::linkTarget(const Path &link) const
{
    std::vector<char> buffer(256);
    for (;;) {
        const auto length = ::readlink(link.c_str(), buffer.data(), buffer.size());
        if (length < 0) {
            return std::nullopt;
        }
        // A target that fills the buffer may have been cut short.
        if (static_cast<std::size_t>(length) < buffer.size()) {
            return Path(std::string(buffer.data(), static_cast<std::size_t>(length)));
        }
        if (!grow(buffer)) {
            return std::nullopt;
        }
    }
}

bool PosixFileSystem::isGroupSharedWithOthers(const Path &path) const
{
    struct stat info {
    };
    if (::lstat(path.c_str(), &info) != 0) {
        return true;
    }
    const uid_t us = ::geteuid();
    auto buffer = databaseBuffer(_SC_GETGR_R_SIZE_MAX);
    group entry{};
    group *found = nullptr;
    int error = 0;
    while (
        (error = ::getgrgid_r(info.st_gid, &entry, buffer.data(), buffer.size(), &found)) == ERANGE
        && grow(buffer)) {}
    // A group the database does not know may have anyone in it.
    if (error != 0 || found == nullptr) {
        return true;
    }
    for (char **member = found->gr_mem; member != nullptr && *member != nullptr; ++member) {
        if (isAnotherUser(*member, us)) {
            return true;
        }
    }
    return isPrimaryGroupOfAnother(info.st_gid, us);
}

std::optional<std::string> PosixFileSystem::ownerName(const Path &path) const
{
    struct stat info {
    };
    if (::lstat(path.c_str(), &info) != 0) {
        return std::nullopt;
    }
    auto buffer = databaseBuffer(_SC_GETPW_R_SIZE_MAX);
    passwd entry{};
    passwd *found = nullptr;
    int error = 0;
    while (
        (error = ::getpwuid_r(info.st_uid, &entry, buffer.data(), buffer.size(), &found)) == ERANGE
        && grow(buffer)) {}
    if (error != 0 || found == nullptr || found->pw_name == nullptr || *found->pw_name == '\0') {
        return std::to_string(info.st_uid);
    }
    return std::string(found->pw_name);
}

Writers PosixFileSystem::writers(const Path &file) const
{
    const int descriptor = openPlainFileToAsk(file, O_RDONLY);
    if (descriptor < 0) {
        return Writers::Unknown;
    }
    // A read lease is refused with EAGAIN while anyone holds the file open for writing, a shared
    // writable mapping included. It is refused otherwise where leases are turned off
    // (/proc/sys/fs/leases-enable), on file systems without them (NFS) and on files that are
    // not ours: then nobody can be ruled out. Whoever opens the file for writing while we hold
    // the lease breaks it, and the kernel tells us with SIGIO, whose default ends the program,
    // unless another signal is chosen: SIGURG, which is ignored unless handled, and nothing here
    // handles it.
    Writers found = Writers::Unknown;
    if (::fcntl(descriptor, F_SETSIG, SIGURG) == 0) {
        if (::fcntl(descriptor, F_SETLEASE, F_RDLCK) == 0) {
            found = Writers::None;
            ::fcntl(descriptor, F_SETLEASE, F_UNLCK);
        } else if (errno == EAGAIN) {
            found = Writers::Some;
        }
    }
    ::close(descriptor);
    return found;
}

LockHolders PosixFileSystem::lockHolders(const Path &file) const
{
    // Where flock is emulated with byte-range locks on the whole file (NFS), an exclusive one
    // needs a descriptor open for writing and is refused with EBADF on any other; only then is
    // it asked again through one, where the user may write the file. Local file systems are
    // asked through a read-only descriptor: closing a descriptor opened for writing is told to
    // whoever watches the folder as a write, though nothing was written.
    int refusal = 0;
    const LockHolders found = askForExclusiveLock(file, O_RDONLY, refusal);
    if (found == LockHolders::Unknown && refusal == EBADF) {
        return askForExclusiveLock(file, O_WRONLY, refusal);
    }
    return found;
}

bool PosixFileSystem::writeAtomically(const Path &file, std::string_view contents, FileMode mode,
    Durability durability, std::error_code &error)
{
    error.clear();
    // Built by appending: GCC 12 reports a false -Wrestrict on the chained operator+ at -O2.
    std::string name = ".";
    name += file.filename().string();
    name += ".XXXXXX";
    std::string temporary = (file.parent_path() / name).string();
    const int descriptor = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (descriptor < 0) {
        error = std::error_code(errno, std::generic_category());
        return false;
    }
    bool done = writeAll(descriptor, contents) && ::fchmod(descriptor, mode) == 0
        && (durability == Durability::Cached || ::fsync(descriptor) == 0);
    int code = errno;
    if (::close(descriptor) != 0 && done) {
        done = false;
        code = errno;
    }
    if (done && ::rename(temporary.c_str(), file.c_str()) != 0) {
        done = false;
        code = errno;
    }
    if (!done) {
        ::unlink(temporary.c_str());
        // Callers that report the failure read why from errno, not from the clean-up.
        errno = code;
        error = std::error_code(code, std::generic_category());
    }
    return done;
}

bool PosixFileSystem::rename(const Path &from, const Path &to)
{
    return ::rename(from.c_str(), to.c_str()) == 0;
}

bool PosixFileSystem::renameWithoutReplacing(
    const Path &from, const Path &to, std::error_code &error)
{
    const auto failed = [&error](int code) {
        error = std::error_code(code, std::generic_category());
        return false;
    };
    error.clear();
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return true;
    }
    // EINVAL where the file system cannot refuse to replace, ENOSYS where the kernel or a
    // sandbox has no such call; anything else is a failure of the rename itself.
    if (errno != EINVAL && errno != ENOSYS) {
        return failed(errno);
    }
    const auto taken = [&to] {
        struct stat info {
        };
        return ::lstat(to.c_str(), &info) == 0;
    };
    struct stat info {
    };
    if (::lstat(from.c_str(), &info) != 0) {
        return failed(errno);
    }
    if (S_ISDIR(info.st_mode)) {
        // A folder has no second name to give it; renamed, it replaces at most an empty folder
        // that appeared since this look, which holds nothing to lose.
        if (taken()) {
            return failed(EEXIST);
        }
        if (::rename(from.c_str(), to.c_str()) != 0) {
            const int code = errno;
            return failed(taken() ? EEXIST : code);
        }
        return true;
    }
    // The new name is made only where none stands; a link is linked itself, not followed.
    if (::linkat(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), 0) != 0) {
        // EPERM where the kernel keeps the user from linking another user's file or link
        // (fs.protected_hardlinks) or the file system has no second names; EOPNOTSUPP and
        // ENOSYS where a network or FUSE file system has none either.
        if (errno != EPERM && errno != EOPNOTSUPP && errno != ENOSYS) {
            return failed(errno);
        }
        if (const int code = renameIntoFolderOfOurOwn(from, to, errno); code != 0) {
            return failed(code);
        }
        return true;
    }
    if (::unlink(from.c_str()) != 0) {
        const int code = errno;
        ::unlink(to.c_str());
        return failed(code);
    }
    return true;
}

bool PosixFileSystem::remove(const Path &path)
{
    struct stat info {
    };
    if (::lstat(path.c_str(), &info) != 0) {
        return errno == ENOENT;
    }
    if (S_ISDIR(info.st_mode)) {
        return ::rmdir(path.c_str()) == 0;
    }
    return ::unlink(path.c_str()) == 0;
}

bool PosixFileSystem::createFolders(const Path &folder, FileMode mode)
{
    if (folder.empty()) {
        return false;
    }
    if (isDirectory(folder)) {
        return true;
    }
    const auto parent = folder.parent_path();
    if (!parent.empty() && parent != folder && !isDirectory(parent)) {
        if (!createFolders(parent, mode)) {
            return false;
        }
    }
    if (::mkdir(folder.c_str(), mode) != 0 && errno != EEXIST) {
        return false;
    }
    return isDirectory(folder);
}

bool PosixFileSystem::isOwnedByUs(const Path &path) const
{
    struct stat info {
    };
    return ::stat(path.c_str(), &info) == 0 && info.st_uid == ::geteuid();
}

bool PosixFileSystem::setMode(const Path &path, FileMode mode)
{
    return ::chmod(path.c_str(), static_cast<mode_t>(mode)) == 0;
}

bool PosixFileSystem::setModeWithoutFollowing(const Path &path, FileMode mode)
{
    // The C library changes the entry itself through a descriptor that names it, and refuses a
    // link, whose own mode means nothing.
    return ::fchmodat(AT_FDCWD, path.c_str(), static_cast<mode_t>(mode), AT_SYMLINK_NOFOLLOW) == 0;
}

FileSystem::Path PosixFileSystem::resolveLinks(const Path &path) const
{
    char *resolved = ::realpath(path.c_str(), nullptr);
    if (!resolved) {
        return path;
    }
    Path result(resolved);
    std::free(resolved);
    return result;
}

} // namespace brimlet
