#pragma once

#include <filesystem>
#include <memory>
#include <system_error>

namespace brimlet {

/// Proof that this process alone serves a support directory: two instances would consume each
/// other's spool files and answer each other's requests. The lock lasts until this is destroyed
/// or the process ends, however it ends.
class SupportDirectoryLock
{
    struct Key {
    };

public:
    static constexpr const char *kFileName = "brimlet.lock";

    SupportDirectoryLock(const SupportDirectoryLock &) = delete;
    SupportDirectoryLock &operator=(const SupportDirectoryLock &) = delete;
    ~SupportDirectoryLock();

    /// Creates \p supportDirectory if needed and takes an exclusive lock on its lock file without
    /// waiting. Nothing when another process holds it, or the file cannot be made.
    static std::unique_ptr<SupportDirectoryLock> acquire(
        const std::filesystem::path &supportDirectory);
    /// As above; on failure \p error tells why: std::errc::operation_would_block when another
    /// process holds the lock, std::errc::operation_not_permitted when the folder belongs to
    /// another user (nothing is created in it). A folder of ours is made private first.
    static std::unique_ptr<SupportDirectoryLock> acquire(
        const std::filesystem::path &supportDirectory, std::error_code &error);

    /// Only acquire() can make one.
    SupportDirectoryLock(Key, int descriptor);

private:
    int m_descriptor;
};

} // namespace brimlet
