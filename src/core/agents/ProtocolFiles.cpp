#include "core/agents/ProtocolFiles.h"

#include "core/FileSystem.h"
#include "core/agents/SpoolNames.h"
#include "core/agents/SupportDirectory.h"

#include <string>

namespace brimlet {

void ProtocolFiles::writeHeartbeat(
    FileSystem &fileSystem, const std::filesystem::path &supportDirectory, Date now)
{
    fileSystem.createFolders(supportDirectory, SupportDirectory::kFolderMode);
    // duration_cast truncates toward zero, as the scripts' whole-second comparison expects.
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(now.time_since_epoch()).count();
    // Worth nothing after a power cut, so not worth a disk flush every two seconds.
    std::error_code ignored;
    fileSystem.writeAtomically(supportDirectory / SupportDirectory::kHeartbeat,
        std::to_string(seconds), SupportDirectory::kDataMode, Durability::Cached, ignored);
}

void ProtocolFiles::removeHeartbeat(
    FileSystem &fileSystem, const std::filesystem::path &supportDirectory)
{
    fileSystem.remove(supportDirectory / SupportDirectory::kHeartbeat);
}

bool ProtocolFiles::writeAnswer(FileSystem &fileSystem, const std::filesystem::path &answerFolder,
    ClaudeDecision decision, std::string_view id)
{
    if (!isAnswerableRequestId(id)) {
        return false;
    }
    // The answer folder sits inside the support directory, so a missing one is made private.
    fileSystem.createFolders(answerFolder, SupportDirectory::kFolderMode);
    return fileSystem.writeAtomically(
        answerFolder / id, rawValue(decision), SupportDirectory::kDataMode);
}

void ProtocolFiles::removeStaleAnswers(
    FileSystem &fileSystem, const std::filesystem::path &answerFolder, Date now)
{
    const Date cutoff = now - kStaleAnswerAge;
    for (const auto &name : fileSystem.list(answerFolder)) {
        const auto path = answerFolder / name;
        const auto modified = fileSystem.modificationTime(path);
        if (modified && *modified < cutoff) {
            fileSystem.remove(path);
        }
    }
}

} // namespace brimlet
