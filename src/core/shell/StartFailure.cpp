#include "core/shell/StartFailure.h"

#include "core/agents/supportfolder/SupportDirectory.h"

#include <cctype>

namespace brimlet {

namespace {

constexpr const char *kNotOnce =
    "Brimlet cannot make sure it runs only once, so it does not start: ";
constexpr const char *kAgain = ", then start Brimlet again.";

/// What stands in the way at one place the lock was to be taken in, and what mends it.
struct Said {
    std::string problem;
    std::string remedy;
};

Said said(StartFailure::Reason reason, const std::string &path, const std::string &error)
{
    switch (reason) {
    case StartFailure::Reason::AlreadyRunning:
    case StartFailure::Reason::NoDataFolder:
        return {};
    case StartFailure::Reason::LockFolderOfAnotherUser:
        return {path + " belongs to another user", "Ask an administrator to remove " + path};
    case StartFailure::Reason::LockFolderIsLink:
        return {path + " is a link, not a folder", "Remove " + path};
    case StartFailure::Reason::LockFolderIsNoFolder:
        return {path + " is not a folder", "Remove " + path};
    case StartFailure::Reason::LockFolderUnusable:
        return {path + " cannot be made or made private (" + error + ")",
            "Ask an administrator to look into it"};
    case StartFailure::Reason::LockFileOfAnotherUser:
        return {path + " belongs to another user and cannot be replaced",
            "Ask an administrator to remove " + path};
    case StartFailure::Reason::LockFileIsNoFile:
        return {path + " is not a file", "Remove " + path};
    case StartFailure::Reason::LockFileUnusable:
        return {path + " cannot be locked (" + error + ")", "Ask an administrator to look into it"};
    case StartFailure::Reason::FolderOnTheWayOfAnotherUser:
        return {path + ", on the way to the lock folder, belongs to another user",
            "Ask an administrator to make " + path + " yours or the system's"};
    case StartFailure::Reason::FolderOnTheWayOpenToOthers:
        return {path + ", on the way to the lock folder, is open to other users",
            "Close " + path + " to others (chmod go-w " + SupportDirectory::commandForm(path)
                + ")"};
    }
    return {};
}

/// Whether \p reason is about the user's folder in /tmp itself, which the home folder's lock
/// folder would stand in for.
bool isAboutTheLockFolder(StartFailure::Reason reason)
{
    switch (reason) {
    case StartFailure::Reason::LockFolderOfAnotherUser:
    case StartFailure::Reason::LockFolderIsLink:
    case StartFailure::Reason::LockFolderIsNoFolder:
    case StartFailure::Reason::LockFolderUnusable:
        return true;
    case StartFailure::Reason::AlreadyRunning:
    case StartFailure::Reason::NoDataFolder:
    case StartFailure::Reason::LockFileOfAnotherUser:
    case StartFailure::Reason::LockFileIsNoFile:
    case StartFailure::Reason::LockFileUnusable:
    case StartFailure::Reason::FolderOnTheWayOfAnotherUser:
    case StartFailure::Reason::FolderOnTheWayOpenToOthers:
        return false;
    }
    return false;
}

/// \p remedy as it goes on after "or".
std::string continued(std::string remedy)
{
    if (!remedy.empty()) {
        remedy[0] = char(std::tolower(static_cast<unsigned char>(remedy[0])));
    }
    return remedy;
}

} // namespace

std::string startFailureText(const StartFailure &failure)
{
    switch (failure.reason) {
    case StartFailure::Reason::AlreadyRunning:
        return "Brimlet is already running.";
    case StartFailure::Reason::NoDataFolder:
        return "Brimlet cannot tell where its data goes: neither HOME nor XDG_DATA_HOME names an "
               "absolute folder. Start Brimlet with HOME set to your home folder.";
    case StartFailure::Reason::LockFolderOfAnotherUser:
    case StartFailure::Reason::LockFolderIsLink:
    case StartFailure::Reason::LockFolderIsNoFolder:
    case StartFailure::Reason::LockFolderUnusable:
    case StartFailure::Reason::LockFileOfAnotherUser:
    case StartFailure::Reason::LockFileIsNoFile:
    case StartFailure::Reason::LockFileUnusable:
    case StartFailure::Reason::FolderOnTheWayOfAnotherUser:
    case StartFailure::Reason::FolderOnTheWayOpenToOthers:
        break;
    }
    const Said first = said(failure.reason, failure.path, failure.error);
    std::string text = kNotOnce + first.problem;
    std::string remedy = first.remedy;
    if (failure.home) {
        const Said home = said(failure.home->reason, failure.home->path, failure.home->error);
        text += ", and the lock folder in your home folder cannot hold the lock instead: "
            + home.problem;
        remedy += ", or " + continued(home.remedy);
    } else if (isAboutTheLockFolder(failure.reason)) {
        text += ", and your home folder cannot hold the lock instead";
    }
    return text + ". " + remedy + kAgain;
}

std::string startFailureTitle()
{
    return "Brimlet cannot start";
}

bool showsStartFailureOnScreen(const StartFailure &failure)
{
    switch (failure.reason) {
    case StartFailure::Reason::AlreadyRunning:
        return false;
    case StartFailure::Reason::NoDataFolder:
    case StartFailure::Reason::LockFolderOfAnotherUser:
    case StartFailure::Reason::LockFolderIsLink:
    case StartFailure::Reason::LockFolderIsNoFolder:
    case StartFailure::Reason::LockFolderUnusable:
    case StartFailure::Reason::LockFileOfAnotherUser:
    case StartFailure::Reason::LockFileIsNoFile:
    case StartFailure::Reason::LockFileUnusable:
    case StartFailure::Reason::FolderOnTheWayOfAnotherUser:
    case StartFailure::Reason::FolderOnTheWayOpenToOthers:
        return true;
    }
    return true;
}

} // namespace brimlet
