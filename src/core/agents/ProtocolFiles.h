#pragma once

#include "core/Clock.h"
#include "core/agents/ClaudeDecision.h"
#include "core/agents/supportfolder/SupportDirectory.h"

#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>

namespace brimlet {

class FileSystem;

/// Why an answer to a permission request was not written.
struct AnswerFailure {
    enum class Reason {
        /// The request's id could name a path outside the answer folder.
        UnusableId,
        /// The support folder may not be used (see fault).
        SupportFolder,
        /// The answer file could not be written (see error).
        CannotWrite,
    };
    Reason reason = Reason::CannotWrite;
    /// What keeps the support folder out of use, for SupportFolder.
    std::optional<SupportFolderFault> fault;
    /// What the system said, for CannotWrite.
    std::error_code error;
    /// The support directory the answer was to go through, which the fault's path lies in or
    /// above.
    std::filesystem::path supportDirectory;

    friend bool operator==(const AnswerFailure &, const AnswerFailure &) = default;
};

/// The file operations both agent monitors carry: the heartbeat that tells the permission
/// scripts Brimlet is running, and the answer files they wait for. Only an answer reports a
/// failure, since the user gave it: a script that sees no heartbeat or no answer lets its agent
/// ask in the terminal once its wait is over.
struct ProtocolFiles {
    /// Answers nobody collected (the script gave up or was killed) go once older than this.
    static constexpr std::chrono::seconds kStaleAnswerAge{60};

    /// Writes \p now in whole seconds since 1970 to the heartbeat file, creating the folder;
    /// nothing when the folder is not ours alone (SupportDirectory::mayHoldHeartbeat).
    /// \p now must come from the system clock: the scripts compare it with `date +%s`.
    static void writeHeartbeat(
        FileSystem &fileSystem, const std::filesystem::path &supportDirectory, Date now);
    /// Called when a monitor stops, so the scripts stop waiting at once.
    static void removeHeartbeat(
        FileSystem &fileSystem, const std::filesystem::path &supportDirectory);

    /// Writes \p decision as the answer to request \p id in \p answerFolder ("answers" or
    /// "codex-answers" of the support directory), replacing an earlier answer: the decision's
    /// word, then a space and \p digest (ClaudePermissionRequest::digest) unless it is empty.
    /// A script takes an allow or a deny only when it names the digest of the bytes it spooled;
    /// any other answer, a bare "pass" included, hands its question to the terminal. The support
    /// directory is first mended as the monitors' check mends it (SupportDirectory::makePrivate,
    /// with \p jsonValueTool, the built tool, and \p memory); an id that could name a path
    /// outside the folder is refused, and so is a support directory that still is not ours
    /// alone. Nothing when the answer was written.
    static std::optional<AnswerFailure> writeAnswer(FileSystem &fileSystem,
        const std::filesystem::path &answerFolder, const std::filesystem::path &jsonValueTool,
        SupportFolderMemory &memory, ClaudeDecision decision, std::string_view id,
        std::string_view digest);

    /// Deletes the answers in \p answerFolder modified more than a minute before \p now.
    static void removeStaleAnswers(
        FileSystem &fileSystem, const std::filesystem::path &answerFolder, Date now);
};

} // namespace brimlet
