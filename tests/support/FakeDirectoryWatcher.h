#pragma once

#include "core/agents/DirectoryWatcher.h"

#include <map>
#include <set>
#include <vector>

namespace brimlet {

/// Watches nothing for real: the test says which folders can be watched and fires changes by hand.
class FakeDirectoryWatcher final : public DirectoryWatcher
{
public:
    FakeDirectoryWatcher();
    ~FakeDirectoryWatcher() override;

    /// Folders that cannot be watched (as if missing).
    void refuse(const std::filesystem::path &folder) { m_refused.insert(folder); }
    /// A refused folder can be watched from now on (as if created).
    void accept(const std::filesystem::path &folder) { m_refused.erase(folder); }
    /// Calls the handler of every live watch of \p folder.
    void change(const std::filesystem::path &folder);
    /// The folders watched now, one entry per live watch.
    std::multiset<std::filesystem::path> watched() const;

    std::unique_ptr<DirectoryWatch> watch(
        const std::filesystem::path &folder, std::function<void()> onChange) override;

private:
    struct Entry {
        std::filesystem::path folder;
        std::function<void()> onChange;
    };
    class Handle;

    std::set<std::filesystem::path> m_refused;
    std::map<int, Entry> m_entries;
    int m_nextId = 0;
    std::shared_ptr<FakeDirectoryWatcher *> m_self;
};

} // namespace brimlet
