/*
 * Lists a spool folder's finished ".json" files with their modification times, skipping any whose
 * time cannot be read, oldest first.
 */
#include "core/agents/SpoolEntry.h"

#include <algorithm>

namespace brimlet {

std::vector<SpoolEntry> SpoolEntry::list(
    const FileSystem &fileSystem, const std::filesystem::path &folder)
{
    std::vector<SpoolEntry> entries;
    for (auto &name : fileSystem.list(folder)) {
        if (!name.ends_with(".json")) {
            continue;
        }
        auto path = folder / name;
        const auto time = fileSystem.modificationTime(path);
        if (!time) {
            continue;
        }
        entries.push_back({std::move(name), std::move(path), *time});
    }
    // Files spooled within one clock tick share a time, so the name breaks the tie and the order
    // is total.
    std::sort(entries.begin(), entries.end(), [](const SpoolEntry &a, const SpoolEntry &b) {
        return a.time != b.time ? a.time < b.time : a.name < b.name;
    });
    return entries;
}

} // namespace brimlet
