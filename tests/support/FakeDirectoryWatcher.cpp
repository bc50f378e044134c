#include "support/FakeDirectoryWatcher.h"

namespace brimlet {

class FakeDirectoryWatcher::Handle final : public DirectoryWatch
{
public:
    Handle(std::weak_ptr<FakeDirectoryWatcher *> owner, int id)
        : m_owner(std::move(owner)), m_id(id)
    {
    }
    ~Handle() override
    {
        if (const auto owner = m_owner.lock()) {
            (*owner)->m_entries.erase(m_id);
        }
    }

private:
    std::weak_ptr<FakeDirectoryWatcher *> m_owner;
    int m_id;
};

FakeDirectoryWatcher::FakeDirectoryWatcher()
    : m_self(std::make_shared<FakeDirectoryWatcher *>(this))
{
}

FakeDirectoryWatcher::~FakeDirectoryWatcher() = default;

void FakeDirectoryWatcher::change(const std::filesystem::path &folder)
{
    std::vector<std::function<void()>> handlers;
    for (const auto &[id, entry] : m_entries) {
        if (entry.folder == folder) {
            handlers.push_back(entry.onChange);
        }
    }
    for (const auto &handler : handlers) {
        handler();
    }
}

std::multiset<std::filesystem::path> FakeDirectoryWatcher::watched() const
{
    std::multiset<std::filesystem::path> folders;
    for (const auto &[id, entry] : m_entries) {
        folders.insert(entry.folder);
    }
    return folders;
}

std::unique_ptr<DirectoryWatch> FakeDirectoryWatcher::watch(
    const std::filesystem::path &folder, std::function<void()> onChange)
{
    if (m_refused.contains(folder)) {
        return nullptr;
    }
    const int id = m_nextId++;
    m_entries[id] = {folder, std::move(onChange)};
    return std::make_unique<Handle>(m_self, id);
}

} // namespace brimlet
