#include "platform/InstanceLock.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace brimlet {

InstanceLock::InstanceLock(Key, int descriptor) : m_descriptor(descriptor) {}

InstanceLock::~InstanceLock()
{
    // Closing releases the lock; the file stays, so the next instance locks the same inode.
    ::close(m_descriptor);
}

std::optional<std::filesystem::path> InstanceLock::chooseFolder(
    std::optional<std::string_view> runtimeDirectory, const std::filesystem::path &fallback)
{
    if (runtimeDirectory && !runtimeDirectory->empty()) {
        const std::filesystem::path runtime(*runtimeDirectory);
        // The session's folder is the system's to make and keep: one that is not private as
        // it is, is not used.
        if (runtime.is_absolute() && isPrivateFolder(runtime)) {
            return runtime;
        }
    }
    ::mkdir(fallback.c_str(), 0700);
    struct stat info {
    };
    // In a shared folder such as /tmp another user may have taken the name first; a folder of
    // theirs, or a link they made, is not one to lock in. Once ours, /tmp's sticky bit keeps
    // anyone else from renaming it away.
    if (::lstat(fallback.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)
        || info.st_uid != ::geteuid()) {
        return std::nullopt;
    }
    if ((info.st_mode & 0777) != 0700 && ::chmod(fallback.c_str(), 0700) != 0) {
        return std::nullopt;
    }
    return fallback;
}

std::filesystem::path InstanceLock::fallbackFolder()
{
    return std::filesystem::path("/tmp") / ("brimlet-" + std::to_string(::geteuid()));
}

bool InstanceLock::isPrivateFolder(const std::filesystem::path &folder)
{
    struct stat info {
    };
    return ::lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode)
        && info.st_uid == ::geteuid() && (info.st_mode & 0777) == 0700;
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
    return std::make_unique<InstanceLock>(Key{}, descriptor);
}

} // namespace brimlet
