#include "core/shell/StartFailure.h"

namespace brimlet {

namespace {

constexpr const char *kNotOnce =
    "Brimlet cannot make sure it runs only once, so it does not start: ";
constexpr const char *kNoRuntimeFolder = ", and neither your home folder nor a private runtime "
                                         "folder (XDG_RUNTIME_DIR) can hold the lock instead. ";
constexpr const char *kAgain = ", then start Brimlet again.";

} // namespace

std::string startFailureText(const StartFailure &failure)
{
    const std::string &path = failure.path;
    switch (failure.reason) {
    case StartFailure::Reason::AlreadyRunning:
        return "Brimlet is already running.";
    case StartFailure::Reason::NoDataFolder:
        return "Brimlet cannot tell where its data goes: neither HOME nor XDG_DATA_HOME names an "
               "absolute folder. Start Brimlet with HOME set to your home folder.";
    case StartFailure::Reason::LockFolderOfAnotherUser:
        return kNotOnce + path + " belongs to another user" + kNoRuntimeFolder
            + "Ask an administrator to remove " + path + kAgain;
    case StartFailure::Reason::LockFolderIsLink:
        return kNotOnce + path + " is a link, not a folder" + kNoRuntimeFolder + "Remove " + path
            + kAgain;
    case StartFailure::Reason::LockFolderIsNoFolder:
        return kNotOnce + path + " is not a folder" + kNoRuntimeFolder + "Remove " + path + kAgain;
    case StartFailure::Reason::LockFolderUnusable:
        return kNotOnce + path + " cannot be made or made private (" + failure.error + ")"
            + kNoRuntimeFolder + "Ask an administrator to look into it" + kAgain;
    case StartFailure::Reason::LockFileOfAnotherUser:
        return kNotOnce + path + " belongs to another user and cannot be replaced. "
            + "Ask an administrator to remove " + path + kAgain;
    case StartFailure::Reason::LockFileIsNoFile:
        return kNotOnce + path + " is not a file. Remove " + path + kAgain;
    case StartFailure::Reason::LockFileUnusable:
        return kNotOnce + path + " cannot be locked (" + failure.error
            + "). Ask an administrator to look into it" + kAgain;
    }
    return {};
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
        return true;
    }
    return true;
}

} // namespace brimlet
