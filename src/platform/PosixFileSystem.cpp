#include "platform/PosixFileSystem.h"

#include "core/DateLimits.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

std::optional<FileStatus> PosixFileSystem::linkStatus(const Path &path) const
{
    struct stat info {
    };
    if (::lstat(path.c_str(), &info) != 0) {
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
    return status;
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
