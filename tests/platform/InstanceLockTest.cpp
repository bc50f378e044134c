#include "platform/InstanceLock.h"

#include "support/AnotherUsersFiles.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <grp.h>
#include <optional>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace brimlet {
namespace {

namespace fs = std::filesystem;

constexpr uid_t kNobody = 65534;

unsigned modeOf(const fs::path &path)
{
    struct stat info {
    };
    return ::lstat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

uid_t ownerOf(const fs::path &path)
{
    struct stat info {
    };
    return ::lstat(path.c_str(), &info) == 0 ? info.st_uid : static_cast<uid_t>(-1);
}

/// Renames \p from to \p to as the user nobody, with that user's rights alone; false when the
/// system refuses them.
bool renameAsAnotherUser(const fs::path &from, const fs::path &to)
{
    // Made before the fork: the child only calls the system.
    const std::string source = from.string();
    const std::string target = to.string();
    const pid_t child = ::fork();
    if (child < 0) {
        return false;
    }
    if (child == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) {
            ::_exit(2);
        }
        ::_exit(::rename(source.c_str(), target.c_str()) == 0 ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

/// Two copies' runtime folders, one or both left out, made private in \p home.
struct RuntimeFolders {
    const char *name;
    std::optional<std::string> first;
    std::optional<std::string> second;
};
std::vector<RuntimeFolders> runtimeFolderPairs(const fs::path &home)
{
    for (const char *name : {"runtime", "other-runtime"}) {
        fs::create_directories(home / name);
        ::chmod((home / name).c_str(), 0700);
    }
    const std::optional<std::string> runtime = (home / "runtime").string();
    const std::optional<std::string> otherRuntime = (home / "other-runtime").string();
    const std::optional<std::string> none;
    return {
        {"a runtime folder, then none", runtime, none},
        {"none, then a runtime folder", none, runtime},
        {"two runtime folders", runtime, otherRuntime},
        {"the same runtime folder", runtime, runtime},
        // Started from cron or su.
        {"no runtime folder either time", none, none},
    };
}

/// A copy started with \p first keeps a copy with \p second from starting until it has ended.
void expectOneCopyAtATime(const InstanceLock::Folders &first, const InstanceLock::Folders &second)
{
    StartFailure why;
    auto running = InstanceLock::acquire(first, why);
    ASSERT_TRUE(running) << startFailureText(why);

    EXPECT_FALSE(InstanceLock::acquire(second, why)) << "both copies run";
    EXPECT_EQ(why, (StartFailure{StartFailure::Reason::AlreadyRunning, {}, {}, {}}));

    running.reset();
    EXPECT_TRUE(InstanceLock::acquire(second, why)) << "free again once the first has ended";
}

TEST(InstanceLockTest, OneHolderAtATime)
{
    const TemporaryFolder folder("brimlet-lock");
    std::error_code why;
    auto first = InstanceLock::acquire(folder.path(), why);
    ASSERT_TRUE(first) << why.message();
    EXPECT_EQ(modeOf(folder / InstanceLock::kFileName), 0600u);

    EXPECT_FALSE(InstanceLock::acquire(folder.path(), why)) << "a second holder in this process";
    EXPECT_EQ(why, std::errc::operation_would_block) << "told apart from a folder that fails";
    // And in another process, as a second Brimlet would be.
    const std::string command =
        "flock -n '" + (folder / InstanceLock::kFileName).string() + "' true";
    EXPECT_NE(std::system(command.c_str()), 0);

    first.reset();
    EXPECT_EQ(std::system(command.c_str()), 0);
    EXPECT_TRUE(InstanceLock::acquire(folder.path(), why)) << "free again once released";
}

TEST(InstanceLockTest, FailsWhereNoLockFileCanBeMade)
{
    const TemporaryFolder home("brimlet-lock");
    const auto blocker = home.write("file", "not a folder");
    for (const fs::path &folder : {home / "missing", blocker}) {
        SCOPED_TRACE(folder.string());
        std::error_code why;
        EXPECT_FALSE(InstanceLock::acquire(folder, why));
        EXPECT_TRUE(why);
        EXPECT_NE(why, std::errc::operation_would_block);
    }
}

TEST(
    InstanceLockTest, TakesTheUserAndHomeFoldersAlwaysAndTheRuntimeFolderOnlyWhenAbsoluteAndPrivate)
{
    const TemporaryFolder home("brimlet-lock");
    fs::create_directories(home / "private");
    ::chmod((home / "private").c_str(), 0700);
    fs::create_directories(home / "shared");
    ::chmod((home / "shared").c_str(), 0755);
    fs::create_directory_symlink(home / "private", home / "link");
    home.write("file", "");
    const auto userFolder = home / "user";
    const auto homeLockFolder = InstanceLock::homeLockFolder(home.path());
    const struct {
        const char *name;
        std::optional<std::string> runtime;
        bool taken;
    } rows[] = {
        {"private", (home / "private").string(), true},
        {"unset", std::nullopt, false},
        {"empty", std::string(), false},
        {"relative", fs::relative(home / "private").string(), false},
        {"missing", (home / "missing").string(), false},
        {"open to others", (home / "shared").string(), false},
        {"a link to a private folder", (home / "link").string(), false},
        {"a file", (home / "file").string(), false},
        // Locked once only: a second lock on a folder would refuse this very copy.
        {"the user's folder itself", (home / "user/").string(), false},
        {"the home folder's lock folder itself", (homeLockFolder / "").string(), false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        fs::remove_all(userFolder);
        fs::remove_all(home / ".local");
        const auto chosen = InstanceLock::chooseFolders(row.runtime, userFolder, home.path());
        EXPECT_EQ(chosen.user, userFolder);
        EXPECT_EQ(chosen.userUnusable, std::nullopt);
        EXPECT_EQ(modeOf(userFolder), 0700u) << "made private";
        EXPECT_EQ(chosen.home, homeLockFolder);
        for (const fs::path &folder : {home / ".local", home / ".local/state", homeLockFolder}) {
            EXPECT_EQ(modeOf(folder), 0700u) << folder << " made private";
        }
        EXPECT_EQ(chosen.runtime,
            row.taken ? std::optional<fs::path>(*row.runtime) : std::optional<fs::path>());
        StartFailure why;
        EXPECT_TRUE(InstanceLock::acquire(chosen, why)) << startFailureText(why);
    }
    EXPECT_EQ(modeOf(home / "shared"), 0755u) << "the session's folder is never changed";
}

TEST(InstanceLockTest, CopiesWithAndWithoutARuntimeFolderExcludeEachOther)
{
    const TemporaryFolder home("brimlet-lock");
    for (const auto &row : runtimeFolderPairs(home.path())) {
        SCOPED_TRACE(row.name);
        expectOneCopyAtATime(InstanceLock::chooseFolders(row.first, home / "user", std::nullopt),
            InstanceLock::chooseFolders(row.second, home / "user", std::nullopt));
    }
}

TEST(InstanceLockTest, WhereTheUserFolderCannotHoldTheLockOnlyACopyThatLocksInItsHomeFolderStarts)
{
    const bool asRoot = ::geteuid() == 0;
    const TemporaryFolder home("brimlet-lock");
    fs::create_directories(home / "runtime");
    ::chmod((home / "runtime").c_str(), 0700);
    fs::create_directories(home / "ours");
    ::chmod((home / "ours").c_str(), 0700);
    const auto theirs = [](const fs::path &path) {
        ASSERT_EQ(::lchown(path.c_str(), kNobody, kNobody), 0) << path;
    };
    using Reason = StartFailure::Reason;
    const struct {
        const char *name;
        bool needsRoot;
        std::function<void(const fs::path &)> make;
        Reason reason;
        /// Below the user's folder, when it is not that folder that is in the way.
        const char *inTheWay;
    } rows[] = {
        {"another user's folder", true,
            [&](const fs::path &folder) {
                fs::create_directory(folder);
                theirs(folder);
            },
            Reason::LockFolderOfAnotherUser, ""},
        {"another user's link", true,
            [&](const fs::path &folder) {
                fs::create_directory_symlink(home / "ours", folder);
                theirs(folder);
            },
            Reason::LockFolderOfAnotherUser, ""},
        {"our own link", false,
            [&](const fs::path &folder) { fs::create_directory_symlink(home / "ours", folder); },
            Reason::LockFolderIsLink, ""},
        {"our own file", false, [&](const fs::path &folder) { std::ofstream(folder) << "x"; },
            Reason::LockFolderIsNoFolder, ""},
        {"another user's folder, not empty, at the lock file's name", true,
            [&](const fs::path &folder) {
                fs::create_directories(folder / InstanceLock::kFileName / "kept");
                theirs(folder / InstanceLock::kFileName / "kept");
                theirs(folder / InstanceLock::kFileName);
            },
            Reason::LockFileOfAnotherUser, InstanceLock::kFileName},
        {"our own folder, not empty, at the lock file's name", false,
            [&](const fs::path &folder) {
                fs::create_directories(folder / InstanceLock::kFileName / "kept");
            },
            Reason::LockFileIsNoFile, InstanceLock::kFileName},
    };
    int rowNumber = 0;
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        if (row.needsRoot && !asRoot) {
            continue;
        }
        const auto folder = home / ("user-" + std::to_string(++rowNumber));
        row.make(folder);
        const fs::path inTheWay = *row.inTheWay ? folder / row.inTheWay : folder;
        const auto ownerBefore = ownerOf(inTheWay);

        // A runtime folder alone would not keep off a copy started from another session.
        for (const std::optional<std::string> &runtime :
            {std::optional<std::string>(), std::optional((home / "runtime").string())}) {
            SCOPED_TRACE(runtime.value_or("no runtime folder"));
            StartFailure why;
            EXPECT_FALSE(InstanceLock::acquire(
                InstanceLock::chooseFolders(runtime, folder, std::nullopt), why));
            EXPECT_EQ(why, (StartFailure{row.reason, inTheWay.string(), {}, {}}));
        }

        const auto ownHome = home / ("home-" + std::to_string(rowNumber));
        fs::create_directory(ownHome);
        const auto withHome =
            InstanceLock::chooseFolders((home / "runtime").string(), folder, ownHome);
        StartFailure why;
        const auto first = InstanceLock::acquire(withHome, why);
        EXPECT_TRUE(first) << startFailureText(why);
        EXPECT_FALSE(InstanceLock::acquire(withHome, why)) << "the home folder still locks";
        EXPECT_EQ(why.reason, Reason::AlreadyRunning);

        EXPECT_TRUE(fs::exists(fs::symlink_status(inTheWay))) << "nothing in the way is removed";
        EXPECT_EQ(ownerOf(inTheWay), ownerBefore);
    }

    // Nowhere to make the folder, and no runtime folder.
    const auto nowhere = home / "missing" / "user";
    StartFailure why;
    EXPECT_FALSE(InstanceLock::acquire(
        InstanceLock::chooseFolders(std::nullopt, nowhere, std::nullopt), why));
    EXPECT_EQ(why,
        (StartFailure{StartFailure::Reason::LockFolderUnusable, nowhere.string(),
            std::make_error_code(std::errc::no_such_file_or_directory).message(), {}}));
}

TEST(InstanceLockTest, NoFolderOfAnotherUsersOrALinkIsTakenAndOursIsClosed)
{
    if (::geteuid() != 0) {
        GTEST_SKIP() << "files of another user can only be made as root";
    }
    const TemporaryFolder home("brimlet-lock");
    const auto theirs = home / "theirs";
    fs::create_directories(theirs);
    ::chmod(theirs.c_str(), 0700);
    ASSERT_EQ(::chown(theirs.c_str(), kNobody, kNobody), 0);
    fs::create_directories(home / "ours");
    ::chmod((home / "ours").c_str(), 0700);

    // Another user's private runtime folder is theirs to lock in, not ours.
    EXPECT_FALSE(InstanceLock::isPrivateFolder(theirs));
    EXPECT_EQ(InstanceLock::chooseFolders(theirs.string(), home / "user", std::nullopt).runtime,
        std::nullopt);

    // Where another user took the user folder's name first there is no folder to lock in, and
    // nothing of theirs is touched.
    fs::create_directory_symlink(home / "ours", home / "their-link");
    ASSERT_EQ(::lchown((home / "their-link").c_str(), kNobody, kNobody), 0);
    fs::create_directory_symlink(home / "ours", home / "our-link");
    const fs::path refused[] = {theirs, home / "their-link", home / "our-link"};
    for (const fs::path &userFolder : refused) {
        SCOPED_TRACE(userFolder.string());
        const auto chosen = InstanceLock::chooseFolders(std::nullopt, userFolder, std::nullopt);
        EXPECT_EQ(chosen.user, std::nullopt);
        EXPECT_EQ(chosen.runtime, std::nullopt);
        EXPECT_TRUE(chosen.userUnusable);
    }
    EXPECT_EQ(modeOf(theirs), 0700u);
    EXPECT_EQ(ownerOf(theirs), kNobody);
    EXPECT_FALSE(fs::exists(theirs / InstanceLock::kFileName));

    // Ours but left open, with a lock file another user made there to hold the lock.
    const auto open = home / "open";
    fs::create_directories(open);
    ::chmod(open.c_str(), 0777);
    const auto planted = home.write("open/brimlet.lock", "");
    ASSERT_EQ(::chown(planted.c_str(), kNobody, kNobody), 0);
    const auto chosen = InstanceLock::chooseFolders(std::nullopt, open, std::nullopt);
    ASSERT_EQ(chosen.user, open);
    EXPECT_EQ(modeOf(open), 0700u);
    StartFailure why;
    const auto lock = InstanceLock::acquire(chosen, why);
    ASSERT_TRUE(lock) << startFailureText(why);
    EXPECT_EQ(ownerOf(planted), 0u);
}

TEST(InstanceLockTest, CopiesExcludeEachOtherThroughTheHomeFolderWhenAnotherUserTookTheUserFolder)
{
    if (::geteuid() != 0) {
        GTEST_SKIP() << "files of another user can only be made as root";
    }
    const TemporaryFolder home("brimlet-lock");
    const auto userFolder = home / "user";
    fs::create_directories(userFolder);
    ::chmod(userFolder.c_str(), 0700);
    ASSERT_EQ(::chown(userFolder.c_str(), kNobody, kNobody), 0);
    // Another user's folder in /tmp keeps no copy off, whatever runtime folders they have.
    for (const auto &row : runtimeFolderPairs(home.path())) {
        SCOPED_TRACE(row.name);
        const auto first = InstanceLock::chooseFolders(row.first, userFolder, home.path());
        EXPECT_EQ(first.user, std::nullopt);
        expectOneCopyAtATime(
            first, InstanceLock::chooseFolders(row.second, userFolder, home.path()));
    }
    EXPECT_EQ(ownerOf(userFolder), kNobody);
    EXPECT_FALSE(fs::exists(userFolder / InstanceLock::kFileName)) << "nothing of theirs touched";
}

TEST(InstanceLockTest, AHomeFolderThatCannotHoldTheLockIsLeftOutAndNeverKeepsACopyFromStarting)
{
    const bool asRoot = ::geteuid() == 0;
    const TemporaryFolder root("brimlet-lock");
    fs::create_directories(root / "ours");
    ::chmod((root / "ours").c_str(), 0700);
    const auto theirs = [](const fs::path &path) {
        ASSERT_EQ(::lchown(path.c_str(), kNobody, kNobody), 0) << path;
    };
    // Another user's lock folder with its lock held, as though a copy of theirs ran there.
    std::optional<int> theirHeldLock;
    const struct {
        const char *name;
        bool needsRoot;
        std::function<void(const fs::path &home)> make;
        /// Below the home folder: what is in the way and must stay as it was.
        const char *inTheWay;
        bool chosen;
    } rows[] = {
        {"no home folder", false, [](const fs::path &) {}, "", false},
        {"a home folder of another user's", true,
            [&](const fs::path &home) {
                fs::create_directory(home);
                theirs(home);
            },
            "", false},
        {"our own link at the lock folder's name", false,
            [&](const fs::path &home) {
                fs::create_directories(home / ".local/state");
                fs::create_directory_symlink(root / "ours", home / InstanceLock::kHomeLockFolder);
            },
            InstanceLock::kHomeLockFolder, false},
        {"our own file at the lock folder's name", false,
            [&](const fs::path &home) {
                fs::create_directories(home / ".local/state");
                std::ofstream(home / InstanceLock::kHomeLockFolder) << "x";
            },
            InstanceLock::kHomeLockFolder, false},
        {"another user's folder at the lock folder's name, its lock held", true,
            [&](const fs::path &home) {
                const auto folder = home / InstanceLock::kHomeLockFolder;
                fs::create_directories(folder);
                const auto file = folder / InstanceLock::kFileName;
                std::ofstream(file) << "";
                theirHeldLock = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
                ASSERT_EQ(::flock(*theirHeldLock, LOCK_EX | LOCK_NB), 0);
                theirs(file);
                theirs(folder);
            },
            InstanceLock::kHomeLockFolder, false},
        {"another user's folder, not empty, at the lock file's name", true,
            [&](const fs::path &home) {
                const auto planted = home / InstanceLock::kHomeLockFolder / InstanceLock::kFileName;
                fs::create_directories(planted / "kept");
                theirs(planted / "kept");
                theirs(planted);
            },
            ".local/state/Brimlet/brimlet.lock", true},
    };
    int rowNumber = 0;
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        if (row.needsRoot && !asRoot) {
            continue;
        }
        const auto place = root / ("row-" + std::to_string(++rowNumber));
        fs::create_directories(place);
        const auto home = place / "home";
        row.make(home);
        const fs::path inTheWay = home / row.inTheWay;
        const auto ownerBefore = ownerOf(inTheWay);
        const bool homeWasThere = fs::exists(fs::symlink_status(home));
        const bool inTheWayWasThere = fs::exists(fs::symlink_status(inTheWay));

        const auto chosen = InstanceLock::chooseFolders(std::nullopt, place / "user", home);
        EXPECT_EQ(chosen.home,
            row.chosen ? std::optional(InstanceLock::homeLockFolder(home)) : std::nullopt);
        StartFailure why;
        const auto first = InstanceLock::acquire(chosen, why);
        EXPECT_TRUE(first) << startFailureText(why);
        EXPECT_FALSE(InstanceLock::acquire(chosen, why)) << "the user's folder still locks";
        EXPECT_EQ(why.reason, StartFailure::Reason::AlreadyRunning);

        EXPECT_EQ(fs::exists(fs::symlink_status(home)), homeWasThere) << "no home folder is made";
        if (homeWasThere && !*row.inTheWay) {
            EXPECT_TRUE(fs::is_empty(home)) << "nothing is made in another user's home folder";
        }
        EXPECT_EQ(fs::exists(fs::symlink_status(inTheWay)), inTheWayWasThere)
            << "nothing in the way is removed";
        EXPECT_EQ(ownerOf(inTheWay), ownerBefore);
    }
    if (theirHeldLock) {
        ::close(*theirHeldLock);
    }
}

TEST(InstanceLockTest, NoCopyStartsWhereAnotherUserCouldMoveTheHomeFoldersLockFolderAway)
{
    if (::geteuid() != 0) {
        GTEST_SKIP() << "files of another user can only be made as root";
    }
    const TemporaryFolder root("brimlet-lock");
    // Other users reach their own folders in it, as they would anywhere.
    ::chmod(root.path().c_str(), 0711);
    // That user took the name in /tmp first.
    const auto userFolder = root / "user";
    fs::create_directory(userFolder);
    giveAwayAll(userFolder);
    // Two sessions, each with a private runtime folder of its own.
    for (const char *name : {"run", "run2"}) {
        fs::create_directory(root / name);
        ::chmod((root / name).c_str(), 0700);
    }
    const auto folderOpenToAll = [&](const char *name, unsigned mode) {
        fs::create_directory(root / name);
        ::chmod((root / name).c_str(), mode);
        return root / name;
    };
    const auto theirOpenFolder = folderOpenToAll("theirs", 0777);
    giveAwayAll(theirOpenFolder);
    const auto systemsOpenFolder = folderOpenToAll("shared", 0777);
    const auto stickyFolder = folderOpenToAll("sticky", 01777);

    using Reason = StartFailure::Reason;
    const struct {
        const char *name;
        std::function<void(const fs::path &home)> make;
        /// Nothing where the home folder's lock folder can hold the lock.
        std::optional<StartFailure::Cause> fault;
    } rows[] = {
        {"~/.local/state another user's",
            [](const fs::path &home) {
                fs::create_directories(home / ".local/state");
                ::chmod((home / ".local/state").c_str(), 0755);
                giveAwayAll(home / ".local/state");
            },
            StartFailure::Cause{Reason::FolderOnTheWayOfAnotherUser, ".local/state", {}}},
        {"the user's link into another user's open folder",
            [&](const fs::path &home) {
                fs::create_directories(home / ".local");
                fs::create_directory_symlink(theirOpenFolder, home / ".local/state");
            },
            StartFailure::Cause{Reason::FolderOnTheWayOfAnotherUser, theirOpenFolder.string(), {}}},
        {"the user's link into a folder of the system's open to all",
            [&](const fs::path &home) {
                fs::create_directory_symlink(systemsOpenFolder, home / ".local");
            },
            StartFailure::Cause{
                Reason::FolderOnTheWayOpenToOthers, systemsOpenFolder.string(), {}}},
        {"the user's ~/.local writable by a group others are in",
            [](const fs::path &home) {
                fs::create_directories(home / ".local");
                ::chmod((home / ".local").c_str(), 0770);
                ASSERT_EQ(::chown((home / ".local").c_str(), 0, 65534), 0);
            },
            StartFailure::Cause{Reason::FolderOnTheWayOpenToOthers, ".local", {}}},
        // Closed enough: nobody else can move what is ours out of a sticky folder.
        {"the user's link into a sticky folder open to all",
            [&](const fs::path &home) {
                fs::create_directories(home / ".local");
                fs::create_directory_symlink(stickyFolder, home / ".local/state");
            },
            std::nullopt},
    };
    int rowNumber = 0;
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const auto home = root / ("home-" + std::to_string(++rowNumber));
        fs::create_directory(home);
        ::chmod(home.c_str(), 0711);
        row.make(home);
        const auto lockFolder = InstanceLock::homeLockFolder(home);
        std::optional<StartFailure::Cause> fault = row.fault;
        if (fault && fs::path(fault->path).is_relative()) {
            fault->path = (home / fault->path).string();
        }

        StartFailure why;
        std::unique_ptr<InstanceLock> first;
        {
            const AsAnOrdinaryUser ordinary;
            first = InstanceLock::acquire(
                InstanceLock::chooseFolders((root / "run").string(), userFolder, home), why);
        }
        // What that user can do between two starts, where the folder it is in lets them: move
        // the lock folder away, so that the next copy makes a new one and locks there.
        std::error_code ignored;
        const auto reached = fs::weakly_canonical(lockFolder, ignored);
        renameAsAnotherUser(reached, reached.string() + "-moved");
        StartFailure whySecond;
        std::unique_ptr<InstanceLock> second;
        {
            const AsAnOrdinaryUser ordinary;
            second = InstanceLock::acquire(
                InstanceLock::chooseFolders((root / "run2").string(), userFolder, home), whySecond);
        }
        if (!fault) {
            EXPECT_TRUE(first) << startFailureText(why);
            EXPECT_FALSE(second) << "both copies run";
            EXPECT_EQ(whySecond.reason, Reason::AlreadyRunning);
            EXPECT_TRUE(fs::is_directory(fs::symlink_status(stickyFolder / "Brimlet")));
            continue;
        }
        EXPECT_FALSE(first && second) << "both copies run";
        EXPECT_FALSE(first) << "no place only the user can write is left to lock in";
        EXPECT_EQ(
            why, (StartFailure{Reason::LockFolderOfAnotherUser, userFolder.string(), {}, fault}))
            << startFailureText(why);
        EXPECT_FALSE(fs::exists(fs::symlink_status(lockFolder))) << "nothing made on that way";
    }
    EXPECT_TRUE(fs::is_empty(theirOpenFolder)) << "nothing made in another user's folder";
    EXPECT_TRUE(fs::is_empty(systemsOpenFolder));
}

} // namespace
} // namespace brimlet
