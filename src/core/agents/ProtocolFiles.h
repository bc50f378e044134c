#pragma once

#include "core/Clock.h"
#include "core/agents/ClaudeDecision.h"

#include <filesystem>
#include <string_view>

namespace brimlet {

class FileSystem;

/// The file operations both agent monitors carry: the heartbeat that tells the permission
/// scripts Brimlet is running, and the answer files they wait for. None of them reports a
/// failure: a script that sees no heartbeat or no answer lets its agent ask in the terminal.
struct ProtocolFiles {
    /// Answers nobody collected (the script gave up or was killed) go once older than this.
    static constexpr std::chrono::seconds kStaleAnswerAge{60};

    /// Writes \p now in whole seconds since 1970 to the heartbeat file, creating the folder;
    /// nothing when the folder is not ours alone (SupportDirectory::makeFolderPrivate).
    /// \p now must come from the system clock: the scripts compare it with `date +%s`.
    static void writeHeartbeat(
        FileSystem &fileSystem, const std::filesystem::path &supportDirectory, Date now);
    /// Called when a monitor stops, so the scripts stop waiting at once.
    static void removeHeartbeat(
        FileSystem &fileSystem, const std::filesystem::path &supportDirectory);

    /// Writes \p decision as the answer to request \p id in \p answerFolder ("answers" or
    /// "codex-answers" of the support directory), replacing an earlier answer. An id that could
    /// name a path outside the folder is refused, and so is a support directory that is not ours
    /// alone (SupportDirectory::makePrivate). True when the answer was written.
    static bool writeAnswer(FileSystem &fileSystem, const std::filesystem::path &answerFolder,
        ClaudeDecision decision, std::string_view id);

    /// Deletes the answers in \p answerFolder modified more than a minute before \p now.
    static void removeStaleAnswers(
        FileSystem &fileSystem, const std::filesystem::path &answerFolder, Date now);
};

} // namespace brimlet
