#include "core/shell/StartFailure.h"

#include <gtest/gtest.h>

namespace brimlet {
namespace {

using Reason = StartFailure::Reason;

TEST(StartFailureTest, EachFailureSaysWhyAndWhatToDoAndOnlyASecondStartStaysOffScreen)
{
    const struct {
        StartFailure failure;
        const char *text;
        bool onScreen;
    } rows[] = {
        {{Reason::AlreadyRunning, {}, {}}, "Brimlet is already running.", false},
        {{Reason::NoDataFolder, {}, {}},
            "Brimlet cannot tell where its data goes: neither HOME nor XDG_DATA_HOME names an "
            "absolute folder. Start Brimlet with HOME set to your home folder.",
            true},
        {{Reason::LockFolderOfAnotherUser, "/tmp/brimlet-1001", {}},
            "Brimlet cannot make sure it runs only once, so it does not start: /tmp/brimlet-1001 "
            "belongs to another user, and neither your home folder nor a private runtime folder "
            "(XDG_RUNTIME_DIR) can hold the lock instead. Ask an administrator to remove "
            "/tmp/brimlet-1001, then start Brimlet again.",
            true},
        {{Reason::LockFolderIsLink, "/tmp/brimlet-1001", {}},
            "Brimlet cannot make sure it runs only once, so it does not start: /tmp/brimlet-1001 "
            "is a link, not a folder, and neither your home folder nor a private runtime folder "
            "(XDG_RUNTIME_DIR) can hold the lock instead. Remove /tmp/brimlet-1001, then start "
            "Brimlet again.",
            true},
        {{Reason::LockFolderIsNoFolder, "/tmp/brimlet-1001", {}},
            "Brimlet cannot make sure it runs only once, so it does not start: /tmp/brimlet-1001 "
            "is not a folder, and neither your home folder nor a private runtime folder "
            "(XDG_RUNTIME_DIR) can hold the lock instead. Remove /tmp/brimlet-1001, then start "
            "Brimlet again.",
            true},
        {{Reason::LockFolderUnusable, "/tmp/brimlet-1001", "Read-only file system"},
            "Brimlet cannot make sure it runs only once, so it does not start: /tmp/brimlet-1001 "
            "cannot be made or made private (Read-only file system), and neither your home "
            "folder nor a private runtime folder (XDG_RUNTIME_DIR) can hold the lock instead. Ask "
            "an administrator to look into it, then start Brimlet again.",
            true},
        {{Reason::LockFileOfAnotherUser, "/tmp/brimlet-1001/brimlet.lock", {}},
            "Brimlet cannot make sure it runs only once, so it does not start: "
            "/tmp/brimlet-1001/brimlet.lock belongs to another user and cannot be replaced. Ask "
            "an administrator to remove /tmp/brimlet-1001/brimlet.lock, then start Brimlet "
            "again.",
            true},
        {{Reason::LockFileIsNoFile, "/run/user/1001/brimlet.lock", {}},
            "Brimlet cannot make sure it runs only once, so it does not start: "
            "/run/user/1001/brimlet.lock is not a file. Remove /run/user/1001/brimlet.lock, then "
            "start Brimlet again.",
            true},
        {{Reason::LockFileUnusable, "/run/user/1001/brimlet.lock", "No space left on device"},
            "Brimlet cannot make sure it runs only once, so it does not start: "
            "/run/user/1001/brimlet.lock cannot be locked (No space left on device). Ask an "
            "administrator to look into it, then start Brimlet again.",
            true},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(startFailureText(row.failure), row.text);
        EXPECT_EQ(showsStartFailureOnScreen(row.failure), row.onScreen);
    }
}

} // namespace
} // namespace brimlet
