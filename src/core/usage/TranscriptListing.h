#pragma once

#include "core/Clock.h"
#include "core/usage/TranscriptFiles.h"
#include "core/usage/TranscriptReader.h"

#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

namespace brimlet {

/// Lists transcripts as TranscriptReader::transcripts() does, but remembers the names in each
/// folder while the folder's modification time stays the same, so a listing with nothing new reads
/// no folder again and costs one status look-up per item.
class TranscriptListing
{
public:
    /// A folder changed this recently is read again next time: a name added within the file
    /// system's time-stamp resolution would not move its modification time.
    static constexpr std::chrono::seconds kSettleTime{2};

    std::vector<TranscriptFile> transcripts(
        const TranscriptFiles &files, const std::filesystem::path &folder, Date since, Date now);

private:
    struct Folder {
        Date modified;
        std::vector<std::string> names;
    };
    using Folders = std::unordered_map<std::string, Folder>;

    void walk(const TranscriptFiles &files, const std::filesystem::path &folder,
        const FolderEntry &details, int level, Date since, Date now, Folders &visited,
        std::vector<TranscriptFile> &found);

    Folders m_folders;
};

} // namespace brimlet
