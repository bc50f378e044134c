#pragma once

#include <optional>
#include <string>

namespace brimlet {

/// Why this copy of Brimlet ended at start, before anything was written.
struct StartFailure {
    enum class Reason {
        /// Another copy of the user's holds the lock.
        AlreadyRunning,
        /// Neither HOME nor XDG_DATA_HOME names an absolute folder.
        NoDataFolder,
        /// The lock folder (\c path) belongs to another user, or is another user's link.
        LockFolderOfAnotherUser,
        /// The lock folder is the user's own link.
        LockFolderIsLink,
        /// The lock folder is the user's own, but no folder.
        LockFolderIsNoFolder,
        /// The lock folder could not be made or made private (\c error says why).
        LockFolderUnusable,
        /// The lock file (\c path) belongs to another user and could not be replaced.
        LockFileOfAnotherUser,
        /// The lock file is the user's own, but no plain file (a folder, say).
        LockFileIsNoFile,
        /// The lock file could not be opened or locked (\c error says why).
        LockFileUnusable,
        /// A folder or link on the way to the lock folder (\c path) belongs to another user, who
        /// could put a folder of their own in its place between two starts.
        FolderOnTheWayOfAnotherUser,
        /// A folder on the way to the lock folder (\c path) lets other users replace what is in
        /// it.
        FolderOnTheWayOpenToOthers,
    };

    /// One place that could not hold the lock.
    struct Cause {
        Reason reason = Reason::AlreadyRunning;
        std::string path;
        std::string error;

        friend bool operator==(const Cause &, const Cause &) = default;
    };

    Reason reason = Reason::AlreadyRunning;
    /// The folder or file in the way, as the user would type it.
    std::string path;
    /// The system's words for an error, where the reason alone does not tell.
    std::string error;
    /// Where the user's folder in /tmp could not hold the lock: why the lock folder in the home
    /// folder could not hold it instead, when there was one to try. Mending either lets Brimlet
    /// start.
    std::optional<Cause> home;

    friend bool operator==(const StartFailure &, const StartFailure &) = default;
};

/// What a start that failed tells the user: why, and what to do about it. The same text goes to
/// the error output and, where it is shown, on screen.
std::string startFailureText(const StartFailure &failure);

/// The title of the window that shows startFailureText().
std::string startFailureTitle();

/// Whether the failure is shown on screen as well as on the error output. A second start while
/// one copy runs stays quiet: the user already has the copy they asked for.
bool showsStartFailureOnScreen(const StartFailure &failure);

} // namespace brimlet
