#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>
#include <system_error>

namespace brimlet {

/// Proof that this process is the user's only Brimlet: two would consume each other's spool
/// files and answer each other's requests. The lock lives in a folder no other user can enter,
/// so no state of the support folder (another user's, a link, missing) lets a second copy start.
/// It lasts until this is destroyed or the process ends, however it ends.
class InstanceLock
{
    struct Key {
    };

public:
    static constexpr const char *kFileName = "brimlet.lock";

    InstanceLock(const InstanceLock &) = delete;
    InstanceLock &operator=(const InstanceLock &) = delete;
    ~InstanceLock();

    /// Where the lock lives: \p runtimeDirectory (the session's XDG_RUNTIME_DIR) when it is an
    /// absolute path to a private folder, which is used as it is; else \p fallback, created
    /// when missing and made private when ours but open to others. Nothing when \p fallback is
    /// another user's, a link or no folder.
    static std::optional<std::filesystem::path> chooseFolder(
        std::optional<std::string_view> runtimeDirectory, const std::filesystem::path &fallback);
    /// `/tmp/brimlet-<uid>`: a name every copy of this user's finds, whatever its environment.
    static std::filesystem::path fallbackFolder();
    /// A folder, not a link, that is ours and that nobody else may enter (mode 0700).
    static bool isPrivateFolder(const std::filesystem::path &folder);

    /// Takes an exclusive lock on the lock file in \p folder without waiting. Nothing on
    /// failure, and \p error tells why: std::errc::operation_would_block when another process
    /// holds the lock. A lock file that is not ours, or no plain file, is replaced first.
    static std::unique_ptr<InstanceLock> acquire(
        const std::filesystem::path &folder, std::error_code &error);

    /// Only acquire() can make one.
    InstanceLock(Key, int descriptor);

private:
    int m_descriptor;
};

} // namespace brimlet
