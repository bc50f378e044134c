#pragma once

#include <filesystem>
#include <functional>
#include <memory>

namespace brimlet {

/// Keeps a folder watched while it exists; destroying it stops the watching.
class DirectoryWatch
{
public:
    DirectoryWatch() = default;
    DirectoryWatch(const DirectoryWatch &) = delete;
    DirectoryWatch &operator=(const DirectoryWatch &) = delete;
    virtual ~DirectoryWatch() = default;
};

/// Tells the agent monitors when something lands in or leaves a folder, so they react to a
/// hook script at once instead of at their next periodic refresh.
class DirectoryWatcher
{
public:
    DirectoryWatcher() = default;
    DirectoryWatcher(const DirectoryWatcher &) = delete;
    DirectoryWatcher &operator=(const DirectoryWatcher &) = delete;
    virtual ~DirectoryWatcher() = default;

    /// Calls \p onChange on the main thread, later, whenever an entry of \p folder is created,
    /// moved in, deleted or closed after it was written; a file opened for writing and closed
    /// unwritten is no change. Nothing when the folder cannot be watched (it does not exist or
    /// may not be read); the caller then relies on its periodic refresh.
    virtual std::unique_ptr<DirectoryWatch> watch(
        const std::filesystem::path &folder, std::function<void()> onChange) = 0;
};

} // namespace brimlet
