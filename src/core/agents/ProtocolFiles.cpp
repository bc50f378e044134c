#include "core/agents/ProtocolFiles.h"

#include "core/FileSystem.h"
#include "core/agents/SpoolNames.h"
#include "core/agents/supportfolder/SupportDirectory.h"

#include <string>

namespace brimlet {

void ProtocolFiles::writeHeartbeat(
    FileSystem &fileSystem, const std::filesystem::path &supportDirectory, Date now)
{
    // A heartbeat in a folder others can change would bring requests that Brimlet cannot
    // answer safely; without one the scripts step aside until the folder's check has mended it.
    if (!SupportDirectory::mayHoldHeartbeat(fileSystem, supportDirectory)) {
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

std::optional<AnswerFailure> ProtocolFiles::writeAnswer(FileSystem &fileSystem,
    const std::filesystem::path &answerFolder, const std::filesystem::path &jsonValueTool,
    SupportFolderMemory &memory, ClaudeDecision decision, std::string_view id,
    std::string_view digest)
{
    const std::filesystem::path supportDirectory = answerFolder.parent_path();
    if (!isAnswerableRequestId(id)) {
        return AnswerFailure{AnswerFailure::Reason::UnusableId, {}, {}, supportDirectory};
    }
    // Whoever else can change the folders could read the answer or write their own. What the
    // monitors' check would mend is mended here first: a tool someone loosened a moment ago
    // must not cost the user's answer.
    if (auto fault =
            SupportDirectory::makePrivate(fileSystem, supportDirectory, jsonValueTool, memory)) {
        return AnswerFailure{
            AnswerFailure::Reason::SupportFolder, std::move(fault), {}, supportDirectory};
    }
    // The answer folder sits inside the support directory, so a missing one is made private.
    fileSystem.createFolders(answerFolder, SupportDirectory::kFolderMode);
    std::string contents(rawValue(decision));
    if (!digest.empty()) {
        contents += ' ';
        contents += digest;
    }
    std::error_code error;
    if (!fileSystem.writeAtomically(
            answerFolder / id, contents, SupportDirectory::kDataMode, Durability::Synced, error)) {
        return AnswerFailure{AnswerFailure::Reason::CannotWrite, {}, error, supportDirectory};
    }
    return std::nullopt;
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
