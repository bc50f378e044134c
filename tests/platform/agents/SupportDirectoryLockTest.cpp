#include "platform/agents/SupportDirectoryLock.h"

#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace brimlet {
namespace {

TEST(SupportDirectoryLockTest, OneHolderAtATime)
{
    const TemporaryFolder home("brimlet-lock");
    const auto support = home / "data" / "Brimlet";
    auto first = SupportDirectoryLock::acquire(support);
    ASSERT_TRUE(first);
    struct stat info {
    };
    ASSERT_EQ(::stat(support.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    EXPECT_FALSE(SupportDirectoryLock::acquire(support)) << "a second holder in this process";
    std::error_code why;
    EXPECT_FALSE(SupportDirectoryLock::acquire(support, why));
    EXPECT_EQ(why, std::errc::operation_would_block) << "told apart from a folder that fails";
    // And in another process, as a second Brimlet would be.
    const std::string command =
        "flock -n '" + (support / SupportDirectoryLock::kFileName).string() + "' true";
    EXPECT_NE(std::system(command.c_str()), 0);

    first.reset();
    EXPECT_EQ(std::system(command.c_str()), 0);
    EXPECT_TRUE(SupportDirectoryLock::acquire(support)) << "free again once released";
}

TEST(SupportDirectoryLockTest, FailsWhereNoFolderCanBeMade)
{
    const TemporaryFolder home("brimlet-lock");
    const auto blocker = home.write("file", "not a folder");
    std::error_code why;
    EXPECT_FALSE(SupportDirectoryLock::acquire(blocker / "Brimlet", why));
    EXPECT_TRUE(why);
    EXPECT_NE(why, std::errc::operation_would_block);
}

TEST(SupportDirectoryLockTest, AnotherUsersFolderIsLeftAloneAndOursIsClosed)
{
    if (::geteuid() != 0) {
        GTEST_SKIP() << "files of another user can only be made as root";
    }
    const TemporaryFolder home("brimlet-lock");
    const auto support = home / "Brimlet";
    const auto lockFile = support / SupportDirectoryLock::kFileName;
    std::filesystem::create_directories(support);
    ::chmod(support.c_str(), 0777);
    ASSERT_EQ(::chown(support.c_str(), 65534, 65534), 0);
    std::error_code why;
    EXPECT_FALSE(SupportDirectoryLock::acquire(support, why));
    EXPECT_EQ(why, std::errc::operation_not_permitted);
    EXPECT_FALSE(std::filesystem::exists(lockFile)) << "nothing is made in their folder";

    // Ours, left open, with a lock file another user made there to hold the lock.
    ASSERT_EQ(::chown(support.c_str(), 0, 0), 0);
    home.write("Brimlet/brimlet.lock", "");
    ASSERT_EQ(::chown(lockFile.c_str(), 65534, 65534), 0);
    const auto lock = SupportDirectoryLock::acquire(support, why);
    ASSERT_TRUE(lock) << why.message();
    struct stat info {
    };
    ASSERT_EQ(::stat(support.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    ASSERT_EQ(::stat(lockFile.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, 0u);
}

} // namespace
} // namespace brimlet
