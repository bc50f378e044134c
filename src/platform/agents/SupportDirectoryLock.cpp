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
    error.clear();
    const auto file = supportDirectory / kFileName;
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
