#pragma once

#include "core/usage/FolderTreeWatcher.h"

#include <memory>
#include <vector>

namespace brimlet {

/// Watches nothing for real: the test tells the watches what changed, as the kernel would.
class FakeFolderTreeWatcher final : public FolderTreeWatcher
{
public:
    /// Every live watch of a folder holding \p file is told that it changed.
    void changed(const std::filesystem::path &file);
    /// Every live watch asks for a rescan next time (an overflow, a folder that appeared).
    void lost();
    /// From now on watch() gives nothing, as when the kernel has no watches left.
    void refuseWatches() { m_refused = true; }

    std::unique_ptr<FolderTreeWatch> watch(
        const std::filesystem::path &folder, int levels) override;

private:
    class Watch;
    struct Pending {
        std::filesystem::path folder;
        FolderTreeChanges changes;
    };

    std::vector<std::weak_ptr<Pending>> m_watches;
    bool m_refused = false;
};

} // namespace brimlet
