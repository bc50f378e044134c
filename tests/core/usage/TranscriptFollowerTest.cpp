/*
 * Compares two ClaudeUsageMonitors: one told of changes by a fake folder-tree watcher, and one
 * that lists the whole projects folder on every refresh. The tests check that both reach the same
 * totals after each kind of change, and that the watched one opens no file when nothing was
 * reported. CountingTranscriptFiles wraps the real file access and counts every list, details and
 * open call. A final test drives TranscriptFollower directly with a Lines batch type. It shows
 * which lines refresh returns at once, which arrive through the apply callback after a background
 * first read, and when load's waiters run.
 */
#include "core/usage/TranscriptFollower.h"
#include "core/usage/ClaudeUsageMonitor.h"

#include "core/usage/UsageTimestamp.h"
#include "platform/PosixFileSystem.h"
#include "platform/usage/PosixTranscriptFiles.h"
#include "support/FakeFolderTreeWatcher.h"
#include "support/ManualScheduler.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <sstream>

namespace brimlet {
namespace {

// The parse result is dereferenced unchecked, so the text must parse.
Date at(const char *text)
{
    return *parseUsageTimestamp(text);
}

// Builds an assistant line with the given input and output tokens. Its message id is what repeated
// counts are matched by, as the replacement case shows.
std::string usageLine(const std::string &id, std::int64_t input, std::int64_t output)
{
    std::ostringstream line;
    line << R"({"message":{"id":")" << id
         << R"(","role":"assistant","content":[],"usage":{"input_tokens":)" << input
         << R"(,"output_tokens":)" << output
         << R"(}},"requestId":"req","type":"assistant","uuid":"u-)" << id
         << R"(","timestamp":"2026-12-14T11:00:00.000Z"})"
         << "\n";
    return line.str();
}

/// The real files, with every look at them counted.
class CountingTranscriptFiles final : public TranscriptFiles
{
public:
    std::vector<FolderEntry> list(const Path &folder) const override
    {
        // The look is counted before forwarding, so calls that find nothing still count.
        ++looks;
        return m_files.list(folder);
    }
    std::optional<FolderEntry> details(const Path &path) const override
    {
        ++looks;
        return m_files.details(path);
    }
    std::unique_ptr<OpenedFile> open(const Path &file) const override
    {
        ++looks;
        return m_files.open(file);
    }

    // Mutable because every overridden call is const; tests reset it to zero just before the
    // refresh they measure.
    mutable int looks = 0;

private:
    PosixTranscriptFiles m_files;
};

/// Two monitors over the same folder: one told what changed, one listing everything each time.
struct WatchedAndScanned {
    // Both monitors load the same two transcripts, for totals of 10 + 20 input and 5 + 7 output.
    // The trailing refresh follows the first reads, as the loop below also does after each event.
    WatchedAndScanned()
    {
        clock.setNow(at("2026-12-14T12:00:00Z"));
        write("a/s1.jsonl", usageLine("m1", 10, 5));
        write("b/c/s2.jsonl", usageLine("m2", 20, 7));
        watched = make(&watcher, countedFiles);
        // A null watcher leaves this monitor listing the folder on each refresh, and it reads
        // through the uncounted files.
        scanned = make(nullptr, files);
        for (auto *monitor : {watched.get(), scanned.get()}) {
            monitor->refresh();
            monitor->loadToday();
        }
        scheduler.runPending();
        refresh();
    }
    std::unique_ptr<ClaudeUsageMonitor> make(FolderTreeWatcher *treeWatcher, TranscriptFiles &with)
    {
        // Status snapshots are kept under status and transcripts under projects, both inside the
        // temporary folder.
        return std::make_unique<ClaudeUsageMonitor>(
            folder / "status", folder / "projects", fileSystem, with, clock, scheduler,
            DayCalendar(), [] { return std::nullopt; }, treeWatcher);
    }
    std::filesystem::path path(const std::string &relative) const
    {
        return folder / ("projects/" + relative);
    }
    // Stamping with the fake clock keeps written files inside today's listing.
    void stamp(const std::filesystem::path &file)
    {
        TemporaryFolder::setModificationTime(
            file, std::chrono::duration<double>(clock.now().time_since_epoch()).count());
    }
    void write(const std::string &relative, const std::string &text)
    {
        stamp(folder.write("projects/" + relative, text));
    }
    void append(const std::string &relative, const std::string &text)
    {
        std::ofstream(path(relative), std::ios::app) << text;
        stamp(path(relative));
    }
    void refresh()
    {
        watched->refresh();
        scanned->refresh();
        scheduler.runPending(); // first reads of new files
    }

    TemporaryFolder folder;
    FakeClock clock;
    ManualScheduler scheduler{clock};
    PosixFileSystem fileSystem;
    PosixTranscriptFiles files;
    CountingTranscriptFiles countedFiles;
    FakeFolderTreeWatcher watcher;
    std::unique_ptr<ClaudeUsageMonitor> watched;
    std::unique_ptr<ClaudeUsageMonitor> scanned;
};

TEST(TranscriptFollowerTest, WhatTheWatcherTellsGivesTheTotalsOfAFullListing)
{
    struct Case {
        const char *name;
        std::function<void(WatchedAndScanned &)> event;
        ClaudeTokenTotals expected;
    };
    const std::vector<Case> cases = {
        {"file grown",
            [](auto &home) {
                home.append("a/s1.jsonl", usageLine("m3", 1, 1));
                // m3 adds 1 and 1 to the starting 30 and 12.
                home.watcher.changed(home.path("a/s1.jsonl"));
            },
            {31, 13, 0, 0}},
        {"new file",
            [](auto &home) {
                home.write("a/s3.jsonl", usageLine("m3", 1, 1));
                home.watcher.changed(home.path("a/s3.jsonl"));
            },
            {31, 13, 0, 0}},
        {"new nested folder",
            [](auto &home) {
                // A folder appearing asks for a listing: what landed in it before its watch was
                // set up was told to nobody.
                home.write("d/e/f/s3.jsonl", usageLine("m3", 1, 1));
                home.watcher.lost();
            },
            {31, 13, 0, 0}},
        {"file replaced",
            [](auto &home) {
                // Renamed over the old name: a new file, read from its start.
                home.write("a/s1.jsonl.new", usageLine("m1", 11, 6) + usageLine("m3", 1, 1));
                // m1's new 11 and 6 replace its old 10 and 5, and m3 adds 1 and 1: input is 11 +
                // 20 + 1 and output is 6 + 7 + 1.
                std::filesystem::rename(home.path("a/s1.jsonl.new"), home.path("a/s1.jsonl"));
                home.watcher.changed(home.path("a/s1.jsonl.new"));
                // Both names are reported, the temporary one already gone.
                home.watcher.changed(home.path("a/s1.jsonl"));
            },
            {32, 14, 0, 0}},
        {"file shortened",
            [](auto &home) {
                // Rewritten shorter, the file holds only m3, yet m2's 20 and 7 still count: 10 +
                // 20 + 1 = 31.
                home.write("b/c/s2.jsonl", usageLine("m3", 1, 1));
                home.watcher.changed(home.path("b/c/s2.jsonl"));
            },
            {31, 13, 0, 0}},
        {"watch overflow",
            [](auto &home) {
                home.append("a/s1.jsonl", usageLine("m3", 1, 1));
                home.write("g/s4.jsonl", usageLine("m4", 2, 2));
                // Both changes go unreported, so they must come from a listing: 30 + 1 + 2 = 33
                // and 12 + 1 + 2 = 15.
                home.watcher.lost();
            },
            {33, 15, 0, 0}},
        {"folder removed",
            [](auto &home) {
                // Counts already taken from the removed file stay in the totals.
                std::filesystem::remove_all(home.path("b"));
                home.watcher.changed(home.path("b/c/s2.jsonl"));
            },
            {30, 12, 0, 0}},
        {"not a transcript",
            [](auto &home) {
                home.write("a/notes.txt", usageLine("m3", 1, 1));
                home.write("a/.hidden.jsonl", usageLine("m4", 1, 1));
                // Neither the .txt file nor the hidden .jsonl is taken as a transcript, so the
                // totals stay at 30 and 12.
                home.watcher.changed(home.path("a/notes.txt"));
                home.watcher.changed(home.path("a/.hidden.jsonl"));
            },
            {30, 12, 0, 0}},
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(test.name);
        WatchedAndScanned home;
        // Both starting files are counted before the event.
        ASSERT_EQ(home.watched->today(), (ClaudeTokenTotals{30, 12, 0, 0}));
        home.countedFiles.looks = 0;
        home.refresh();
        EXPECT_EQ(home.countedFiles.looks, 0) << "a refresh with nothing new looks at no file";

        test.event(home);
        home.refresh();
        EXPECT_EQ(home.scanned->today(), test.expected);
        // Whatever the event, the watched monitor must match the full listing.
        EXPECT_EQ(home.watched->today(), home.scanned->today());

        // Nothing told afterwards: once a new file's first read is checked for what was
        // written during it, a refresh finds nothing more and looks at nothing.
        home.refresh();
        home.countedFiles.looks = 0;
        home.refresh();
        EXPECT_EQ(home.countedFiles.looks, 0);
        EXPECT_EQ(home.watched->today(), test.expected);
    }
}

TEST(TranscriptFollowerTest, WithoutAWatchEveryRefreshListsAgain)
{
    WatchedAndScanned home;
    // With watches refused, the watcher cannot report this monitor's changes. The monitor must
    // therefore list on each refresh to find the untold append.
    home.watcher.refuseWatches();
    auto monitor = home.make(&home.watcher, home.countedFiles);
    monitor->loadToday();
    home.scheduler.runPending();
    monitor->refresh();
    home.append("a/s1.jsonl", usageLine("m3", 1, 1)); // told to nobody
    home.countedFiles.looks = 0;
    monitor->refresh();
    EXPECT_GT(home.countedFiles.looks, 0);
    // The untold append is still found: 30 + 1 and 12 + 1.
    EXPECT_EQ(monitor->today(), (ClaudeTokenTotals{31, 13, 0, 0}));
}

TEST(TranscriptFollowerTest, StatusSnapshotsAreReadAgainOnlyWhenTold)
{
    WatchedAndScanned home;
    // Rewrites session s1's status snapshot with the given model name and stamps it with the fake
    // clock.
    const auto snapshot = [&](const char *model) {
        const auto path = home.folder.write("status/s1.json",
            std::string(R"({"session_id": "s1", "model": {"display_name": ")") + model + "\"}}");
        home.stamp(path);
        return path;
    };
    const auto path = snapshot("Opus");
    // Even the first snapshot is read by the watched monitor only once it is reported.
    home.watcher.changed(path);
    home.refresh();
    ASSERT_TRUE(home.watched->context());
    EXPECT_EQ(home.watched->context()->model, "Opus");

    home.countedFiles.looks = 0;
    snapshot("Sonnet");
    home.refresh();
    EXPECT_EQ(home.watched->context()->model, "Opus") << "not told, not read";
    EXPECT_EQ(home.scanned->context()->model, "Sonnet");
    home.watcher.changed(path);
    home.refresh();
    EXPECT_EQ(home.watched->context()->model, "Sonnet");

    std::filesystem::remove(path);
    home.watcher.changed(path);
    home.refresh();
    // A removed snapshot clears the context for both monitors.
    EXPECT_FALSE(home.watched->context());
    EXPECT_FALSE(home.scanned->context());
}

/// Lines gathered as the follower hands them over.
struct Lines {
    explicit Lines(DayCalendar) {}
    // Lines are appended with no separator, so the expected strings below are the lines run
    // together.
    void add(std::string_view line) { text += line; }
    std::string text;
};

TEST(TranscriptFollowerTest, FollowsPositionsFirstReadsAndWaiters)
{
    TemporaryFolder folder;
    FakeClock clock;
    clock.setNow(at("2026-12-14T12:00:00Z"));
    ManualScheduler scheduler{clock};
    PosixTranscriptFiles files;
    FakeFolderTreeWatcher watcher;
    std::string applied;
    // Only lines containing the "k" marker reach a batch. The callback collects what background
    // first reads apply.
    TranscriptFollower<Lines> follower(folder.path(), {"\"k\""}, files, &watcher, clock, scheduler,
        DayCalendar(), [&](Lines &lines) { applied += lines.text; });
    const auto stamp = [&](const std::filesystem::path &file) {
        TemporaryFolder::setModificationTime(
            file, std::chrono::duration<double>(clock.now().time_since_epoch()).count());
        return file;
    };
    // Of the three lines, the second lacks the marker and the third has no newline yet.
    const auto one = stamp(folder.write("p/one.jsonl", "{\"k\":1}\n{\"x\":0}\n{\"k\":2"));

    // Nothing before the first read; waiters run once it is applied, and later ones later.
    EXPECT_EQ(follower.refresh().text, "");
    int waited = 0;
    // The waiter is held until runPending applies the queued first read.
    follower.load([&] { ++waited; });
    EXPECT_EQ(waited, 0);
    scheduler.runPending();
    EXPECT_TRUE(follower.isLoaded());
    EXPECT_EQ(waited, 1);
    // {"x":0} has no marker and {"k":2 no newline, so only the first line is applied.
    EXPECT_EQ(applied, "{\"k\":1}");
    // Even once loaded, a new waiter runs only on the next runPending, not inside load.
    follower.load([&] { ++waited; });
    EXPECT_EQ(waited, 1);
    scheduler.runPending();
    EXPECT_EQ(waited, 2);

    struct Step {
        const char *name;
        std::function<void()> change;
        const char *refreshed;
        const char *applied;
    };
    // Lines appended to a known file come back from refresh itself, while a new file's lines come
    // through the callback after runPending.
    const std::vector<Step> steps = {
        {"the first refresh lists once", [] {}, "", ""},
        {"an unfinished line waits for its end",
            [&] {
                // Only the closing brace and newline are added; they finish {"k":2}, which refresh
                // then returns.
                std::ofstream(one, std::ios::app) << "}\n";
                stamp(one);
                watcher.changed(one);
            },
            "{\"k\":2}", ""},
        {"a new file is read whole in the background",
            [&] { watcher.changed(stamp(folder.write("p/two.jsonl", "{\"k\":3}\n{\"k\":4}\n"))); },
            "", "{\"k\":3}{\"k\":4}"},
        {"several changes come in one batch",
            [&] {
                std::ofstream(one, std::ios::app) << "{\"k\":5}\n";
                std::ofstream(folder / "p/two.jsonl", std::ios::app) << "{\"k\":6}\n";
                // Both files change before one refresh, so their lines arrive in that one returned
                // batch.
                watcher.changed(stamp(one));
                watcher.changed(stamp(folder / "p/two.jsonl"));
            },
            "{\"k\":5}{\"k\":6}", ""},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.name);
        applied.clear();
        step.change();
        // refresh returns the lines it reads at once; runPending then applies any background first
        // read.
        EXPECT_EQ(follower.refresh().text, step.refreshed);
        scheduler.runPending();
        EXPECT_EQ(applied, step.applied);
    }
}

} // namespace
} // namespace brimlet
