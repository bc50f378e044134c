/*
 * Checks FoldersOnTheWay against real folders made inside a temporary folder. In the first test
 * each row builds a layout, sets its modes and owners, and returns the folder whose way is judged.
 * firstFault must then give the first folder or link on that way that another user could use, with
 * its Problem, or nothing at all. Handing a file to another user needs root, so both tests skip
 * when not run as root. The second test asks faults for the whole list, in the order met from the
 * root down. It also checks that a relative path gives an empty list.
 */
#include "core/FoldersOnTheWay.h"

#include "platform/PosixFileSystem.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace brimlet {
namespace {

using Path = std::filesystem::path;
using Problem = FoldersOnTheWay::Problem;

// Hands the path to user and group 65534. lchown changes a link itself rather than its target,
// which is what the "another user's link" row needs. A failed ASSERT here returns only from this
// helper, not from the test that called it.
void giveAway(const Path &path)
{
    ASSERT_EQ(::lchown(path.c_str(), 65534, 65534), 0) << path;
}

// chmod follows links and takes the full mode, sticky bit included, so 01777 makes a folder open
// to all but sticky.
void setMode(const Path &path, FileMode mode)
{
    ASSERT_EQ(::chmod(path.c_str(), mode), 0) << path;
}

// Reads the mode with lstat, so a link's own mode is read and not its target's.
FileMode modeOf(const Path &path)
{
    struct stat info {
    };
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    // The 07777 mask drops the file type bits and keeps the permission, setuid, setgid and sticky
    // bits. A sticky folder open to all reads 01777 here.
    return info.st_mode & 07777;
}

TEST(FoldersOnTheWayTest, FindsWhatLetsAnotherUserPutAFolderInItsPlace)
{
    // Making a file of another user needs root, and several rows do that.
    if (::geteuid() != 0) {
        GTEST_SKIP() << "files of another user can only be made as root";
    }
    const struct {
        const char *name;
        /// Makes the folders under \p base and gives the folder whose way is judged.
        std::function<Path(const Path &base)> arrange;
        /// The first folder or link on the way that another user could use, under base.
        const char *faulty;
        // Ignored when faulty is null, so those rows leave it value-initialised.
        Problem problem;
    } rows[] = {
        {"open to all",
            [](const Path &base) {
                std::filesystem::create_directories(base / "share");
                // Writable by all without the sticky bit, so another user could put their own
                // Brimlet folder inside share. share is therefore the fault, not Brimlet.
                setMode(base / "share", 0777);
                return base / "share/Brimlet";
            },
            "share", Problem::OpenToOthers},
        {"open to all, two up",
            [](const Path &base) {
                std::filesystem::create_directories(base / "local/share");
                // Only local is open. Another user could move share aside and put their own folder
                // in its place, so the first fault is two levels above the judged folder.
                setMode(base / "local", 0777);
                return base / "local/share/Brimlet";
            },
            "local", Problem::OpenToOthers},
        // Nobody can move or delete what is not theirs there.
        {"open to all with the sticky bit",
            [](const Path &base) {
                std::filesystem::create_directories(base / "share");
                // With the sticky bit set, others may add entries but not move or delete the
                // user's own, so no fault is expected.
                setMode(base / "share", 01777);
                return base / "share/Brimlet";
            },
            nullptr, {}},
        // A umask of 002 with a group of the user's own: root, here.
        {"open to a group of the user's alone",
            [](const Path &base) {
                std::filesystem::create_directories(base / "share");
                setMode(base / "share", 0775);
                // Group 0 with group write. The rows only run as root, so this group belongs to
                // the user alone and the folder is not counted as open.
                EXPECT_EQ(::chown((base / "share").c_str(), ::geteuid(), 0), 0);
                return base / "share/Brimlet";
            },
            nullptr, {}},
        // The primary group of nobody.
        {"open to a group with another user in it",
            [](const Path &base) {
                std::filesystem::create_directories(base / "share");
                setMode(base / "share", 0775);
                // Same mode as the previous row, but the group is 65534, which holds another user.
                // Group write now counts as OpenToOthers.
                EXPECT_EQ(::chown((base / "share").c_str(), ::geteuid(), 65534), 0);
                return base / "share/Brimlet";
            },
            "share", Problem::OpenToOthers},
        {"another user's, closed",
            [](const Path &base) {
                std::filesystem::create_directories(base / "share");
                setMode(base / "share", 0755);
                // The mode is closed, but the owner of a folder can change its mode at will. The
                // expected Problem is therefore OfAnotherUser rather than OpenToOthers.
                giveAway(base / "share");
                return base / "share/Brimlet";
            },
            "share", Problem::OfAnotherUser},
        {"reached through a link into a folder open to all",
            [](const Path &base) {
                std::filesystem::create_directories(base / "data/share");
                setMode(base / "data", 0777);
                // The link target "data/share" is relative and resolves against base. The expected
                // fault is data, a folder on the way the link leads to, so the judgement follows
                // the link.
                std::filesystem::create_directory_symlink("data/share", base / "share");
                return base / "share/Brimlet";
            },
            "data", Problem::OpenToOthers},
        {"reached through another user's link",
            [](const Path &base) {
                std::filesystem::create_directories(base / "data/share");
                // Only the link is given away, while its target stays the user's. The fault is
                // reported at the link's own path.
                std::filesystem::create_directory_symlink(base / "data/share", base / "share");
                giveAway(base / "share");
                return base / "share/Brimlet";
            },
            "share", Problem::OfAnotherUser},
        {"the folder a link of the user's into a folder open to all",
            [](const Path &base) {
                std::filesystem::create_directories(base / "data/Brimlet");
                setMode(base / "data", 0777);
                // Here the judged folder is itself a link, and the fault is found among the
                // parents of its target.
                std::filesystem::create_directory_symlink(base / "data/Brimlet", base / "Brimlet");
                return base / "Brimlet";
            },
            "data", Problem::OpenToOthers},
        // The folder itself is its user's to judge, whoever's and however open it is.
        {"the folder itself another user's and open",
            [](const Path &base) {
                std::filesystem::create_directories(base / "Brimlet");
                setMode(base / "Brimlet", 0777);
                // The last folder on the way is left to its user. Even at 0777 and owned by 65534
                // it gives no fault, while only the folders above it are judged.
                giveAway(base / "Brimlet");
                return base / "Brimlet";
            },
            nullptr, {}},
        {"private all the way", [](const Path &base) { return base / "share/Brimlet"; }, nullptr,
            {}},
    };
    const PosixFileSystem fileSystem;
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // Each row gets a fresh folder, so modes and owners set by one row cannot reach the next.
        TemporaryFolder base{"brimlet-way"};
        const Path at = row.arrange(base.path());
        // The mode is taken before the call so the last check can show firstFault changed nothing.
        // It is 0 when no row names a faulty part.
        const auto faultyMode = row.faulty ? modeOf(base / row.faulty) : 0;

        const auto found = FoldersOnTheWay::firstFault(fileSystem, at);

        if (!row.faulty) {
            EXPECT_EQ(found, std::nullopt);
            continue;
        }
        // A Fault holds both the Problem and the full path, so the expected path is base joined
        // with the row's relative name.
        EXPECT_EQ(found, (FoldersOnTheWay::Fault{row.problem, base / row.faulty}));
        // Only looked at.
        EXPECT_EQ(modeOf(base / row.faulty), faultyMode);
    }
}

TEST(FoldersOnTheWayTest, GivesEveryFaultInTheOrderTheSystemMeetsThem)
{
    if (::geteuid() != 0) {
        GTEST_SKIP() << "files of another user can only be made as root";
    }
    TemporaryFolder base{"brimlet-way"};
    // Two faults on one way: local is open to all, and local/share inside it belongs to 65534.
    std::filesystem::create_directories(base / "local/share");
    setMode(base / "local", 0777);
    giveAway(base / "local/share");
    const PosixFileSystem fileSystem;

    // The open local is met first, then share beneath it. Both are listed, while firstFault would
    // stop at local.
    EXPECT_EQ(FoldersOnTheWay::faults(fileSystem, base / "local/share/Brimlet"),
        (std::vector<FoldersOnTheWay::Fault>{{Problem::OpenToOthers, base / "local"},
            {Problem::OfAnotherUser, base / "local/share"}}));
    // A relative path leads wherever the working folder is: nothing to judge.
    EXPECT_TRUE(FoldersOnTheWay::faults(fileSystem, "local/share/Brimlet").empty());
}

} // namespace
} // namespace brimlet
