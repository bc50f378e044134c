#include "support/FakeFolderTreeWatcher.h"

#include <algorithm>
#include <utility>

namespace brimlet {

class FakeFolderTreeWatcher::Watch final : public FolderTreeWatch
{
public:
    explicit Watch(std::shared_ptr<FolderTreeChanges> pending) : m_pending(std::move(pending)) {}

    FolderTreeChanges take() override { return std::exchange(*m_pending, {}); }

private:
    std::shared_ptr<FolderTreeChanges> m_pending;
};

void FakeFolderTreeWatcher::changed(const std::filesystem::path &file)
{
    auto &files = m_pending->files;
    if (std::find(files.begin(), files.end(), file) == files.end()) {
        files.push_back(file);
    }
}

void FakeFolderTreeWatcher::lost()
{
    m_pending->rescan = true;
}

std::unique_ptr<FolderTreeWatch> FakeFolderTreeWatcher::watch(const std::filesystem::path &, int)
{
    if (m_refused) {
        return nullptr;
    }
    ++m_made;
    return std::make_unique<Watch>(m_pending);
}

} // namespace brimlet
