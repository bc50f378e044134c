#include "platform/agents/InotifyDirectoryWatcher.h"

#include "support/QtEventLoop.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace brimlet {
namespace {

class InotifyDirectoryWatcherTest : public ::testing::Test
{
protected:
    InotifyDirectoryWatcher watcher;
    TemporaryFolder folder{"brimlet-watch"};
    int changes = 0;
};

TEST_F(InotifyDirectoryWatcherTest, ReportsEachWayAFileArrivesOrLeaves)
{
    const auto spool = folder / "spool";
    std::filesystem::create_directories(spool);
    const auto watch = watcher.watch(spool, [this] { ++changes; });
    ASSERT_TRUE(watch);

    const struct {
        const char *name;
        std::function<void()> action;
    } steps[] = {
        {"written in place", [&] { std::ofstream(spool / "a.json") << "{}"; }},
        {"added to in place", [&] { std::ofstream(spool / "a.json", std::ios::app) << "\n"; }},
        {"renamed in from outside",
            [&] {
                std::ofstream(folder / "tmp.x") << "{}";
                std::filesystem::rename(folder / "tmp.x", spool / "perm-abc.json");
            }},
        {"renamed inside", [&] { std::filesystem::rename(spool / "a.json", spool / "b.json"); }},
        {"deleted", [&] { std::filesystem::remove(spool / "b.json"); }},
        {"folder made", [&] { std::filesystem::create_directory(spool / "sub"); }},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.name);
        settle();
        const int before = changes;
        step.action();
        EXPECT_TRUE(waitFor([&] { return changes > before; }));
    }
}

TEST_F(InotifyDirectoryWatcherTest, AFileClosedUnwrittenIsNoChange)
{
    const auto spool = folder / "spool";
    const auto file = folder.write("spool/perm-aB3xQz.json", "{}");
    const auto watch = watcher.watch(spool, [this] { ++changes; });
    ASSERT_TRUE(watch);
    // As asking who locks it may open it, again and again.
    for (const int access : {O_WRONLY, O_RDWR, O_WRONLY}) {
        const int descriptor = ::open(file.c_str(), access | O_CLOEXEC);
        ASSERT_GE(descriptor, 0);
        ::close(descriptor);
    }
    settle();
    EXPECT_EQ(changes, 0);

    // A write counts once its file is closed.
    const int descriptor = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    ASSERT_EQ(::write(descriptor, "\n", 1), 1);
    ::close(descriptor);
    EXPECT_TRUE(waitFor([&] { return changes == 1; }));
}

TEST_F(InotifyDirectoryWatcherTest, StopsWhenTheWatchEnds)
{
    const auto spool = folder / "spool";
    std::filesystem::create_directories(spool);
    auto watch = watcher.watch(spool, [this] { ++changes; });
    ASSERT_TRUE(watch);
    std::ofstream(spool / "a.json") << "{}";
    // Ended after the event was read but before its call arrived, and before any was read.
    watch.reset();
    std::ofstream(spool / "b.json") << "{}";
    settle();
    EXPECT_EQ(changes, 0);
}

TEST_F(InotifyDirectoryWatcherTest, AHandlerMayEndItsOwnWatch)
{
    const auto spool = folder / "spool";
    std::filesystem::create_directories(spool);
    std::unique_ptr<DirectoryWatch> watch;
    watch = watcher.watch(spool, [&] {
        ++changes;
        watch.reset();
    });
    std::ofstream(spool / "a.json") << "{}";
    EXPECT_TRUE(waitFor([&] { return changes == 1; }));
    std::ofstream(spool / "b.json") << "{}";
    settle();
    EXPECT_EQ(changes, 1);
}

TEST_F(InotifyDirectoryWatcherTest, MissingOrNonFolderCannotBeWatched)
{
    EXPECT_FALSE(watcher.watch(folder / "missing", [] {}));
    const auto file = folder.write("plain.txt", "x");
    EXPECT_FALSE(watcher.watch(file, [] {}));
}

} // namespace
} // namespace brimlet
