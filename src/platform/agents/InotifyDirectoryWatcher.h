#pragma once

#include "core/agents/DirectoryWatcher.h"

namespace brimlet {

/// Watches folders with inotify, delivering on the Qt event loop of the calling thread.
class InotifyDirectoryWatcher final : public DirectoryWatcher
{
public:
    std::unique_ptr<DirectoryWatch> watch(
        const std::filesystem::path &folder, std::function<void()> onChange) override;
};

} // namespace brimlet
