/*
 * Tests InotifyFolderTreeWatcher: watch(root, 5) returns a watch whose take() hands over the files
 * changed below root since the last call. It also returns a flag asking the caller to list the
 * tree again. Each table case builds a fresh tree, makes one change and compares one take() with
 * the expected paths and flag. Other tests cover a root that appears later, folders added and
 * moved away, and an overflowing event queue.
 */
#include "platform/usage/InotifyFolderTreeWatcher.h"

#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>

namespace brimlet {
namespace {

namespace fs = std::filesystem;

// A set of paths, so comparisons ignore order and repeats in what take() returns.
struct Told {
    bool rescan = false;
    std::set<fs::path> files;
};

Told take(FolderTreeWatch &watch)
{
    auto changes = watch.take();
    return {changes.rescan, {changes.files.begin(), changes.files.end()}};
}

TEST(InotifyFolderTreeWatcherTest, TellsWhatChangedBelowTheFolder)
{
    struct Case {
        const char *name;
        std::function<void(const fs::path &root)> change;
        bool rescan;
        std::set<fs::path> files; // relative to the root
    };
    const std::vector<Case> cases = {
        {"nothing", [](auto &) {}, false, {}},
        {"file grown",
            [](auto &root) { std::ofstream(root / "a/s1.jsonl", std::ios::app) << "x\n"; }, false,
            {"a/s1.jsonl"}},
        {"file deep down grown",
            [](auto &root) { std::ofstream(root / "a/b/c/s2.jsonl", std::ios::app) << "x\n"; },
            false, {"a/b/c/s2.jsonl"}},
        {"new file", [](auto &root) { std::ofstream(root / "a/new.jsonl") << "x\n"; }, false,
            {"a/new.jsonl"}},
        {"file replaced",
            [](auto &root) {
                // Writing a temporary file and renaming it over s1.jsonl reports both names.
                std::ofstream(root / "a/tmp") << "y\n";
                fs::rename(root / "a/tmp", root / "a/s1.jsonl");
            },
            false, {"a/tmp", "a/s1.jsonl"}},
        {"file shortened", [](auto &root) { fs::resize_file(root / "a/s1.jsonl", 1); }, false,
            {"a/s1.jsonl"}},
        {"file removed", [](auto &root) { fs::remove(root / "a/s1.jsonl"); }, false,
            {"a/s1.jsonl"}},
        {"new nested folder", [](auto &root) { fs::create_directories(root / "a/n/m"); }, true, {}},
        {"folder removed", [](auto &root) { fs::remove_all(root / "a/b"); }, false,
            {"a/b/c/s2.jsonl"}},
        {"hidden and too deep folders",
            [](auto &root) {
                // Creating a hidden folder and a folder at a/b/c/d/e, with a depth argument of 5,
                // asks for no rescan and reports no files.
                fs::create_directory(root / ".hidden");
                fs::create_directory(root / "a/b/c/d/e");
            },
            false, {}},
        {"the folder itself removed", [](auto &root) { fs::remove_all(root); }, true, {}},
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(test.name);
        TemporaryFolder folder;
        const auto root = folder / "projects";
        folder.write("projects/a/s1.jsonl", "x\n");
        folder.write("projects/a/b/c/s2.jsonl", "x\n");
        fs::create_directories(root / "a/b/c/d");
        InotifyFolderTreeWatcher watcher;
        const auto watch = watcher.watch(root, 5);
        ASSERT_TRUE(watch);
        // One take right after watching an existing tree gives no rescan, so the change below is
        // all the next take() sees.
        EXPECT_FALSE(watch->take().rescan);

        test.change(root);
        const auto told = take(*watch);
        std::set<fs::path> expected;
        for (const auto &file : test.files) {
            expected.insert(root / file);
        }
        EXPECT_EQ(told.rescan, test.rescan);
        EXPECT_EQ(told.files, expected);
        EXPECT_FALSE(take(*watch).rescan && !test.rescan) << "told once";
    }
}

TEST(InotifyFolderTreeWatcherTest, WatchesNewFoldersAndAFolderThatAppearsLater)
{
    TemporaryFolder folder;
    const auto root = folder / "sessions";
    InotifyFolderTreeWatcher watcher;
    const auto watch = watcher.watch(root, 5);
    ASSERT_TRUE(watch);
    // Missing: every look asks for a listing until it is there and watched.
    EXPECT_TRUE(watch->take().rescan);
    EXPECT_TRUE(watch->take().rescan);
    fs::create_directories(root);
    // The take that finds the root created still asks; the following one is quiet.
    EXPECT_TRUE(watch->take().rescan);
    EXPECT_FALSE(watch->take().rescan);

    fs::create_directories(root / "2026/12/14");
    // A new chain of folders asks for one rescan. After that, a file made three levels down is
    // reported by name without one.
    EXPECT_TRUE(watch->take().rescan);
    EXPECT_FALSE(watch->take().rescan);
    std::ofstream(root / "2026/12/14/rollout.jsonl") << "x\n";
    const auto told = take(*watch);
    EXPECT_FALSE(told.rescan);
    EXPECT_EQ(told.files, std::set<fs::path>{root / "2026/12/14/rollout.jsonl"});

    // A folder moved away is no longer reported under its old name.
    fs::rename(root / "2026", folder / "elsewhere");
    // This take clears whatever the move itself reported, so only the later write is judged.
    take(*watch);
    std::ofstream(folder / "elsewhere/12/14/rollout.jsonl", std::ios::app) << "x\n";
    const auto afterMove = take(*watch);
    EXPECT_FALSE(afterMove.rescan);
    EXPECT_TRUE(afterMove.files.empty());
}

TEST(InotifyFolderTreeWatcherTest, AnOverflowAsksForAListing)
{
    TemporaryFolder folder;
    const auto root = folder / "projects";
    fs::create_directories(root);
    InotifyFolderTreeWatcher watcher;
    const auto watch = watcher.watch(root, 5);
    ASSERT_TRUE(watch);
    // Falls back to 16384 when the kernel's max_queued_events cannot be read. Creating one more
    // file than that fills the queue.
    int limit = 16384;
    std::ifstream("/proc/sys/fs/inotify/max_queued_events") >> limit;
    // Distinct names are never merged into one event.
    for (int index = 0; index <= limit; ++index) {
        std::ofstream(root / ("f" + std::to_string(index)));
    }
    // The overflow brings one rescan, and the next take is quiet again.
    EXPECT_TRUE(watch->take().rescan);
    EXPECT_FALSE(watch->take().rescan);
}

} // namespace
} // namespace brimlet
