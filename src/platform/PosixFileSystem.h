#pragma once

#include "core/FileSystem.h"

namespace brimlet {

/// The real file system.
class PosixFileSystem final : public FileSystem
{
public:
    using FileSystem::linkStatus;
    using FileSystem::read;
    using FileSystem::writeAtomically;

    std::vector<std::string> list(const Path &folder) const override;
    std::optional<std::string> read(const Path &file, std::error_code &error) const override;
    std::optional<Date> modificationTime(const Path &path) const override;
    std::optional<FileMode> mode(const Path &path) const override;
    bool exists(const Path &path) const override;
    bool isOwnedByUs(const Path &path) const override;
    bool isDirectory(const Path &path) const override;
    std::optional<FileStatus> linkStatus(const Path &path, std::error_code &error) const override;
    std::optional<Path> linkTarget(const Path &link) const override;
    bool isGroupSharedWithOthers(const Path &path) const override;
    std::optional<std::string> ownerName(const Path &path) const override;
    /// Asks for a read lease, which the kernel refuses while anyone holds the file open for
    /// writing, and gives it back at once.
    Writers writers(const Path &file) const override;
    /// Asks for an exclusive lock without waiting, which the kernel refuses while anyone holds
    /// one, and gives it back at once.
    LockHolders lockHolders(const Path &file) const override;
    /// On failure errno says why as well.
    bool writeAtomically(const Path &file, std::string_view contents, FileMode mode,
        Durability durability, std::error_code &error) override;
    bool rename(const Path &from, const Path &to) override;
    /// Where the file system refuses RENAME_NOREPLACE (NFS, FUSE without it), a file is linked
    /// under the new name, which fails when it is taken, and then unlinked under the old one;
    /// where the link is refused too, it is renamed after a look, in a folder of the user's alone.
    bool renameWithoutReplacing(const Path &from, const Path &to, std::error_code &error) override;
    bool remove(const Path &path) override;
    bool createFolders(const Path &folder, FileMode mode) override;
    bool setMode(const Path &path, FileMode mode) override;
    bool setModeWithoutFollowing(const Path &path, FileMode mode) override;
    Path resolveLinks(const Path &path) const override;
};

} // namespace brimlet
