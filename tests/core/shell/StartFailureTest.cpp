/*
 * Checks startFailureText and showsStartFailureOnScreen for each failure in the table. Each
 * message names what went wrong and what to do about it, and of these rows only AlreadyRunning
 * stays off screen. A failure holds a reason, a path, an error text and a cause, which tells why
 * the lock folder in the home folder failed too. When a cause is given, the message joins both
 * failures and offers a remedy for either.
 */
#include "core/shell/StartFailure.h"

#include <gtest/gtest.h>

namespace brimlet {
namespace {

using Reason = StartFailure::Reason;

TEST(StartFailureTest, EachFailureSaysWhyAndWhatToDoAndOnlyASecondStartStaysOffScreen)
{
    const struct {
        // Built in order from reason, path, error text and cause; {} leaves a part empty. The
        // error text appears in parentheses after "cannot be made or made private" or "cannot be
        // locked". A cause carries its own reason, path and error text.
        StartFailure failure;
        // Messages share one shape. They say what failed and end with a remedy and "then start
        // Brimlet again." Lock-folder reasons without a cause add "and your home folder cannot
        // hold the lock instead", while lock-file reasons add no such clause. With a cause, the
        // home folder's failure follows a colon and the two remedies are joined by "or".
        const char *text;
        // Only the AlreadyRunning row expects false; every other failure must be shown on screen.
        bool onScreen;
    } rows[] = {
        {{Reason::AlreadyRunning, {}, {}, {}}, "Brimlet is already running.", false},
        {{Reason::NoDataFolder, {}, {}, {}},
            "Brimlet cannot tell where its data goes: neither HOME nor XDG_DATA_HOME names an "
            "absolute folder. Start Brimlet with HOME set to your home folder.",
            true},
        {{Reason::LockFolderOfAnotherUser, "/tmp/brimlet-1001", {}, {}},
            "Brimlet cannot make sure it runs only once, so it does not start: /tmp/brimlet-1001 "
            "belongs to another user, and your home folder cannot hold the lock instead. Ask an "
            "administrator to remove "
            "/tmp/brimlet-1001, then start Brimlet again.",
            true},
        {{Reason::LockFolderIsLink, "/tmp/brimlet-1001", {}, {}},
            "Brimlet cannot make sure it runs only once, so it does not start: /tmp/brimlet-1001 "
            "is a link, not a folder, and your home folder cannot hold the lock instead. Remove "
            "/tmp/brimlet-1001, then start "
            "Brimlet again.",
            true},
        {{Reason::LockFolderIsNoFolder, "/tmp/brimlet-1001", {}, {}},
            "Brimlet cannot make sure it runs only once, so it does not start: /tmp/brimlet-1001 "
            "is not a folder, and your home folder cannot hold the lock instead. Remove "
            "/tmp/brimlet-1001, then start "
            "Brimlet again.",
            true},
        {{Reason::LockFolderUnusable, "/tmp/brimlet-1001", "Read-only file system", {}},
            "Brimlet cannot make sure it runs only once, so it does not start: /tmp/brimlet-1001 "
            "cannot be made or made private (Read-only file system), and your home "
            "folder cannot hold the lock instead. Ask "
            "an administrator to look into it, then start Brimlet again.",
            true},
        {{Reason::LockFileOfAnotherUser, "/tmp/brimlet-1001/brimlet.lock", {}, {}},
            "Brimlet cannot make sure it runs only once, so it does not start: "
            "/tmp/brimlet-1001/brimlet.lock belongs to another user and cannot be replaced. Ask "
            "an administrator to remove /tmp/brimlet-1001/brimlet.lock, then start Brimlet "
            "again.",
            true},
        {{Reason::LockFileIsNoFile, "/run/user/1001/brimlet.lock", {}, {}},
            "Brimlet cannot make sure it runs only once, so it does not start: "
            "/run/user/1001/brimlet.lock is not a file. Remove /run/user/1001/brimlet.lock, then "
            "start Brimlet again.",
            true},
        {{Reason::LockFileUnusable, "/run/user/1001/brimlet.lock", "No space left on device", {}},
            "Brimlet cannot make sure it runs only once, so it does not start: "
            "/run/user/1001/brimlet.lock cannot be locked (No space left on device). Ask an "
            "administrator to look into it, then start Brimlet again.",
            true},
        // Neither folder every copy finds can hold the lock: both are named, as mending either
        // lets Brimlet start.
        {{Reason::LockFolderOfAnotherUser, "/tmp/brimlet-1001", {},
             StartFailure::Cause{
                 Reason::FolderOnTheWayOfAnotherUser, "/home/ann/.local/state", {}}},
            "Brimlet cannot make sure it runs only once, so it does not start: /tmp/brimlet-1001 "
            "belongs to another user, and the lock folder in your home folder cannot hold the "
            "lock instead: /home/ann/.local/state, on the way to the lock folder, belongs to "
            "another user. Ask an administrator to remove /tmp/brimlet-1001, or ask an "
            "administrator to make /home/ann/.local/state yours or the system's, then start "
            "Brimlet again.",
            true},
        {{Reason::LockFileIsNoFile, "/tmp/brimlet-1001/brimlet.lock", {},
             StartFailure::Cause{
                 Reason::FolderOnTheWayOpenToOthers, "/home/ann o'neil/.local", {}}},
            "Brimlet cannot make sure it runs only once, so it does not start: "
            "/tmp/brimlet-1001/brimlet.lock is not a file, and the lock folder in your home "
            "folder cannot hold the lock instead: /home/ann o'neil/.local, on the way to the "
            "lock folder, is open to other users. Remove /tmp/brimlet-1001/brimlet.lock, or "
            "close /home/ann o'neil/.local to others (chmod go-w '/home/ann o'\\''neil/.local'), "
            "then start Brimlet again.",
            true},
        {{Reason::LockFolderIsLink, "/tmp/brimlet-1001", {},
             StartFailure::Cause{Reason::LockFileUnusable,
                 "/home/ann/.local/state/Brimlet/brimlet.lock", "No locks available"}},
            "Brimlet cannot make sure it runs only once, so it does not start: /tmp/brimlet-1001 "
            "is a link, not a folder, and the lock folder in your home folder cannot hold the "
            "lock instead: /home/ann/.local/state/Brimlet/brimlet.lock cannot be locked (No "
            "locks available). Remove /tmp/brimlet-1001, or ask an administrator to look into "
            "it, then start Brimlet again.",
            true},
    };
    for (const auto &row : rows) {
        // Traced by the whole expected text so a failing row shows the message it should have
        // produced.
        SCOPED_TRACE(row.text);
        // The row with the apostrophe checks the chmod hint's shell quoting. The path is put in
        // single quotes and each apostrophe is written as '\'' (escaped as '\\'' in the C++
        // literal), so the command works when pasted into a shell.
        EXPECT_EQ(startFailureText(row.failure), row.text);
        EXPECT_EQ(showsStartFailureOnScreen(row.failure), row.onScreen);
    }
}

} // namespace
} // namespace brimlet
