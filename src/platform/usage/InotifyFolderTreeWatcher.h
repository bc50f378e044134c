#pragma once

#include "core/usage/FolderTreeWatcher.h"

namespace brimlet {

/// Watches folder trees with inotify. Nothing wakes the program: the queue is read when asked.
class InotifyFolderTreeWatcher final : public FolderTreeWatcher
{
public:
    std::unique_ptr<FolderTreeWatch> watch(
        const std::filesystem::path &folder, int levels) override;
};

} // namespace brimlet
