/*
 * Tests ClaudeUsageMonitor against a temporary folder on the real file system. A fake clock and a
 * manual scheduler make background reads run only when the test calls runPending. The fixture
 * builds a monitor over a statusline folder of snapshots and a projects folder of transcripts,
 * stamps modification times relative to the fake clock, and counts onChange notifications. Cases
 * cover choosing the context and limits snapshots, deleting old snapshots of ended sessions, and
 * the first background read versus later tailing on refresh. Others cover replaced and shortened
 * files, midnight rollover and staleness.
 */
#include "core/usage/ClaudeUsageMonitor.h"

#include "core/usage/UsageTimestamp.h"
#include "platform/PosixFileSystem.h"
#include "platform/usage/PosixTranscriptFiles.h"
#include "support/ManualScheduler.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>

namespace brimlet {
namespace {

using namespace std::chrono_literals;

// Dereferences without checking, so callers pass only timestamps that parse.
Date at(const char *text)
{
    return *parseUsageTimestamp(text);
}

double unixSeconds(Date date)
{
    // Fractional seconds since the epoch, the form setModificationTime takes.
    return std::chrono::duration<double>(date.time_since_epoch()).count();
}

// The uuid is derived from the message id, so distinct ids give distinct lines. Repeating an id
// produces the same message again.
std::string assistantLine(const std::string &id, std::int64_t input, std::int64_t output,
    const std::string &timestamp = "2026-12-14T11:00:00.000Z")
{
    std::ostringstream line;
    line
        << R"({"parentUuid":"p","message":{"id":")" << id
        << R"(","role":"assistant","content":[{"type":"text","text":"hi"}],"usage":{"input_tokens":)"
        << input << R"(,"output_tokens":)" << output
        << R"(}},"requestId":"req","type":"assistant","uuid":"u-)" << id << R"(","timestamp":")"
        << timestamp << "\"}\n";
    return line.str();
}

class ClaudeUsageMonitorTest : public ::testing::Test
{
protected:
    ClaudeUsageMonitorTest()
    {
        // The clock is set before the monitor is built, so its first day is the 14th.
        clock.setNow(at("2026-12-14T12:00:00Z"));
        makeMonitor();
    }

    void makeMonitor()
    {
        // The live-ids callback reads liveIds on each call, so a test can change or clear it after
        // construction. Calling makeMonitor again also replaces the onChange connection.
        monitor = std::make_unique<ClaudeUsageMonitor>(folder / "statusline", folder / "projects",
            fileSystem, transcriptFiles, clock, scheduler, DayCalendar(),
            [this] { return liveIds; });
        connection = monitor->onChange.connect([this] { ++changes; });
    }

    std::filesystem::path writeSnapshot(
        const std::string &name, const std::string &json, Seconds age)
    {
        const auto path = folder.write("statusline/" + name, json);
        // Backdates the file by age relative to the fake clock; the monitor's ordering and
        // deletion rules go by this time.
        TemporaryFolder::setModificationTime(path, unixSeconds(clock.now()) - age.count());
        return path;
    }
    // Transcripts are stamped with the fake clock's time, as if written just now.
    std::filesystem::path writeTranscript(const std::string &relative, const std::string &contents)
    {
        const auto path = folder.write("projects/" + relative, contents);
        TemporaryFolder::setModificationTime(path, unixSeconds(clock.now()));
        return path;
    }
    void append(const std::string &relative, const std::string &contents)
    {
        const auto path = folder / ("projects/" + relative);
        std::ofstream(path, std::ios::app) << contents;
        TemporaryFolder::setModificationTime(path, unixSeconds(clock.now()));
    }
    void load()
    {
        // Refreshes, asks for today's load, then runs the scheduled read, so the monitor is loaded
        // with its first read applied.
        monitor->refresh();
        monitor->loadToday();
        scheduler.runPending();
        ASSERT_TRUE(monitor->isLoaded());
    }

    TemporaryFolder folder;
    FakeClock clock;
    ManualScheduler scheduler{clock};
    PosixFileSystem fileSystem;
    PosixTranscriptFiles transcriptFiles;
    std::optional<std::set<std::string>> liveIds;
    std::unique_ptr<ClaudeUsageMonitor> monitor;
    Connection connection;
    int changes = 0;
};

TEST_F(ClaudeUsageMonitorTest, CountsNoTokensUntilTheFirstReadHasBeenApplied)
{
    writeSnapshot("s1.json", R"({"session_id": "s1", "model": {"display_name": "Opus"}})", 5s);
    writeTranscript(
        "-home-ann-proj/s1.jsonl", assistantLine("m1", 10, 5) + assistantLine("m1", 10, 5));
    // refresh reads the snapshot at once but schedules no transcript read; only loadToday starts
    // one. Today therefore stays zero although the transcript exists.
    monitor->refresh();
    ASSERT_TRUE(monitor->context());
    EXPECT_EQ(monitor->context()->model, "Opus");
    EXPECT_EQ(monitor->today(), ClaudeTokenTotals::zero());
    EXPECT_EQ(scheduler.pendingCount(), 0u); // no transcript read yet
    EXPECT_EQ(changes, 1);

    bool done = false;
    // The callback runs only once the scheduled read is applied. The repeated m1 line counts once,
    // giving 10 input and 5 output.
    monitor->loadToday([&] { done = true; });
    EXPECT_FALSE(done);
    scheduler.runPending();
    EXPECT_TRUE(done);
    EXPECT_EQ(monitor->today(), (ClaudeTokenTotals{10, 5, 0, 0}));
    EXPECT_EQ(changes, 2);

    // Asking again after the load still answers, and later.
    bool again = false;
    // Even after loading, the callback is not called synchronously; it waits for the scheduler.
    monitor->loadToday([&] { again = true; });
    EXPECT_FALSE(again);
    scheduler.runPending();
    EXPECT_TRUE(again);
}

TEST_F(ClaudeUsageMonitorTest, ContextIsTheNewestSnapshotAndLimitsTheNewestThatSpeaksOfThem)
{
    const std::string withLimits =
        R"({"session_id": "old", "rate_limits": {"five_hour": {"utilization": 42}}})";
    // Context always comes from the newest snapshot. Limits come from the newest snapshot that
    // speaks of them, and rate_limits_available false counts as speaking.
    const struct {
        const char *name;
        std::string newer;
        const char *limitsFrom;
    } rows[] = {
        {"newer says no limits apply", R"({"session_id": "new", "rate_limits_available": false})",
            "new"},
        {"newer is silent on limits",
            R"({"session_id": "new", "context_window": {"used_percentage": 3}})", "old"},
        {"newer has a weekly limit",
            R"({"session_id": "new", "rate_limits": {"seven_day": {"percent": 1}}})", "new"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // Both files are rewritten with fresh ages in every row, so rows do not depend on each
        // other.
        writeSnapshot("old.json", withLimits, 60s);
        writeSnapshot("new.json", row.newer, 10s);
        monitor->refresh();
        ASSERT_TRUE(monitor->context() && monitor->limits());
        EXPECT_EQ(monitor->context()->sessionId, "new");
        EXPECT_EQ(monitor->limits()->sessionId, row.limitsFrom);
    }
}

TEST_F(ClaudeUsageMonitorTest, DeletesASnapshotOnlyWhenItsSessionEndedAndItIsOld)
{
    liveIds = std::set<std::string>{"live"};
    // Its session is not live, but at 299 seconds it is still kept; deletion waits until it is
    // past 300.
    const auto ended = writeSnapshot("ended.json", R"({"session_id": "ended"})", 299s);
    const auto live = writeSnapshot("live.json", R"({"session_id": "live"})", 3600s);
    // Cannot be parsed, so it is neither chosen nor deleted.
    const auto broken = writeSnapshot("broken.json", "{\"session_id\": ", 3600s);
    // The newest file, yet it is not chosen as context, since only .json names are read as
    // snapshots.
    writeSnapshot("tmp.Ab12Cd", R"({"session_id": "tmp"})", 0s);
    monitor->refresh();
    EXPECT_EQ(monitor->context()->sessionId, "ended");
    EXPECT_TRUE(std::filesystem::exists(ended));

    // Past 300 seconds the ended snapshot is deleted. The older live one then becomes the context.
    clock.advance(2s); // 301 s old now
    monitor->refresh();
    EXPECT_FALSE(std::filesystem::exists(ended));
    EXPECT_EQ(monitor->context()->sessionId, "live");
    EXPECT_TRUE(std::filesystem::exists(live));
    EXPECT_TRUE(std::filesystem::exists(broken)); // not ours to judge

    // While the live sessions cannot be told, nothing is deleted however old.
    liveIds.reset();
    const auto old = writeSnapshot("old.json", R"({"session_id": "gone"})", 86400s);
    monitor->refresh();
    EXPECT_TRUE(std::filesystem::exists(old));
}

TEST_F(ClaudeUsageMonitorTest, TailsKnownTranscriptsAndReadsNewOnesOnceInTheBackground)
{
    writeTranscript("a/s1.jsonl", assistantLine("m1", 10, 5));
    // The first read of s1 runs in the background through load.
    load();
    EXPECT_EQ(monitor->today().input, 10);

    append("a/s1.jsonl",
        assistantLine("m2", 1, 1)
            + R"({"type":"user","message":{"content":"{\"usage\":1}"}})"
              "\n");
    monitor->refresh();
    EXPECT_EQ(monitor->today().input, 11); // on the main thread, at once

    // A transcript not seen before, here in a nested folder, is read in the background instead of
    // on refresh.
    writeTranscript("b/nested/s2.jsonl", assistantLine("m3", 100, 1));
    monitor->refresh();
    monitor->refresh(); // the first read is still under way: not started twice
    EXPECT_EQ(scheduler.pendingCount(), 1u);
    EXPECT_EQ(monitor->today().input, 11);
    scheduler.runPending();
    EXPECT_EQ(monitor->today().input, 111);

    // Message m3 grew: its counts replace the old ones, so output is 5 + 1 + 9 = 15 and input 10 +
    // 1 + 100 = 111.
    append("b/nested/s2.jsonl", assistantLine("m3", 100, 9)); // same message, grown
    monitor->refresh();
    EXPECT_EQ(monitor->today(), (ClaudeTokenTotals{111, 15, 0, 0}));
}

TEST_F(ClaudeUsageMonitorTest, AReplacedOrShortenedTranscriptIsReadAgainWithoutCountingTwice)
{
    const auto path =
        writeTranscript("a/s1.jsonl", assistantLine("m1", 10, 5) + assistantLine("m2", 1, 1));
    load();
    writeTranscript("a/new.tmp",
        assistantLine("m1", 10, 5) + assistantLine("m2", 1, 1) + assistantLine("m3", 7, 7));
    // Renaming a new file over the known path makes the monitor read the whole file again.
    // Messages already counted keep their keys, so totals are 10 + 1 + 7 = 18 input and 5 + 1 + 7
    // = 13 output.
    std::filesystem::rename(folder / "projects/a/new.tmp", path);
    monitor->refresh();
    EXPECT_EQ(monitor->today(), (ClaudeTokenTotals{18, 13, 0, 0}));

    writeTranscript("a/s1.jsonl", assistantLine("m4", 2, 2)); // rewritten in place, shorter
    monitor->refresh();
    // The shorter file is read again from the start. m4 adds 2 and 2, and the messages counted
    // earlier stay: 20 and 15.
    EXPECT_EQ(monitor->today(), (ClaudeTokenTotals{20, 15, 0, 0}));
}

TEST_F(ClaudeUsageMonitorTest, TotalsStartOverAtMidnight)
{
    clock.setNow(at("2026-12-14T23:59:00Z"));
    // The monitor is rebuilt so its day begins on the 14th at the new clock time.
    makeMonitor();
    writeTranscript("a/s1.jsonl", assistantLine("m1", 10, 5, "2026-12-14T23:58:00Z"));
    load();
    EXPECT_EQ(monitor->today().input, 10);

    clock.setNow(at("2026-12-15T00:00:30Z"));
    append("a/s1.jsonl", assistantLine("m2", 3, 3, "2026-12-15T00:00:10Z"));
    monitor->refresh();
    // The refresh after midnight drops the 14th's totals and counts only m2.
    EXPECT_EQ(monitor->today(), (ClaudeTokenTotals{3, 3, 0, 0}));
}

TEST_F(ClaudeUsageMonitorTest, AFirstReadThatEndsAfterMidnightCountsTheNewDay)
{
    clock.setNow(at("2026-12-14T23:59:59Z"));
    makeMonitor();
    writeTranscript("a/s1.jsonl",
        assistantLine("m1", 10, 5, "2026-12-14T23:59:00Z")
            + assistantLine("m2", 3, 3, "2026-12-15T00:00:01Z"));
    // The read is requested but not run, so the clock can cross midnight before it is applied.
    monitor->loadToday();
    clock.setNow(at("2026-12-15T00:00:02Z")); // the read is applied after midnight
    scheduler.runPending();
    // Only the line dated the 15th counts, because the day is judged when the read is applied.
    EXPECT_EQ(monitor->today(), (ClaudeTokenTotals{3, 3, 0, 0}));
}

TEST_F(ClaudeUsageMonitorTest, ReadsFinishingAfterTheMonitorIsGoneAreDropped)
{
    writeTranscript("a/s1.jsonl", assistantLine("m1", 10, 5));
    monitor->loadToday();
    // The monitor is destroyed while its read is pending. Running the read afterwards must leave
    // nothing further scheduled.
    monitor.reset();
    scheduler.runPending();
    EXPECT_EQ(scheduler.pendingCount(), 0u);
}

TEST_F(ClaudeUsageMonitorTest, StaleAfterFifteenMinutes)
{
    // A snapshot exactly 900 seconds old is not stale; one more second makes it stale.
    auto snapshot = ClaudeStatusSnapshot::parse(R"({"session_id": "s"})", clock.now() - 900s);
    EXPECT_FALSE(monitor->isStale(*snapshot));
    clock.advance(1s);
    EXPECT_TRUE(monitor->isStale(*snapshot));
}

} // namespace
} // namespace brimlet
