#include "support/FakeFolderTreeWatcher.h"

#include <algorithm>
#include <utility>

namespace brimlet {

class FakeFolderTreeWatcher::Watch final : public FolderTreeWatch
{
public:
    explicit Watch(std::shared_ptr<Pending> pending) : m_pending(std::move(pending)) {}

    FolderTreeChanges take() override { return std::exchange(m_pending->changes, {}); }

private:
    std::shared_ptr<Pending> m_pending;
};

void FakeFolderTreeWatcher::changed(const std::filesystem::path &file)
{
    for (const auto &weak : m_watches) {
        const auto pending = weak.lock();
        if (!pending) {
            continue;
        }
        const auto &folder = pending->folder;
        const bool isBelow =
            std::mismatch(folder.begin(), folder.end(), file.begin(), file.end()).first
            == folder.end();
        auto &files = pending->changes.files;
        if (isBelow && std::find(files.begin(), files.end(), file) == files.end()) {
            files.push_back(file);
        }
    }
}

void FakeFolderTreeWatcher::lost()
{
    for (const auto &weak : m_watches) {
        if (const auto pending = weak.lock()) {
            pending->changes.rescan = true;
        }
    }
}

std::unique_ptr<FolderTreeWatch> FakeFolderTreeWatcher::watch(
    const std::filesystem::path &folder, int)
{
    if (m_refused) {
        return nullptr;
    }
    auto pending = std::make_shared<Pending>();
    pending->folder = folder;
    m_watches.push_back(pending);
    return std::make_unique<Watch>(std::move(pending));
}

} // namespace brimlet
