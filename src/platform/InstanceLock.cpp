#include "platform/InstanceLock.h"

#include "core/FoldersOnTheWay.h"
#include "platform/PosixFileSystem.h"

#include <cerrno>
#include <fcntl.h>
#include <pwd.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace brimlet {

namespace {

std::string errorText(int number)
{
    return std::error_code(number, std::generic_category()).message();
}

/// Why the lock folder at \p folder cannot hold the lock, if it cannot; made first when missing
/// and made private when ours but open.
std::optional<StartFailure> prepareLockFolder(const std::filesystem::path &folder)
{
    const int madeError = ::mkdir(folder.c_str(), 0700) == 0 ? 0 : errno;
    struct stat info {
    };
    if (::lstat(folder.c_str(), &info) != 0) {
        return StartFailure{StartFailure::Reason::LockFolderUnusable, folder.string(),
            errorText(madeError != 0 && madeError != EEXIST ? madeError : errno), {}};
    }
    // In a shared folder such as /tmp another user may have taken the name first; a folder of
    // theirs, or a link they made, is not one to lock in. Once ours, /tmp's sticky bit keeps
    // anyone else from renaming it away.
    if (info.st_uid != ::geteuid()) {
        return StartFailure{StartFailure::Reason::LockFolderOfAnotherUser, folder.string(), {}, {}};
    }
    if (S_ISLNK(info.st_mode)) {
        return StartFailure{StartFailure::Reason::LockFolderIsLink, folder.string(), {}, {}};
    }
    if (!S_ISDIR(info.st_mode)) {
        return StartFailure{StartFailure::Reason::LockFolderIsNoFolder, folder.string(), {}, {}};
    }
    if ((info.st_mode & 0777) != 0700 && ::chmod(folder.c_str(), 0700) != 0) {
        return StartFailure{
            StartFailure::Reason::LockFolderUnusable, folder.string(), errorText(errno), {}};
    }
    return std::nullopt;
}

/// The lock folder in a home folder, when it can hold the lock, or why it cannot.
struct HomeLockFolder {
    std::optional<std::filesystem::path> folder;
    /// Nothing when there is no home folder of ours to lock in at all.
    std::optional<StartFailure> unusable;
};

/// What another user could use, on the way to \p folder, to put a folder of their own in its
/// place between two starts, so that two copies would lock in two folders.
std::optional<StartFailure> faultOnTheWay(const std::filesystem::path &folder)
{
    const PosixFileSystem fileSystem;
    const auto fault = FoldersOnTheWay::firstFault(fileSystem, folder);
    if (!fault) {
        return std::nullopt;
    }
    return StartFailure{fault->problem == FoldersOnTheWay::Problem::OfAnotherUser
            ? StartFailure::Reason::FolderOnTheWayOfAnotherUser
            : StartFailure::Reason::FolderOnTheWayOpenToOthers,
        fault->path.string(), {}, {}};
}

/// The lock folder in \p home, made with the folders on the way when missing, if it can hold
/// the lock.
HomeLockFolder prepareHomeLockFolder(const std::filesystem::path &home)
{
    // Followed through links, as home folders often are reached. Nothing is made in a home
    // folder that is not ours.
    struct stat info {
    };
    if (!home.is_absolute() || ::stat(home.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)
        || info.st_uid != ::geteuid()) {
        return {};
    }
    const auto folder = InstanceLock::homeLockFolder(home);
    // Judged before anything is made there. The folders made below are ours and closed.
    if (auto fault = faultOnTheWay(folder)) {
        return {std::nullopt, std::move(fault)};
    }
    // Private, as the base folders of a user's data should be made.
    auto way = home;
    for (const auto &part : std::filesystem::path(InstanceLock::kHomeLockFolder).parent_path()) {
        way /= part;
        ::mkdir(way.c_str(), 0700);
    }
    if (auto failure = prepareLockFolder(folder)) {
        return {std::nullopt, std::move(failure)};
    }
    return {folder, std::nullopt};
}

/// Whether \p folder is the folder \p other is, by another name.
bool isSameFolder(
    const std::filesystem::path &folder, const std::optional<std::filesystem::path> &other)
{
    struct stat first {
    };
    struct stat second {
    };
    return other && ::stat(folder.c_str(), &first) == 0 && ::stat(other->c_str(), &second) == 0
        && first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

/// Why the lock in \p folder could not be taken, given the \p error acquire() met.
StartFailure lockFailure(const std::filesystem::path &folder, const std::error_code &error)
{
    if (error == std::errc::operation_would_block) {
        return StartFailure{StartFailure::Reason::AlreadyRunning, {}, {}, {}};
    }
    const auto file = folder / InstanceLock::kFileName;
    struct stat info {
    };
    if (::lstat(file.c_str(), &info) == 0) {
        if (info.st_uid != ::geteuid()) {
            return StartFailure{StartFailure::Reason::LockFileOfAnotherUser, file.string(), {}, {}};
        }
        if (!S_ISREG(info.st_mode)) {
            return StartFailure{StartFailure::Reason::LockFileIsNoFile, file.string(), {}, {}};
        }
    }
    return StartFailure{StartFailure::Reason::LockFileUnusable, file.string(), error.message(), {}};
}

} // namespace

InstanceLock::InstanceLock(Key, std::vector<int> descriptors)
    : m_descriptors(std::move(descriptors))
{
}

InstanceLock::~InstanceLock()
{
    // Closing releases the lock; the file stays, so the next instance locks the same inode.
    for (const int descriptor : m_descriptors) {
        ::close(descriptor);
    }
}

InstanceLock::Folders InstanceLock::chooseFolders(std::optional<std::string_view> runtimeDirectory,
    const std::filesystem::path &userFolder, const std::optional<std::filesystem::path> &home)
{
    Folders folders;
    folders.userUnusable = prepareLockFolder(userFolder);
    if (!folders.userUnusable) {
        folders.user = userFolder;
    }
    // Locking one folder twice would refuse this very copy.
    if (home) {
        auto prepared = prepareHomeLockFolder(*home);
        folders.homeUnusable = std::move(prepared.unusable);
        if (prepared.folder && !isSameFolder(*prepared.folder, folders.user)) {
            folders.home = prepared.folder;
        }
    }
    if (runtimeDirectory && !runtimeDirectory->empty()) {
        const std::filesystem::path runtime(*runtimeDirectory);
        // The session's folder is the system's to make and keep: one that is not private as
        // it is, is not used.
        if (runtime.is_absolute() && isPrivateFolder(runtime)
            && !isSameFolder(runtime, folders.user) && !isSameFolder(runtime, folders.home)) {
            folders.runtime = runtime;
        }
    }
    return folders;
}

std::filesystem::path InstanceLock::userFolder()
{
    return std::filesystem::path("/tmp") / ("brimlet-" + std::to_string(::geteuid()));
}

std::optional<std::filesystem::path> InstanceLock::homeFolder()
{
    const long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd *found = nullptr;
    if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found
        || !found->pw_dir || found->pw_dir[0] != '/') {
        return std::nullopt;
    }
    return std::filesystem::path(found->pw_dir);
}

std::filesystem::path InstanceLock::homeLockFolder(const std::filesystem::path &home)
{
    return home / kHomeLockFolder;
}

bool InstanceLock::isPrivateFolder(const std::filesystem::path &folder)
{
    struct stat info {
    };
    return ::lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode)
        && info.st_uid == ::geteuid() && (info.st_mode & 0777) == 0700;
}

std::unique_ptr<InstanceLock> InstanceLock::acquire(const Folders &folders, StartFailure &failure)
{
    std::optional<StartFailure> userUnusable = folders.userUnusable;
    std::optional<StartFailure> homeUnusable = folders.homeUnusable;
    // Released on every way out but the last.
    auto taken = std::make_unique<InstanceLock>(Key{}, std::vector<int>{});
    bool sharedTaken = false;
    // Always in this order, so two copies starting together cannot each take one of them.
    for (const std::optional<std::filesystem::path> *folder :
        {&folders.user, &folders.home, &folders.runtime}) {
        if (!*folder) {
            continue;
        }
        std::error_code error;
        auto lock = acquire(**folder, error);
        if (lock) {
            taken->m_descriptors.insert(
                taken->m_descriptors.end(), lock->m_descriptors.begin(), lock->m_descriptors.end());
            lock->m_descriptors.clear();
            sharedTaken = sharedTaken || folder != &folders.runtime;
            continue;
        }
        // A home folder on a network file system may take no locks at all, which must not keep
        // Brimlet from starting where it started before: the user's folder still locks.
        if (folder == &folders.home && error != std::errc::operation_would_block) {
            homeUnusable = lockFailure(**folder, error);
            continue;
        }
        const StartFailure why = lockFailure(**folder, error);
        // Another user's folder left in the user's folder while it was open, or something of the
        // user's own there, stays until someone removes it: every copy finds it alike, so it
        // counts as that folder being unusable.
        const bool leftInTheUserFolder = folder == &folders.user
            && (why.reason == StartFailure::Reason::LockFileOfAnotherUser
                || why.reason == StartFailure::Reason::LockFileIsNoFile);
        if (leftInTheUserFolder) {
            userUnusable = why;
            continue;
        }
        failure = why;
        return nullptr;
    }
    // A runtime folder is the session's: a copy started from another session, from cron or
    // with another XDG_RUNTIME_DIR locks in another one or none. Only the user's folder and the
    // home folder's are found by every copy, so one of them must hold the lock.
    if (!sharedTaken) {
        failure = userUnusable.value_or(StartFailure{StartFailure::Reason::LockFolderUnusable,
            userFolder().string(), errorText(ENOENT), {}});
        if (homeUnusable) {
            failure.home =
                StartFailure::Cause{homeUnusable->reason, homeUnusable->path, homeUnusable->error};
        }
        return nullptr;
    }
    return taken;
}

std::unique_ptr<InstanceLock> InstanceLock::acquire(
    const std::filesystem::path &folder, std::error_code &error)
{
    error.clear();
    const auto file = folder / kFileName;
    // A lock file of another user's, dropped in while the folder was open, would let them hold
    // the lock and keep Brimlet from starting.
    struct stat existing {
    };
    if (::lstat(file.c_str(), &existing) == 0
        && (existing.st_uid != ::geteuid() || !S_ISREG(existing.st_mode))) {
        ::unlink(file.c_str());
    }
    const int descriptor =
        ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (descriptor < 0) {
        error = std::error_code(errno, std::generic_category());
        return nullptr;
    }
    int result = 0;
    do {
        result = ::flock(descriptor, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        error = std::error_code(errno, std::generic_category());
        ::close(descriptor);
        return nullptr;
    }
    return std::make_unique<InstanceLock>(Key{}, std::vector<int>{descriptor});
}

} // namespace brimlet
