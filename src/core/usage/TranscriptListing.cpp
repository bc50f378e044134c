/*
 * Lists the transcript files below a folder, reusing a folder's remembered names while its
 * modification time is unchanged, so an unchanged folder costs one details look-up per name
 * instead of a fresh listing. transcripts() starts an empty map, and walk() recurses through
 * subfolders, adding each folder it remembers to that map. The map then replaces m_folders, so the
 * cache holds only folders reached by the latest call.
 */
#include "core/usage/TranscriptListing.h"

namespace brimlet {

std::vector<TranscriptFile> TranscriptListing::transcripts(
    const TranscriptFiles &files, const std::filesystem::path &folder, Date since, Date now)
{
    std::vector<TranscriptFile> found;
    Folders visited;
    // The root may itself be a link to the real folder; only its time stamp is needed here.
    if (const auto details = files.details(folder)) {
        // The root is walked at level 1, and each subfolder one level deeper.
        walk(files, folder, *details, 1, since, now, visited, found);
    }
    // Folders no longer reached are forgotten.
    m_folders = std::move(visited);
    return found;
}

void TranscriptListing::walk(const TranscriptFiles &files, const std::filesystem::path &folder,
    const FolderEntry &details, int level, Date since, Date now, Folders &visited,
    std::vector<TranscriptFile> &found)
{
    std::vector<FolderEntry> entries;
    const auto key = folder.string();
    const auto cached = m_folders.find(key);
    // A folder's remembered names are reused only if it reports a modification time and that time
    // equals the remembered one; otherwise it is listed afresh.
    if (details.modified && cached != m_folders.end()
        && cached->second.modified == *details.modified) {
        for (const auto &name : cached->second.names) {
            // A remembered name whose details can no longer be read is left out of this walk. The
            // whole remembered entry is still carried over unchanged.
            if (auto entry = files.details(folder / name)) {
                // The entry's name is taken from the remembered one, because the hidden-name check
                // and the path built below depend on it.
                entry->name = name;
                entries.push_back(std::move(*entry));
            }
        }
        visited.insert_or_assign(key, std::move(cached->second));
    } else {
        entries = files.list(folder);
        // A folder's names are remembered only once its time is more than kSettleTime old. For
        // example, with now at 10:00:05, a time of 10:00:02 is remembered (10:00:04 < 10:00:05),
        // but 10:00:04 is not.
        if (details.modified && *details.modified + kSettleTime < now) {
            Folder remembered{*details.modified, {}};
            for (const auto &entry : entries) {
                remembered.names.push_back(entry.name);
            }
            visited.insert_or_assign(key, std::move(remembered));
        }
    }
    for (const auto &entry : entries) {
        // Empty names and names starting with a dot are skipped, so the insides of hidden folders
        // are never walked.
        if (entry.name.empty() || entry.name.front() == '.') {
            continue;
        }
        switch (entry.kind) {
        case FolderEntry::Kind::Folder:
            // With kDeepestLevel 5, subfolders are entered up to level 5, and folders found at
            // level 5 are not entered.
            if (level < TranscriptReader::kDeepestLevel) {
                walk(files, folder / entry.name, entry, level + 1, since, now, visited, found);
            }
            break;
        case FolderEntry::Kind::File:
            // A file is kept only if it has a transcript name and a modification time at or after
            // since; a file reporting no time is left out.
            if (TranscriptReader::isTranscriptName(entry.name) && entry.modified
                && *entry.modified >= since) {
                found.push_back({folder / entry.name, *entry.modified, entry.size, entry.identity});
            }
            break;
        case FolderEntry::Kind::Other:
            break;
        }
    }
}

} // namespace brimlet
