/*
 * Drives ClaudeMonitor against a temporary home folder and a support folder, using the harness's
 * fake clock, wall clock, scheduler, process table, window list, folder watcher and settings. The
 * monitor reads live session files under .claude/sessions. It also reads a spool folder where hook
 * scripts drop permission requests (perm-<id>.json) and events (tmp.*.json). It keeps the requests
 * on a desk and writes each decision to answers/<id>. Tests call refresh() directly, or start()
 * the monitor and let scheduler or watcher events refresh it. changeCount counts onChange signals,
 * which shows whether a refresh changed what is shown.
 */
#include "core/agents/ClaudeMonitor.h"

#include "core/agents/ClaudePermissions.h"
#include "core/settings/SettingsKeys.h"
#include "support/AgentFixtures.h"
#include "support/AgentMonitorHarness.h"
#include "support/FakeFolderTreeWatcher.h"
#include "support/NestedJson.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <functional>

namespace brimlet {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;

constexpr const char *kSession = "bb7e1b8e-7c4b-4725-9cb4-8a643e853472";

class ClaudeMonitorTest : public ::testing::Test, protected AgentMonitorHarness
{
protected:
    // Each onChange bumps changeCount, so tests can tell a refresh that changed something from one
    // that stayed quiet.
    ClaudeMonitorTest()
    {
        changes = monitor.onChange.connect([this] { ++changeCount; });
    }

    std::filesystem::path spool() const { return support() / "claude-spool"; }
    std::filesystem::path sessions() const { return home() / ".claude" / "sessions"; }

    // The id in the file name becomes the request id and the name of its answer file. The file's
    // modification time becomes receivedAt. An empty payload means the real PermissionRequest
    // fixture.
    void spoolPermission(std::string_view id, Date time, std::string payload = {})
    {
        writeAt(spool() / ("perm-" + std::string(id) + ".json"),
            payload.empty() ? agentFixture("claude-code/PermissionRequest.json") : payload, time);
    }
    // The given time is the file's modification time, which the monitor uses to order spool files.
    void spoolEvent(std::string_view name, std::string_view fixture, Date time)
    {
        writeAt(
            spool() / name, agentFixture("claude-code/" + std::string(fixture) + ".json"), time);
    }
    /// A live Claude Code session file; the process is added to the fake table.
    void writeSession(std::string_view status, std::optional<Date> since, ProcessId pid = 4000,
        std::string_view id = kSession)
    {
        // statusUpdatedAt is written in milliseconds since the epoch, and only when a time is
        // given.
        json file = {{"pid", pid}, {"sessionId", id}, {"cwd", "/home/ann/proj"},
            {"startedAt", 1768467000000}, {"status", status}};
        if (since) {
            file["statusUpdatedAt"] =
                std::chrono::duration_cast<std::chrono::milliseconds>(since->time_since_epoch())
                    .count();
        }
        // The process is made alive as a child of process 1. Tests that need a terminal above it
        // re-parent it after this call.
        processes.addChild(pid, 1);
        writeAt(sessions() / (std::string(id) + ".json"), file.dump(), clock.now());
    }
    std::vector<std::string> pendingIds() const
    {
        std::vector<std::string> ids;
        for (const auto &request : monitor.desk().pendingRequests()) {
            ids.push_back(request.id);
        }
        return ids;
    }

    // Built with the standard locations under the fake home and support folders and the harness's
    // shared services.
    ClaudeMonitor monitor{ClaudeMonitor::Locations::standard(home(), support(), {}), services};
    Connection changes;
    int changeCount = 0;
};

// Construction only derives paths from the home folder. It creates nothing on disk, schedules
// nothing and watches nothing.
TEST_F(ClaudeMonitorTest, BuildingOnlyComputesPaths)
{
    EXPECT_TRUE(std::filesystem::is_empty(home()));
    const auto &locations = monitor.locations();
    EXPECT_EQ(locations.sessionsDirectory, home() / ".claude/sessions");
    EXPECT_EQ(locations.settingsFile, home() / ".claude/settings.json");
    EXPECT_EQ(locations.projectsDirectory, home() / ".claude/projects");
    EXPECT_TRUE(monitor.desk().summaries().empty());
    EXPECT_EQ(scheduler.pendingCount(), 0u);
    EXPECT_TRUE(watcher.watched().empty());
}

// Answering writes the decision followed by a digest of the exact payload bytes. It then removes
// the request from the desk, empties the spool and signals a second change.
TEST_F(ClaudeMonitorTest, HoldsARequestOfAKnownSessionAndPublishesIt)
{
    writeSession("waiting", clock.now() - 1s);
    spoolPermission("Ab3xZ9", clock.now() - 1s);
    monitor.refresh();
    ASSERT_EQ(pendingIds(), std::vector<std::string>{"Ab3xZ9"});
    const auto &request = monitor.desk().pendingRequests()[0];
    EXPECT_EQ(request.sessionId, kSession);
    EXPECT_EQ(request.tool, "Bash");
    EXPECT_EQ(request.receivedAt, clock.now() - 1s) << "the spool file's time";
    EXPECT_EQ(request.agent, AgentKind::Claude);
    EXPECT_EQ(changeCount, 1);
    EXPECT_TRUE(exists(spool() / "perm-Ab3xZ9.json")) << "kept while it waits";
    EXPECT_FALSE(answer("answers", "Ab3xZ9"));

    monitor.desk().answer("Ab3xZ9", ClaudeDecision::Allow);
    // Naming the bytes read and shown: the script takes no answer to any others.
    EXPECT_EQ(answerText("answers", "Ab3xZ9"),
        "allow " + digestOf(agentFixture("claude-code/PermissionRequest.json")));
    EXPECT_TRUE(monitor.desk().pendingRequests().empty());
    EXPECT_EQ(changeCount, 2);
    EXPECT_TRUE(std::filesystem::is_empty(spool()));
}

// A request is held only when both settings are on; otherwise it gets "pass" at once and the
// terminal asks. Each row uses a new id because the desk keeps requests from earlier rows.
TEST_F(ClaudeMonitorTest, HandsRequestsBackToTheTerminalUnlessBothSettingsAreOn)
{
    const struct {
        bool answerFromIsland;
        bool approvalAlerts;
        bool held;
    } rows[] = {
        {true, true, true}, {false, true, false}, {true, false, false}, {false, false, false}};
    int index = 0;
    for (const auto &row : rows) {
        SCOPED_TRACE(index);
        settings.set(SettingsKeys::claudeAnswerFromIsland, row.answerFromIsland);
        settings.set(SettingsKeys::claudeApprovalAlerts, row.approvalAlerts);
        const std::string id = "req00" + std::to_string(index++);
        spoolPermission(id, clock.now());
        monitor.refresh();
        EXPECT_EQ(
            answer("answers", id), row.held ? std::nullopt : std::optional<std::string>("pass"));
        const auto ids = pendingIds();
        EXPECT_EQ(std::find(ids.begin(), ids.end(), id) != ids.end(), row.held);
    }
}

// When the island cannot answer requests, the settings do not matter: the request is passed and
// never held.
TEST_F(ClaudeMonitorTest, PassesEverythingAtOnceWhileTheIslandCannotAnswer)
{
    AgentServices withoutIsland = services;
    withoutIsland.islandAnswersRequests = false;
    ClaudeMonitor passing(ClaudeMonitor::Locations::standard(home(), support(), {}), withoutIsland);
    settings.set(SettingsKeys::claudeAnswerFromIsland, true);
    settings.set(SettingsKeys::claudeApprovalAlerts, true);
    spoolPermission("nobody", clock.now());
    passing.refresh();
    EXPECT_EQ(answer("answers", "nobody"), "pass");
    EXPECT_TRUE(passing.desk().pendingRequests().empty());
}

// The tree runs 4000 → 300 → 200, and only 200 owns a window. When that terminal is the active
// process, the user can already see the prompt, so the request is passed. With another process in
// front, the request is held.
TEST_F(ClaudeMonitorTest, PassesWhenTheSessionsHostIsInFront)
{
    processes.addChild(200, 1); // the terminal, which owns a window
    processes.addChild(300, 200); // the shell
    windows.setWindow(200, 0x2000001);
    writeSession("busy", clock.now(), 4000);
    processes.addChild(4000, 300);

    windows.setActiveProcess(200);
    spoolPermission("front1", clock.now());
    monitor.refresh();
    EXPECT_EQ(answer("answers", "front1"), "pass");

    windows.setActiveProcess(999);
    spoolPermission("back01", clock.now());
    monitor.refresh();
    EXPECT_FALSE(answer("answers", "back01"));
    EXPECT_EQ(pendingIds(), std::vector<std::string>{"back01"});
}

TEST_F(ClaudeMonitorTest, ARequestOfAnUnknownSessionWaitsForTheIsland)
{
    // No session file names this session, yet the request is still held rather than passed.
    spoolPermission("nosess", clock.now());
    monitor.refresh();
    EXPECT_EQ(pendingIds(), std::vector<std::string>{"nosess"});
}

// Every unreadable payload is answered "pass" and its file removed. This includes one that is cut
// short, one that is not a permission request, and one whose tool input is nested too deep. A tmp
// file without the .json ending is left in place.
TEST_F(ClaudeMonitorTest, AnswersPassForUnreadableRequestsAndDropsEveryFile)
{
    spoolPermission("broken", clock.now(), "{\"session_id\": ");
    spoolPermission(
        "notreq", clock.now(), R"({"session_id": "s", "hook_event_name": "PreToolUse"})");
    spoolPermission("deep", clock.now(),
        withDeepToolInput(json::parse(agentFixture("claude-code/PermissionRequest.json"))));
    writeAt(spool() / "tmp.Ab12Cd", "{partial", clock.now()); // still being written by its script
    monitor.refresh();
    EXPECT_EQ(answer("answers", "broken"), "pass");
    EXPECT_EQ(answer("answers", "notreq"), "pass");
    EXPECT_EQ(answer("answers", "deep"), "pass");
    EXPECT_FALSE(exists(spool() / "perm-deep.json"));
    EXPECT_TRUE(monitor.desk().pendingRequests().empty());
    EXPECT_FALSE(exists(spool() / "perm-broken.json"));
    EXPECT_TRUE(exists(spool() / "tmp.Ab12Cd"));
}

// With the island answering off, these would be passed. A request 72 h old, or one exactly kWait
// old, gets no answer at all. Both are deleted along with the 25 h old notification, so the
// session keeps the Working status of its busy file.
TEST_F(ClaudeMonitorTest, RequestsPastTheirWaitAndDayOldEventsAreDroppedUnread)
{
    settings.set(SettingsKeys::claudeAnswerFromIsland, false);
    writeSession("busy", clock.now() - 3s);
    spoolPermission("old003", clock.now() - 72h);
    spoolPermission("over20", clock.now() - toDateDuration(ClaudePermissions::kWait));
    json notification = {{"session_id", kSession}, {"hook_event_name", "Notification"},
        {"notification_type", "permission_prompt"}, {"message", "old question"}};
    writeAt(spool() / "tmp.Old001.json", notification.dump(), clock.now() - 25h);
    monitor.refresh();
    // Their scripts have given up: the terminal asks, and an answer would go unread.
    EXPECT_FALSE(answer("answers", "old003"));
    EXPECT_FALSE(answer("answers", "over20"));
    ASSERT_EQ(monitor.desk().summaries().size(), 1u);
    EXPECT_EQ(monitor.desk().summaries()[0].status.kind, ClaudeSessionStatus::Kind::Working)
        << "the day-old notification was not applied";
    EXPECT_TRUE(std::filesystem::is_empty(spool()));
}

// Both files share one time, so name order decides. Prompt then Stop leaves Finished at that time,
// while Stop then prompt leaves Idle.
TEST_F(ClaudeMonitorTest, SpoolFilesOfEqualTimeAreHandledByName)
{
    writeSession("idle", clock.now() - 60s);
    const Date time = clock.now() - 1s;
    // Same time: the prompt (a) then the stop (b) leaves the session finished.
    spoolEvent("tmp.aaaaaa.json", "UserPromptSubmit", time);
    spoolEvent("tmp.bbbbbb.json", "Stop", time);
    monitor.refresh();
    ASSERT_EQ(monitor.desk().summaries().size(), 1u);
    EXPECT_EQ(monitor.desk().summaries()[0].status, ClaudeSessionStatus::finished(time));

    // The other way round, the prompt clears the finish.
    spoolEvent("tmp.aaaaab.json", "Stop", time + 1s);
    spoolEvent("tmp.bbbbbc.json", "UserPromptSubmit", time + 1s);
    monitor.refresh();
    EXPECT_EQ(monitor.desk().summaries()[0].status, ClaudeSessionStatus::idle());
}

TEST_F(ClaudeMonitorTest, OnlyLiveSessionFilesCount)
{
    // Session 4001's process is marked dead. broken.json does not parse, and other.txt lacks the
    // .json ending. Only "alive" is left to count.
    writeSession("busy", clock.now(), 4000, "alive");
    writeSession("busy", clock.now(), 4001, "ended");
    processes.setAlive(4001, false);
    writeAt(sessions() / "broken.json", "{", clock.now());
    writeAt(sessions() / "other.txt", "{}", clock.now());
    monitor.refresh();
    ASSERT_EQ(monitor.desk().summaries().size(), 1u);
    EXPECT_EQ(monitor.desk().summaries()[0].id, "alive");
    EXPECT_EQ(monitor.liveSessionIds(), (std::set<std::string>{"alive"}));
}

// With a tree watcher, only files the watcher names are read again; an unnamed new file stays
// unseen. Process liveness is still checked on each refresh. tree.lost() forces a full rescan,
// which drops the removed "second" and finds the unnamed "third".
TEST_F(ClaudeMonitorTest, WithATreeWatchSessionFilesAreReadAgainOnlyWhenNamed)
{
    FakeFolderTreeWatcher tree;
    AgentServices watched = services;
    watched.transcriptWatcher = &tree;
    ClaudeMonitor watching(ClaudeMonitor::Locations::standard(home(), support(), {}), watched);
    const auto ids = [&] {
        std::vector<std::string> result;
        for (const auto &summary : watching.desk().summaries()) {
            result.push_back(summary.id);
        }
        return result;
    };
    writeSession("busy", clock.now(), 4000, "first");
    watching.refresh();
    EXPECT_EQ(ids(), std::vector<std::string>{"first"});

    writeSession("busy", clock.now(), 4001, "second");
    watching.refresh();
    EXPECT_EQ(ids(), std::vector<std::string>{"first"}) << "not named, not read";
    tree.changed(sessions() / "second.json");
    watching.refresh();
    EXPECT_EQ(ids(), (std::vector<std::string>{"first", "second"}));

    // A process ending changes no file, yet its session goes at once.
    processes.setAlive(4000, false);
    watching.refresh();
    EXPECT_EQ(ids(), std::vector<std::string>{"second"});

    std::filesystem::remove(sessions() / "second.json");
    tree.changed(sessions() / "second.json");
    writeSession("busy", clock.now(), 4002, "third");
    tree.lost();
    watching.refresh();
    EXPECT_EQ(ids(), std::vector<std::string>{"third"});
}

// While the sessions folder cannot be watched, liveSessionIds comes back false rather than as an
// empty set. Only the spool is watched. The loop then looks for .claude, watches it once it
// exists, and swaps it for sessions when a change there shows sessions can be watched.
TEST_F(ClaudeMonitorTest, AMissingSessionsFolderIsWatchedFromClaudesFolderNeverFromHome)
{
    using Folders = std::multiset<std::filesystem::path>;
    watcher.refuse(sessions());
    monitor.start();
    EXPECT_FALSE(monitor.liveSessionIds());
    // The home folder changes all the time: while Claude Code's folder is missing, the loop looks.
    EXPECT_EQ(watcher.watched(), (Folders{spool()}));

    std::filesystem::create_directories(home() / ".claude");
    scheduler.advance(RequestDesk::kLoopInterval);
    EXPECT_EQ(watcher.watched(), (Folders{spool(), home() / ".claude"}));

    std::filesystem::create_directories(sessions());
    watcher.accept(sessions());
    watcher.change(home() / ".claude");
    EXPECT_EQ(watcher.watched(), (Folders{spool(), sessions()}));

    writeSession("busy", clock.now());
    watcher.change(sessions());
    EXPECT_EQ(monitor.desk().summaries().size(), 1u);
    monitor.stop();
    EXPECT_TRUE(watcher.watched().empty());
}

// An empty file and a truncated JSON object both fail to parse. The last good summary stays, and
// no change is signalled. A complete rewrite is then applied as usual.
TEST_F(ClaudeMonitorTest, AHalfWrittenSessionFileLeavesTheSessionAsItWas)
{
    writeSession("waiting", clock.now() - 1s);
    monitor.refresh();
    ASSERT_EQ(monitor.desk().summaries().size(), 1u);
    const auto before = monitor.desk().summaries();
    const int changesBefore = changeCount;
    // Claude Code rewrites the file in place: a read may see it empty or cut short.
    for (const std::string_view torn : {"", "{\"pid\": 4000, \"sessionId\": \"bb7e"}) {
        writeAt(sessions() / (std::string(kSession) + ".json"), torn, clock.now());
        monitor.refresh();
        EXPECT_EQ(monitor.desk().summaries(), before);
    }
    EXPECT_EQ(changeCount, changesBefore);
    writeSession("busy", clock.now());
    monitor.refresh();
    EXPECT_EQ(monitor.desk().summaries()[0].status.kind, ClaudeSessionStatus::Kind::Working);
}

// The finish time comes from either the idle rewrite's statusUpdatedAt or the Stop event's spool
// time, whichever was seen. The finished session is still listed 4.9 s after the end and gone by
// 5.1 s. Its name "proj" is the last part of its cwd.
TEST_F(ClaudeMonitorTest, AFinishShowsItsFullTimeThoughClaudeDeletesTheFileAtExit)
{
    const auto file = sessions() / (std::string(kSession) + ".json");
    const struct {
        const char *name;
        bool idleRewriteSeen;
        bool stopHook;
    } rows[] = {
        {"the files alone", true, false},
        {"the Stop hook alone", false, true},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        writeSession("busy", clock.now() - 10s);
        monitor.refresh();
        const Date end = clock.now();
        if (row.stopHook) {
            spoolEvent("tmp.stop01.json", "Stop", end);
        }
        // At exit: delete, write once more, delete, within milliseconds.
        std::filesystem::remove(file);
        monitor.refresh();
        if (row.idleRewriteSeen) {
            writeSession("idle", end);
            monitor.refresh();
        }
        std::filesystem::remove(file);
        processes.setAlive(4000, false);
        monitor.refresh();
        clock.advance(4.9s);
        monitor.refresh();
        ASSERT_EQ(monitor.desk().summaries().size(), 1u);
        const auto status = monitor.desk().summaries()[0].status;
        EXPECT_EQ(status.kind, ClaudeSessionStatus::Kind::Finished);
        // File times keep microseconds at best.
        EXPECT_LT(std::chrono::abs(status.time - end), 1ms);
        EXPECT_EQ(monitor.desk().summaries()[0].name, "proj");
        clock.advance(0.2s);
        monitor.refresh();
        EXPECT_TRUE(monitor.desk().summaries().empty());
    }
}

// A held request is dropped once the session's status time is after the request's time and the
// session is no longer waiting. Idle at now − 2 s is before the request at now − 1 s, so it stays.
// Idle at now drops it, and no answer is written.
TEST_F(ClaudeMonitorTest, DropsAHeldRequestOnceItsSessionHasMovedOn)
{
    writeSession("waiting", clock.now() - 2s);
    spoolPermission("moved1", clock.now() - 1s);
    monitor.refresh();
    ASSERT_EQ(pendingIds(), std::vector<std::string>{"moved1"});

    // Idle, but with a status time before the request: not yet moved on.
    writeSession("idle", clock.now() - 2s);
    monitor.refresh();
    EXPECT_EQ(pendingIds(), std::vector<std::string>{"moved1"});

    writeSession("idle", clock.now());
    monitor.refresh();
    EXPECT_TRUE(monitor.desk().pendingRequests().empty());
    EXPECT_FALSE(answer("answers", "moved1")) << "no answer: the agent already went on";
}

// A Stop event alone keeps the request held. Only the session's file going, or its process ending,
// drops it, and then without an answer.
TEST_F(ClaudeMonitorTest, DropsAHeldRequestAtOnceWhenItsSessionIsGone)
{
    const auto file = sessions() / (std::string(kSession) + ".json");
    const struct {
        const char *name;
        std::function<void()> end;
    } rows[] = {
        // As Claude Code leaves: it removes its file as it exits.
        {"its file removed", [&] { std::filesystem::remove(file); }},
        {"its process ended, its file left behind", [&] { processes.setAlive(4000, false); }},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        writeSession("waiting", clock.now() - 2s);
        spoolPermission("gone01", clock.now() - 1s);
        monitor.refresh();
        ASSERT_EQ(pendingIds(), std::vector<std::string>{"gone01"});
        // Its script gave up, and the session finished its turn without the answer.
        clock.advance(3s);
        spoolEvent("tmp.stop01.json", "Stop", clock.now());
        monitor.refresh();
        ASSERT_EQ(pendingIds(), std::vector<std::string>{"gone01"});

        clock.advance(1s);
        row.end();
        monitor.refresh();
        EXPECT_TRUE(monitor.desk().pendingRequests().empty());
        EXPECT_FALSE(answer("answers", "gone01")) << "nobody is left to read an answer";
    }
}

TEST_F(ClaudeMonitorTest, AnUnansweredRequestExpiresWhenItsScriptGivesUp)
{
    monitor.start();
    spoolPermission("expire", clock.now() - 1500ms);
    watcher.change(spool());
    ASSERT_EQ(pendingIds(), std::vector<std::string>{"expire"});
    const int before = changeCount;

    scheduler.advance(Seconds(18.4));
    EXPECT_EQ(pendingIds(), std::vector<std::string>{"expire"});
    // Expires at 18.5 s from now, between two loop refreshes; it goes then, not at the next one.
    scheduler.advance(Seconds(0.2));
    EXPECT_TRUE(monitor.desk().pendingRequests().empty());
    EXPECT_EQ(changeCount, before + 1);
    EXPECT_FALSE(answer("answers", "expire"));
}

// While it waits, repeated spool scans neither add it again nor signal changes. After the answer,
// a failing remove keeps the file, but the request is not taken or answered again. Once removes
// work, the file goes when its kWait is over.
TEST_F(ClaudeMonitorTest, AKeptRequestIsTakenOnceThoughItsFileOutlastsItsAnswer)
{
    monitor.start();
    spoolPermission("kept01", clock.now());
    watcher.change(spool());
    ASSERT_EQ(pendingIds(), std::vector<std::string>{"kept01"});
    const int changes = changeCount;
    const auto file = spool() / "perm-kept01.json";
    // Every look at the spool finds its file while the request waits.
    for (int turn = 0; turn < 3; ++turn) {
        scheduler.advance(RequestDesk::kLoopInterval);
        watcher.change(spool());
    }
    EXPECT_EQ(pendingIds(), std::vector<std::string>{"kept01"});
    EXPECT_EQ(changeCount, changes);
    EXPECT_TRUE(exists(file));
    EXPECT_FALSE(answer("answers", "kept01"));

    files.failingRemoves = {file};
    ASSERT_TRUE(monitor.desk().answer("kept01", ClaudeDecision::Allow));
    EXPECT_EQ(answer("answers", "kept01"), "allow");
    std::filesystem::remove(support() / "answers/kept01"); // the script took it
    for (int turn = 0; turn < 3; ++turn) {
        scheduler.advance(RequestDesk::kLoopInterval);
        watcher.change(spool());
    }
    EXPECT_TRUE(exists(file));
    EXPECT_TRUE(monitor.desk().pendingRequests().empty()) << "not taken again";
    EXPECT_FALSE(answer("answers", "kept01")) << "not answered again";
    EXPECT_EQ(changeCount, changes + 1);

    // Once it may go, it goes as soon as its wait is over.
    files.failingRemoves.clear();
    scheduler.advance(ClaudePermissions::kWait);
    EXPECT_FALSE(exists(file));
    EXPECT_TRUE(monitor.desk().pendingRequests().empty());
    EXPECT_FALSE(answer("answers", "kept01"));
}

// Refreshes that find the same state signal nothing, so changeCount stays at one.
TEST_F(ClaudeMonitorTest, ARefreshThatChangesNothingStaysQuiet)
{
    writeSession("busy", clock.now());
    monitor.refresh();
    EXPECT_EQ(changeCount, 1);
    monitor.refresh();
    monitor.refresh();
    EXPECT_EQ(changeCount, 1);
}

// Going from busy to idle shows Finished. writeSession re-parents 4000 to process 1, so it is put
// back under the terminal each time. Jump activates the terminal's window and turns Finished into
// Idle; an unknown id activates nothing.
TEST_F(ClaudeMonitorTest, JumpBringsTheHostForwardAndEndsTheFinishedState)
{
    processes.addChild(200, 1);
    windows.setWindow(200, 0x2000001);
    writeSession("busy", clock.now() - 10s, 4000);
    processes.addChild(4000, 200);
    monitor.refresh();
    writeSession("idle", clock.now());
    processes.addChild(4000, 200);
    monitor.refresh();
    ASSERT_EQ(monitor.desk().summaries()[0].status.kind, ClaudeSessionStatus::Kind::Finished);

    monitor.desk().jump(kSession);
    EXPECT_EQ(windows.activations(), std::vector<WindowId>{0x2000001});
    EXPECT_EQ(monitor.desk().summaries()[0].status.kind, ClaudeSessionStatus::Kind::Idle);

    monitor.desk().jump("no-such-session");
    EXPECT_EQ(windows.activations().size(), 1u);
}

// A waiting session shows NeedsApproval; dismissing it shows Idle.
TEST_F(ClaudeMonitorTest, DismissHidesAWaitWithoutAnswering)
{
    writeSession("waiting", clock.now());
    monitor.refresh();
    ASSERT_EQ(monitor.desk().summaries()[0].status.kind, ClaudeSessionStatus::Kind::NeedsApproval);
    monitor.desk().dismissApproval(kSession);
    EXPECT_EQ(monitor.desk().summaries()[0].status.kind, ClaudeSessionStatus::Kind::Idle);
}

// Start writes the heartbeat from the wall clock, creates the spool and sets up two watches; a
// second start adds none. After two seconds, the loop has taken the spool event and rewritten the
// heartbeat. Stop removes the heartbeat and the watches, and halts the loop, so later spool files
// stay.
TEST_F(ClaudeMonitorTest, RunsTheHeartbeatLoopAndStopsEverything)
{
    monitor.start();
    const auto heartbeat = support() / "heartbeat";
    std::ifstream first(heartbeat);
    std::string seconds;
    first >> seconds;
    EXPECT_EQ(seconds, "1800000000") << "written from the wall clock, not the logic's clock";
    EXPECT_TRUE(std::filesystem::is_directory(spool()));
    EXPECT_EQ(watcher.watched().size(), 2u);

    monitor.start(); // a second start doubles nothing
    EXPECT_EQ(watcher.watched().size(), 2u);

    wallClock.advance(Seconds(2.0));
    spoolEvent("tmp.loop01.json", "Stop", clock.now());
    scheduler.advance(Seconds(2.0));
    EXPECT_FALSE(exists(spool() / "tmp.loop01.json")) << "the loop refreshed";
    std::ifstream second(heartbeat);
    second >> seconds;
    EXPECT_EQ(seconds, "1800000002");

    monitor.stop();
    EXPECT_FALSE(exists(heartbeat));
    EXPECT_TRUE(watcher.watched().empty());
    spoolEvent("tmp.after1.json", "Stop", clock.now());
    scheduler.advance(Seconds(10.0));
    EXPECT_TRUE(exists(spool() / "tmp.after1.json"));
    EXPECT_FALSE(exists(heartbeat));
}

// A watcher change on the spool refreshes at once, with no scheduler advance needed.
TEST_F(ClaudeMonitorTest, AWatcherEventRefreshesAtOnce)
{
    monitor.start();
    spoolPermission("watch1", clock.now());
    watcher.change(spool());
    EXPECT_EQ(pendingIds(), std::vector<std::string>{"watch1"});
}

// With no hook settings in place, the desk reports neither installed nor outdated hooks.
TEST_F(ClaudeMonitorTest, NothingInstalledIsNeitherInstalledNorOutdated)
{
    monitor.refresh();
    EXPECT_FALSE(monitor.desk().hooksInstalled());
    EXPECT_FALSE(monitor.desk().hooksOutdated());
}

} // namespace
} // namespace brimlet
