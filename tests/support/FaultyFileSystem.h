#pragma once

#include "core/FileSystem.h"
#include "core/ForwardingFileSystem.h"
#include "platform/PosixFileSystem.h"

#include <cstdint>
#include <functional>
#include <map>
#include <set>

namespace brimlet {

/// The real file system, with reads and writes of chosen paths failing as a full disk, a
/// read-only folder or a file of another user's would make them fail.
class FaultyFileSystem final : public ForwardingFileSystem
{
public:
    using ForwardingFileSystem::linkStatus;
    using ForwardingFileSystem::read;
    using ForwardingFileSystem::writeAtomically;

    // The real one is only bound here; nothing is passed on to it before it is built.
    FaultyFileSystem() : ForwardingFileSystem(m_real) {}

    /// Reads of these paths fail with the error given.
    std::map<Path, std::errc> failingReads;
    /// Writes of these paths fail with writeError.
    std::set<Path> failingWrites;
    /// Renames from these paths fail.
    std::set<Path> failingRenames;
    /// Called with the new name of every rename just before it is made, as another process may
    /// act between a look for a free name and the rename.
    std::function<void(const Path &to)> beforeRename;
    /// Removals of these paths fail and leave them as they are.
    std::set<Path> failingRemoves;
    std::errc writeError = std::errc::no_space_on_device;
    /// Paths that seem to belong to another user.
    std::set<Path> foreign;
    /// Paths on a file system that keeps no permissions, as vfat and ntfs-3g without them do: a
    /// mode change reports success and changes nothing, and a file written there is open to all.
    std::set<Path> modesIgnored;
    /// Paths on a file system that keeps a mode of its own, as vfat mounted with masks does: a
    /// mode change reports success and leaves this mode, and a file written there gets it.
    std::map<Path, FileMode> modesKept;
    /// File versions as a file system gives them that keeps times in steps of this many seconds
    /// (FAT keeps two); as the system gives them when 0.
    std::int64_t timeStepSeconds = 0;
    /// As where leases are turned off, or the file system has none: who holds a file open for
    /// writing is never told.
    bool writersUntold = false;
    /// As on a file system where locks cannot be asked about: who holds one is never told.
    bool lockHoldersUntold = false;
    /// By path, how many of the next asks who holds its lock are not told, as where asking
    /// fails now and then: out of descriptors or lock records, or interrupted.
    mutable std::map<Path, int> untoldLockAsks;
    /// Looks at these paths (linkStatus) fail with the errno given, as they do on a soft-mounted
    /// NFS home while its server does not answer (EIO, ESTALE, ETIMEDOUT).
    std::map<Path, int> failingLooks;
    /// Looks asked for, failed ones included, by path.
    mutable std::map<Path, int> lookCounts;
    /// Reads asked for, failed ones included, by path.
    mutable std::map<Path, int> readCounts;
    /// Listings asked for, by folder.
    mutable std::map<Path, int> listCounts;
    /// Atomic writes asked for, failed ones included, by path; and those of them that asked for
    /// a flush to disk.
    std::map<Path, int> writeCounts;
    std::map<Path, int> syncedWriteCounts;

    std::vector<std::string> list(const Path &folder) const override
    {
        ++listCounts[folder];
        return m_real.list(folder);
    }
    std::optional<std::string> read(const Path &file, std::error_code &error) const override
    {
        ++readCounts[file];
        if (const auto failing = failingReads.find(file); failing != failingReads.end()) {
            error = std::make_error_code(failing->second);
            return std::nullopt;
        }
        return m_real.read(file, error);
    }
    bool isOwnedByUs(const Path &path) const override
    {
        return !foreign.contains(path) && m_real.isOwnedByUs(path);
    }
    std::optional<FileStatus> linkStatus(const Path &path, std::error_code &error) const override
    {
        ++lookCounts[path];
        if (const auto failing = failingLooks.find(path); failing != failingLooks.end()) {
            error = std::error_code(failing->second, std::generic_category());
            return std::nullopt;
        }
        auto status = m_real.linkStatus(path, error);
        if (status && foreign.contains(path)) {
            status->ownedByUs = false;
            status->ownedByRoot = false;
        }
        if (status && timeStepSeconds > 0) {
            for (auto *time : {&status->version.modified, &status->version.changed}) {
                time->seconds -= time->seconds % timeStepSeconds;
                time->nanoseconds = 0;
            }
        }
        return status;
    }
    Writers writers(const Path &file) const override
    {
        return writersUntold ? Writers::Unknown : m_real.writers(file);
    }
    LockHolders lockHolders(const Path &file) const override
    {
        if (const auto untold = untoldLockAsks.find(file);
            untold != untoldLockAsks.end() && untold->second > 0) {
            --untold->second;
            return LockHolders::Unknown;
        }
        return lockHoldersUntold ? LockHolders::Unknown : m_real.lockHolders(file);
    }
    bool writeAtomically(const Path &file, std::string_view contents, FileMode mode,
        Durability durability, std::error_code &error) override
    {
        ++writeCounts[file];
        if (durability == Durability::Synced) {
            ++syncedWriteCounts[file];
        }
        if (failingWrites.contains(file)) {
            error = std::make_error_code(writeError);
            return false;
        }
        if (!m_real.writeAtomically(file, contents, mode, durability, error)) {
            return false;
        }
        if (const auto kept = modesKept.find(file); kept != modesKept.end()) {
            return m_real.setMode(file, kept->second);
        }
        return !modesIgnored.contains(file) || m_real.setMode(file, 0777);
    }
    bool rename(const Path &from, const Path &to) override
    {
        if (beforeRename) {
            beforeRename(to);
        }
        return !failingRenames.contains(from) && m_real.rename(from, to);
    }
    bool renameWithoutReplacing(const Path &from, const Path &to, std::error_code &error) override
    {
        if (beforeRename) {
            beforeRename(to);
        }
        if (failingRenames.contains(from)) {
            error = std::make_error_code(std::errc::permission_denied);
            return false;
        }
        return m_real.renameWithoutReplacing(from, to, error);
    }
    bool remove(const Path &path) override
    {
        return !failingRemoves.contains(path) && m_real.remove(path);
    }
    bool setMode(const Path &path, FileMode mode) override
    {
        if (const auto kept = modesKept.find(path); kept != modesKept.end()) {
            return m_real.setMode(path, kept->second);
        }
        return modesIgnored.contains(path) || m_real.setMode(path, mode);
    }
    bool setModeWithoutFollowing(const Path &path, FileMode mode) override
    {
        if (const auto kept = modesKept.find(path); kept != modesKept.end()) {
            return m_real.setModeWithoutFollowing(path, kept->second);
        }
        return modesIgnored.contains(path) || m_real.setModeWithoutFollowing(path, mode);
    }

private:
    PosixFileSystem m_real;
};

} // namespace brimlet
