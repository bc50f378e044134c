#include "platform/agents/SupportDirectoryLock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace brimlet {

SupportDirectoryLock::SupportDirectoryLock(Key, int descriptor) : m_descriptor(descriptor) {}

SupportDirectoryLock::~SupportDirectoryLock()
{
    // Closing releases the lock; the file stays, so the next instance locks the same inode.
    ::close(m_descriptor);
}

std::unique_ptr<SupportDirectoryLock> SupportDirectoryLock::acquire(
    const std::filesystem::path &supportDirectory)
{
    std::error_code error;
    return acquire(supportDirectory, error);
}

std::unique_ptr<SupportDirectoryLock> SupportDirectoryLock::acquire(
    const std::filesystem::path &supportDirectory, std::error_code &error)
{
    error.clear();
    std::filesystem::create_directories(supportDirectory.parent_path(), error);
    // The spools hold tool inputs, so a folder we create is ours alone.
    ::mkdir(supportDirectory.c_str(), 0700);
    if (!std::filesystem::is_directory(supportDirectory, error)) {
        if (!error) {
            error = std::make_error_code(std::errc::not_a_directory);
        }
        return nullptr;
    }
    // Another user's folder is not one to create files in, and a lock there is theirs to hold:
    // the agents' monitors refuse such a folder and say so.
    struct stat folder {
    };
    if (::stat(supportDirectory.c_str(), &folder) != 0 || folder.st_uid != ::geteuid()) {
        error = std::make_error_code(std::errc::operation_not_permitted);
        return nullptr;
    }
    // Ours but left open (a restored archive, a recursive chmod): nobody else may enter any more.
    if ((folder.st_mode & 07777) != 0700) {
        ::chmod(supportDirectory.c_str(), 0700);
    }
    error.clear();
    const auto file = supportDirectory / kFileName;
    // A lock file of another user's, dropped in while the folder was open, would let them hold
    // the lock and keep Brimlet from starting.
    struct stat existing {
    };
    if (::lstat(file.c_str(), &existing) == 0
        && (existing.st_uid != ::geteuid() || !S_ISREG(existing.st_mode))) {
        ::unlink(file.c_str());
    }
    const int descriptor = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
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
    return std::make_unique<SupportDirectoryLock>(Key{}, descriptor);
}

} // namespace brimlet
