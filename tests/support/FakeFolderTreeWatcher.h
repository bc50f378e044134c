#pragma once

#include "core/usage/FolderTreeWatcher.h"

#include <memory>

namespace brimlet {

/// Watches nothing for real: the test tells each watch what changed, as the kernel would.
class FakeFolderTreeWatcher final : public FolderTreeWatcher
{
public:
    /// Every live watch is told that \p file changed.
    void changed(const std::filesystem::path &file);
    /// Every live watch asks for a rescan next time (an overflow, a folder that appeared).
    void lost();
    /// From now on watch() gives nothing, as when the kernel has no watches left.
    void refuseWatches() { m_refused = true; }
    /// How many watches were asked for.
    int watchesMade() const { return m_made; }

    std::unique_ptr<FolderTreeWatch> watch(
        const std::filesystem::path &folder, int levels) override;

private:
    class Watch;

    std::shared_ptr<FolderTreeChanges> m_pending = std::make_shared<FolderTreeChanges>();
    bool m_refused = false;
    int m_made = 0;
};

} // namespace brimlet
