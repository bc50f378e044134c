#include "platform/usage/PosixTranscriptFiles.h"

#include "core/DateLimits.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace brimlet {
namespace {

/// Nothing for a time no Date holds: anyone can touch a file to the year 9999.
std::optional<Date> modificationDate(const struct stat &info)
{
    return dateSinceEpoch(
        std::chrono::seconds(info.st_mtim.tv_sec), std::chrono::nanoseconds(info.st_mtim.tv_nsec));
}

FileIdentity identityOf(const struct stat &info)
{
    return {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
}

/// The item \p name relative to \p folderDescriptor; nothing but its kind Other when it cannot
/// be looked at.
FolderEntry describe(int folderDescriptor, const char *name)
{
    FolderEntry entry;
    struct stat info {
    };
    if (::fstatat(folderDescriptor, name, &info, AT_SYMLINK_NOFOLLOW) != 0) {
        return entry;
    }
    const bool isLink = S_ISLNK(info.st_mode);
    // A linked file counts as the file it names; a linked folder is not entered, so a link
    // cannot make the walk go round in circles.
    if (isLink && ::fstatat(folderDescriptor, name, &info, 0) != 0) {
        return entry;
    }
    if (S_ISREG(info.st_mode)) {
        entry.kind = FolderEntry::Kind::File;
    } else if (S_ISDIR(info.st_mode) && !isLink) {
        entry.kind = FolderEntry::Kind::Folder;
    }
    entry.modified = modificationDate(info);
    entry.size = info.st_size < 0 ? 0 : static_cast<std::uint64_t>(info.st_size);
    entry.identity = identityOf(info);
    return entry;
}

class PosixOpenedFile final : public OpenedFile
{
public:
    explicit PosixOpenedFile(int descriptor) : m_descriptor(descriptor) {}
    ~PosixOpenedFile() override { ::close(m_descriptor); }

    std::optional<FileIdentity> identity() const override
    {
        struct stat info {
        };
        if (::fstat(m_descriptor, &info) != 0) {
            return std::nullopt;
        }
        return identityOf(info);
    }
    std::optional<std::uint64_t> size() const override
    {
        struct stat info {
        };
        if (::fstat(m_descriptor, &info) != 0 || info.st_size < 0) {
            return std::nullopt;
        }
        return static_cast<std::uint64_t>(info.st_size);
    }
    std::optional<std::size_t> readAt(std::uint64_t offset, std::span<char> into) override
    {
        for (;;) {
            const auto count =
                ::pread(m_descriptor, into.data(), into.size(), static_cast<off_t>(offset));
            if (count >= 0) {
                return static_cast<std::size_t>(count);
            }
            if (errno != EINTR) {
                return std::nullopt;
            }
        }
    }

private:
    int m_descriptor;
};

} // namespace

std::vector<FolderEntry> PosixTranscriptFiles::list(const Path &folder) const
{
    std::vector<FolderEntry> entries;
    DIR *directory = ::opendir(folder.c_str());
    if (!directory) {
        return entries;
    }
    const int folderDescriptor = ::dirfd(directory);
    while (const dirent *item = ::readdir(directory)) {
        const std::string_view name = item->d_name;
        if (name == "." || name == "..") {
            continue;
        }
        entries.push_back(describe(folderDescriptor, item->d_name));
        entries.back().name = name;
    }
    ::closedir(directory);
    return entries;
}

std::optional<FolderEntry> PosixTranscriptFiles::details(const Path &path) const
{
    auto entry = describe(AT_FDCWD, path.c_str());
    if (!entry.modified) {
        return std::nullopt;
    }
    return entry;
}

std::unique_ptr<OpenedFile> PosixTranscriptFiles::open(const Path &file) const
{
    // O_NONBLOCK keeps a FIFO placed under a transcript's name from blocking the open.
    const int descriptor = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (descriptor < 0) {
        return nullptr;
    }
    struct stat info {
    };
    if (::fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(descriptor);
        return nullptr;
    }
    return std::make_unique<PosixOpenedFile>(descriptor);
}

} // namespace brimlet
