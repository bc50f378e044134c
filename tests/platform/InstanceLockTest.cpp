#include "platform/InstanceLock.h"

#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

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

TEST(InstanceLockTest, TakesTheRuntimeFolderOnlyWhenItIsAbsoluteAndPrivate)
{
    const TemporaryFolder home("brimlet-lock");
    fs::create_directories(home / "private");
    ::chmod((home / "private").c_str(), 0700);
    fs::create_directories(home / "shared");
    ::chmod((home / "shared").c_str(), 0755);
    fs::create_directory_symlink(home / "private", home / "link");
    home.write("file", "");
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
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const auto fallback = home / "fallback";
        fs::remove(fallback);
        const auto chosen = InstanceLock::chooseFolder(row.runtime, fallback);
        ASSERT_TRUE(chosen);
        EXPECT_EQ(*chosen, row.taken ? fs::path(*row.runtime) : fallback);
        if (!row.taken) {
            EXPECT_EQ(modeOf(fallback), 0700u) << "made private";
        }
    }
    EXPECT_EQ(modeOf(home / "shared"), 0755u) << "the session's folder is never changed";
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
    EXPECT_EQ(InstanceLock::chooseFolder(theirs.string(), home / "fallback"), home / "fallback");

    // Where another user took the fallback's name first there is no folder to lock in, and
    // nothing of theirs is touched.
    fs::create_directory_symlink(home / "ours", home / "their-link");
    ASSERT_EQ(::lchown((home / "their-link").c_str(), kNobody, kNobody), 0);
    fs::create_directory_symlink(home / "ours", home / "our-link");
    const fs::path refused[] = {theirs, home / "their-link", home / "our-link"};
    for (const fs::path &fallback : refused) {
        SCOPED_TRACE(fallback.string());
        EXPECT_EQ(InstanceLock::chooseFolder(std::nullopt, fallback), std::nullopt);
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
    const auto chosen = InstanceLock::chooseFolder(std::nullopt, open);
    ASSERT_EQ(chosen, open);
    EXPECT_EQ(modeOf(open), 0700u);
    std::error_code why;
    const auto lock = InstanceLock::acquire(*chosen, why);
    ASSERT_TRUE(lock) << why.message();
    EXPECT_EQ(ownerOf(planted), 0u);
}

} // namespace
} // namespace brimlet
