/*
 * Drives a CodexUsageMonitor over a temporary sessions folder, using a fake clock and a manual
 * scheduler so that background first reads run only when a test calls runPending. The helper
 * functions build two kinds of line: token_usage_record lines keyed by response id, and event_msg
 * lines that carry a five-hour used percent. The fixture stamps each written file with the fake
 * clock's time, so the file counts as today's. The tests check that nothing is read before
 * loadToday, that each response counts once with its latest counts, that older limit readings
 * never win, and that totals restart at midnight.
 */
#include "core/usage/CodexUsageMonitor.h"

#include "core/usage/UsageTimestamp.h"
#include "platform/usage/PosixTranscriptFiles.h"
#include "support/ManualScheduler.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>

namespace brimlet {
namespace {

using namespace std::chrono_literals;

// The parse result is dereferenced unchecked, so every text passed in must be a timestamp the
// parser accepts.
Date at(const char *text)
{
    return *parseUsageTimestamp(text);
}

// Converts a date to seconds since the epoch as a double, the form setModificationTime takes.
double unixSeconds(Date date)
{
    return std::chrono::duration<double>(date.time_since_epoch()).count();
}

// The default timestamp falls on the fake clock's day, so records made without one count toward
// today.
std::string record(const std::string &response, std::int64_t input, std::int64_t output,
    const std::string &timestamp = "2026-12-14T11:00:00.000Z")
{
    return R"({"timestamp": ")" + timestamp
        + R"(", "type": "token_usage_record", "payload": {"response_id": ")" + response
        + R"(", "usage": {"input_tokens": )" + std::to_string(input) + R"(, "output_tokens": )"
        + std::to_string(output) + "}}}\n";
}

std::string limits(double fiveHourPercent, const std::string &timestamp)
{
    return R"({"timestamp": ")" + timestamp
        + R"(", "type": "event_msg", "payload": {"type": "token_count", )"
        + R"("rate_limits": {"primary": {"used_percent": )" + std::to_string(fiveHourPercent)
        + "}}}}\n";
}

class CodexUsageMonitorTest : public ::testing::Test
{
protected:
    CodexUsageMonitorTest()
    {
        clock.setNow(at("2026-12-14T15:00:00Z"));
        makeMonitor();
    }

    void makeMonitor()
    {
        // Rebuilding the monitor also replaces the connection, so changes keeps counting, but only
        // for the new monitor. AfterMidnightPublishesTheNewDayAlone calls this after moving the
        // clock, so its monitor is built at the new time.
        monitor = std::make_unique<CodexUsageMonitor>(
            folder / "sessions", transcriptFiles, clock, scheduler, DayCalendar());
        connection = monitor->onChange.connect([this] { ++changes; });
    }
    // Transcripts are stamped with the fake clock's time, as if written just now.
    std::filesystem::path write(const std::string &relative, const std::string &contents)
    {
        const auto path = folder.write("sessions/" + relative, contents);
        TemporaryFolder::setModificationTime(path, unixSeconds(clock.now()));
        return path;
    }
    void append(const std::string &relative, const std::string &contents)
    {
        const auto path = folder / ("sessions/" + relative);
        std::ofstream(path, std::ios::app) << contents;
        TemporaryFolder::setModificationTime(path, unixSeconds(clock.now()));
    }
    // loadToday queues the first read, and runPending carries it out before the loaded state is
    // asserted.
    void load()
    {
        monitor->refresh();
        monitor->loadToday();
        scheduler.runPending();
        ASSERT_TRUE(monitor->isLoaded());
    }

    TemporaryFolder folder;
    FakeClock clock;
    ManualScheduler scheduler{clock};
    PosixTranscriptFiles transcriptFiles;
    std::unique_ptr<CodexUsageMonitor> monitor;
    Connection connection;
    int changes = 0;
};

TEST_F(CodexUsageMonitorTest, LoadsTheCapturedRollout)
{
    std::ifstream fixture(BRIMLET_TEST_FIXTURES "/codex-cli/rollout-usage-lines.jsonl");
    const std::string rollout(
        (std::istreambuf_iterator<char>(fixture)), std::istreambuf_iterator<char>());
    write("2026/12/14/rollout-2026-12-14T14-58-01a2.jsonl", rollout);
    // Not today's: modified yesterday, never read.
    TemporaryFolder::setModificationTime(
        write("2026/12/13/rollout-old.jsonl", record("old", 999, 999)), 1'797'120'000);

    monitor->refresh();
    EXPECT_EQ(changes, 0); // nothing before the first read
    load();
    // The first read publishes exactly one change.
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(monitor->today(), (ClaudeTokenTotals{200, 60, 0, 40}));
    ASSERT_TRUE(monitor->limits() && monitor->context());
    EXPECT_FALSE(monitor->limits()->fiveHour || monitor->limits()->week);
    EXPECT_EQ(monitor->context()->window, 258400);
    EXPECT_EQ(monitor->context()->receivedAt, at("2026-12-14T14:58:48.844Z"));
}

TEST_F(CodexUsageMonitorTest, RefreshDoesNothingBeforeTheFirstReadEvenAcrossMidnight)
{
    write("s.jsonl", record("r", 1, 1));
    monitor->refresh();
    // One second past midnight: even a day change does not make refresh queue a read before
    // loadToday.
    clock.setNow(at("2026-12-15T00:00:01Z"));
    monitor->refresh();
    EXPECT_EQ(scheduler.pendingCount(), 0u);
    EXPECT_EQ(monitor->today(), ClaudeTokenTotals::zero());
    EXPECT_FALSE(monitor->limits());
}

TEST_F(CodexUsageMonitorTest, OlderReadingsNeverMoveTheFiguresBack)
{
    write("a.jsonl", limits(40, "2026-12-14T14:00:00Z"));
    load();
    EXPECT_DOUBLE_EQ(monitor->limits()->fiveHour->percent, 40);

    write("b.jsonl", limits(10, "2026-12-14T13:00:00Z")); // an older session read later
    monitor->refresh();
    scheduler.runPending();
    // The reading that was read later but is older leaves 40 in place.
    EXPECT_DOUBLE_EQ(monitor->limits()->fiveHour->percent, 40);

    append("a.jsonl", limits(41, "2026-12-14T14:00:00Z")); // same moment: the later line wins
    monitor->refresh();
    // A line appended to an already-read file is taken during refresh itself, with no runPending.
    EXPECT_DOUBLE_EQ(monitor->limits()->fiveHour->percent, 41);
}

TEST_F(CodexUsageMonitorTest, CountsEachResponseOnceAcrossFilesReadsAndReplacements)
{
    const auto path = write("a.jsonl", record("r1", 10, 5) + record("r2", 1, 1));
    write("b.jsonl", record("r1", 10, 5)); // the same record in another file
    load();
    // r1 counts once although it is in both files: input is 10 + 1 and output is 5 + 1.
    EXPECT_EQ(monitor->today(), (ClaudeTokenTotals{11, 6, 0, 0}));

    write("c.jsonl", record("r3", 100, 100));
    monitor->refresh();
    monitor->refresh(); // still reading: skipped
    // A new file's first read goes to the scheduler, and the second refresh while it is pending
    // adds no second task.
    EXPECT_EQ(scheduler.pendingCount(), 1u);
    scheduler.runPending();
    // 111 is the 11 from r1 and r2 plus the 100 from r3.
    EXPECT_EQ(monitor->today().input, 111);
    append("c.jsonl", record("r3", 120, 100)); // grown counts replace the earlier ones
    monitor->refresh();
    // r3 now counts 120 instead of 100: 11 + 120 = 131.
    EXPECT_EQ(monitor->today().input, 131);

    write("a.new", record("r1", 10, 5) + record("r2", 1, 1));
    std::filesystem::rename(folder / "sessions/a.new", path);
    monitor->refresh();
    // The file renamed over a.jsonl repeats r1 and r2, so the total stays 131.
    EXPECT_EQ(monitor->today().input, 131);
}

TEST_F(CodexUsageMonitorTest, AfterMidnightPublishesTheNewDayAlone)
{
    clock.setNow(at("2026-12-14T23:59:00Z"));
    makeMonitor();
    write("a.jsonl", record("r1", 10, 5, "2026-12-14T23:58:00Z"));
    load();
    EXPECT_EQ(monitor->today().input, 10);

    clock.setNow(at("2026-12-15T00:00:05Z"));
    monitor->refresh(); // no new lines at all
    // Midnight alone zeroes today's figures, before any line is read.
    EXPECT_EQ(monitor->today(), ClaudeTokenTotals::zero());
    append("a.jsonl",
        record("r0", 7, 7, "2026-12-14T23:59:30Z") + record("r2", 3, 3, "2026-12-15T00:00:03Z"));
    monitor->refresh();
    // r0 is stamped on the previous day, so only r2's 3 and 3 count.
    EXPECT_EQ(monitor->today(), (ClaudeTokenTotals{3, 3, 0, 0}));
}

TEST_F(CodexUsageMonitorTest, StaleAfterFifteenMinutes)
{
    // 900 seconds is exactly fifteen minutes and is not yet stale; one second more is.
    EXPECT_FALSE(monitor->isStale(clock.now() - 900s));
    EXPECT_TRUE(monitor->isStale(clock.now() - 901s));
}

} // namespace
} // namespace brimlet
