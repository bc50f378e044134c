#include "core/agents/ProtocolFiles.h"

#include "core/FileSystem.h"
#include "core/agents/SpoolNames.h"
#include "core/agents/SupportDirectory.h"

#include <string>

namespace brimlet {

void ProtocolFiles::writeHeartbeat(
    FileSystem &fileSystem, const std::filesystem::path &supportDirectory, Date now)
{
    // A heartbeat in a folder others can change would bring requests that Brimlet cannot
    // answer safely; without one the scripts step aside.
    if (SupportDirectory::makeFolderPrivate(fileSystem, supportDirectory)) {
        return;
    }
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
    // Another user's folder, and what is in it, is not ours to change.
    if (fileSystem.isOwnedByUs(supportDirectory)) {
        fileSystem.remove(supportDirectory / SupportDirectory::kHeartbeat);
    }
}

bool ProtocolFiles::writeAnswer(FileSystem &fileSystem, const std::filesystem::path &answerFolder,
    ClaudeDecision decision, std::string_view id)
{
    if (!isAnswerableRequestId(id)) {
        return false;
    }
    // Whoever else can change the folders could read the answer or write their own. Without the
    // built tool at hand, a tool in the folder that others could have changed refuses the answer
    // until the monitor's own check has written it again.
    if (SupportDirectory::makePrivate(fileSystem, answerFolder.parent_path(), {})) {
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
