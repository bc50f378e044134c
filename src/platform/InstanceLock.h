#pragma once

#include "core/shell/StartFailure.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>
#include <system_error>
#include <vector>

namespace brimlet {

/// Proof that this process is the user's only Brimlet: two would consume each other's spool
/// files and answer each other's requests. The lock lives in folders no other user can enter,
/// so no state of the support folder (another user's, a link, missing) lets a second copy start.
/// It lasts until this is destroyed or the process ends, however it ends.
class InstanceLock
{
    struct Key {
    };

public:
    static constexpr const char *kFileName = "brimlet.lock";
    /// The lock folder's place below the user's home folder.
    static constexpr const char *kHomeLockFolder = ".local/state/Brimlet";

    /// Where a copy takes the lock.
    struct Folders {
        /// The user's folder (userFolder()), when it is usable.
        std::optional<std::filesystem::path> user;
        /// The lock folder in the user's home folder (homeLockFolder()), when it is usable.
        std::optional<std::filesystem::path> home;
        /// The session's runtime folder, when it is private and neither folder above.
        std::optional<std::filesystem::path> runtime;
        /// Why the user's folder is not there, when it is not.
        std::optional<StartFailure> userUnusable;
        /// Why the home folder's lock folder is not there, when a home folder of the user's was
        /// given and it is not.
        std::optional<StartFailure> homeUnusable;

        friend bool operator==(const Folders &, const Folders &) = default;
    };

    InstanceLock(const InstanceLock &) = delete;
    InstanceLock &operator=(const InstanceLock &) = delete;
    ~InstanceLock();

    /// Every copy locks in \p userFolder and in the lock folder of \p home, whose names no
    /// environment changes, so any two copies of the user's exclude each other through either.
    /// Each is created when missing and made private when ours but open to others, and left out
    /// when it is another user's, a link or no folder. Another user can take the name in /tmp
    /// first, but cannot write in the user's home folder, so the copies still exclude each other
    /// then; the home folder's lock is left out, too, when \p home is missing or not ours, or
    /// when a folder or link on the way to it is neither the user's nor the system's, or is a
    /// folder others may replace entries of (sticky, or group-writable by a group of the user's
    /// alone, is closed enough): its owner could move the lock folder away between starts. A copy
    /// also locks in \p runtimeDirectory (the session's XDG_RUNTIME_DIR) when that is an absolute
    /// path to a private folder, which is used as it is.
    static Folders chooseFolders(std::optional<std::string_view> runtimeDirectory,
        const std::filesystem::path &userFolder, const std::optional<std::filesystem::path> &home);
    /// `/tmp/brimlet-<uid>`: a name every copy of this user's finds, whatever its environment.
    static std::filesystem::path userFolder();
    /// The user's home folder as the user database has it: HOME may differ between copies.
    /// Nothing when the database has none.
    static std::optional<std::filesystem::path> homeFolder();
    /// kHomeLockFolder in \p home.
    static std::filesystem::path homeLockFolder(const std::filesystem::path &home);
    /// A folder, not a link, that is ours and that nobody else may enter (mode 0700).
    static bool isPrivateFolder(const std::filesystem::path &folder);

    /// Takes the lock in each of \p folders, all or none, without waiting. A lock file in the
    /// user's folder that another user left, or that is no file, counts as that folder being
    /// unusable; the home folder's lock counts as unusable whenever it cannot be taken for any
    /// reason but another copy holding it. The user's folder or the home folder's must hold the
    /// lock: a runtime folder alone is not found by copies from other sessions. Nothing when no
    /// lock is taken, and \p failure tells why (StartFailure::Reason::AlreadyRunning when
    /// another copy holds one; the user's folder's fault with the home folder's beside it when
    /// neither can hold the lock).
    static std::unique_ptr<InstanceLock> acquire(const Folders &folders, StartFailure &failure);

    /// Takes an exclusive lock on the lock file in \p folder without waiting. Nothing on
    /// failure, and \p error tells why: std::errc::operation_would_block when another process
    /// holds the lock. A lock file that is not ours, or no plain file, is replaced first.
    static std::unique_ptr<InstanceLock> acquire(
        const std::filesystem::path &folder, std::error_code &error);

    /// Only acquire() can make one.
    InstanceLock(Key, std::vector<int> descriptors);

private:
    std::vector<int> m_descriptors;
};

} // namespace brimlet
