#include "core/agents/CodexSessions.h"

#include "support/AgentFixtures.h"
#include "support/FakeProcessTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace brimlet {
namespace {

using namespace std::chrono_literals;
using Kind = CodexHookEvent::Kind;
using Status = ClaudeSessionStatus;

const Date kNine = Date(std::chrono::seconds(1768467600));

CodexHookEvent event(std::string id, Date time, Kind kind, std::optional<ProcessId> pid = 500,
    std::string cwd = "/home/ann/proj", std::string label = {})
{
    return {std::move(id), time, pid, std::move(cwd), kind, std::move(label)};
}

/// A client as the process table lists it: its start in ticks as the kernel fixed it, and its
/// wall-clock start worked out of those, up to a tick early and then a little late by another
/// amount at every read, as the real table does.
CodexClient listed(ProcessId pid, std::string cwd, std::optional<Date> started)
{
    static std::uint64_t reads = 0;
    CodexClient client{pid, std::move(cwd)};
    if (started) {
        client.startedAt = FakeProcessTable::startAsRead(*started, ++reads);
        client.startTicks = FakeProcessTable::ticksOf(*started);
    }
    return client;
}

/// The clients of \p clients (their starts as they began) as the table lists them again.
std::vector<CodexClient> listedAgain(const std::vector<CodexClient> &clients)
{
    std::vector<CodexClient> read;
    for (const auto &client : clients) {
        read.push_back(listed(client.pid, client.cwd, client.startedAt));
    }
    return read;
}

std::optional<ClaudeSessionSummary> summaryOf(
    const CodexSessions &sessions, std::string_view id, Date now)
{
    for (auto &summary : sessions.summaries(now)) {
        if (summary.id == id) {
            return summary;
        }
    }
    return std::nullopt;
}

Status statusOf(const CodexSessions &sessions, std::string_view id, Date now)
{
    const auto summary = summaryOf(sessions, id, now);
    EXPECT_TRUE(summary) << "no session " << id;
    return summary ? summary->status : Status::idle();
}

TEST(CodexSessionsTest, TurnsGoFromWorkingToFinishedOrIdle)
{
    CodexSessions sessions;
    sessions.apply(event("s", kNine, Kind::Start));
    EXPECT_EQ(statusOf(sessions, "s", kNine), Status::idle());

    sessions.apply(event("s", kNine + 1s, Kind::ToolStart, 500, "", "Bash: ls"));
    EXPECT_EQ(statusOf(sessions, "s", kNine + 1s), Status::working(kNine + 1s));
    sessions.apply(event("s", kNine + 2s, Kind::ToolStart, 500, "", "Read: a.rs"));
    EXPECT_EQ(statusOf(sessions, "s", kNine + 2s), Status::working(kNine + 1s))
        << "a second tool does not move the start";
    EXPECT_EQ(summaryOf(sessions, "s", kNine + 2s)->activity, "Read: a.rs");

    sessions.apply(event("s", kNine + 10s, Kind::Stop));
    EXPECT_EQ(statusOf(sessions, "s", kNine + 14s), Status::finished(kNine + 10s));
    EXPECT_EQ(statusOf(sessions, "s", kNine + 15s), Status::idle());

    sessions.apply(event("s", kNine + 20s, Kind::Prompt));
    EXPECT_EQ(statusOf(sessions, "s", kNine + 20s), Status::working(kNine + 20s));
    sessions.apply(event("s", kNine + 21s, Kind::Interrupt));
    EXPECT_EQ(statusOf(sessions, "s", kNine + 21s), Status::idle()) << "an interrupt is no finish";

    sessions.apply(event("s", kNine + 30s, Kind::Stop));
    sessions.markSeen("s");
    EXPECT_EQ(statusOf(sessions, "s", kNine + 31s), Status::idle());
}

TEST(CodexSessionsTest, AWorkingSessionGoesIdleAfterTenSilentMinutes)
{
    CodexSessions sessions;
    sessions.apply(event("s", kNine, Kind::Prompt));
    EXPECT_EQ(statusOf(sessions, "s", kNine + 600s), Status::working(kNine));
    EXPECT_EQ(statusOf(sessions, "s", kNine + 601s), Status::idle());
}

TEST(CodexSessionsTest, SessionEndRemovesEvenAWaitingSession)
{
    CodexSessions sessions;
    sessions.apply(event("s", kNine, Kind::Prompt));
    sessions.needsApproval("s", "Codex wants to run ls", kNine + 1s);
    sessions.apply(event("s", kNine + 2s, Kind::End));
    EXPECT_TRUE(sessions.summaries(kNine + 2s).empty());

    sessions.apply(event("s", kNine + 3s, Kind::Start));
    EXPECT_EQ(statusOf(sessions, "s", kNine + 3s), Status::idle()) << "a fresh record";
}

TEST(CodexSessionsTest, ApprovalsShowUntilAnsweredDismissedOrTheTurnMovesOn)
{
    CodexSessions sessions;
    sessions.needsApproval("s", "run ls", kNine);
    EXPECT_EQ(statusOf(sessions, "s", kNine), Status::needsApproval("run ls", kNine));
    sessions.approvalAnswered("s");
    EXPECT_EQ(statusOf(sessions, "s", kNine), Status::idle());

    sessions.needsApproval("s", "run ls", kNine + 1s);
    sessions.dismissApproval("s");
    EXPECT_EQ(statusOf(sessions, "s", kNine + 1s), Status::idle());
    sessions.needsApproval("s", "run rm", kNine + 2s);
    EXPECT_EQ(statusOf(sessions, "s", kNine + 2s), Status::needsApproval("run rm", kNine + 2s));

    sessions.apply(event("s", kNine + 3s, Kind::ToolDone));
    EXPECT_NE(statusOf(sessions, "s", kNine + 3s).kind, Status::Kind::NeedsApproval);

    // Unknown ids change nothing.
    sessions.approvalAnswered("x");
    sessions.dismissApproval("x");
    sessions.markSeen("x");
    EXPECT_EQ(sessions.summaries(kNine).size(), 1u);
}

TEST(CodexSessionsTest, SummaryNamesTheFolderOrTheSession)
{
    CodexSessions sessions;
    sessions.apply(event("with-folder", kNine, Kind::Start, 42, "/home/ann/api"));
    sessions.apply(event("no-folder", kNine, Kind::Start, std::nullopt, ""));
    sessions.apply(event("with-folder", kNine + 1s, Kind::Prompt, std::nullopt, ""));
    const auto named = summaryOf(sessions, "with-folder", kNine + 1s);
    const auto unnamed = summaryOf(sessions, "no-folder", kNine + 1s);
    ASSERT_TRUE(named && unnamed);
    EXPECT_EQ(named->name, "api") << "an event without a folder keeps the known one";
    EXPECT_EQ(named->pid, 42) << "an event without a pid keeps the known one";
    EXPECT_EQ(named->agent, AgentKind::Codex);
    EXPECT_EQ(unnamed->name, "no-folder");
    EXPECT_EQ(unnamed->pid, 0);
}

TEST(CodexSessionsTest, ReconcileKeepsAdoptsOrDrops)
{
    const Date now = kNine + 100s;
    const std::vector<CodexClient> clients{
        {500, "/home/ann/a"}, {600, "/home/ann/b"}, {700, "/home/ann/b"}};
    const struct {
        const char *name;
        std::function<void(CodexSessions &)> setUp;
        std::optional<ProcessId> pidAfter; // nothing: removed
    } rows[] = {
        {"own client runs",
            [&](CodexSessions &s) {
                s.apply(event("s", kNine, Kind::Start, 500, "/home/ann/elsewhere"));
            },
            500},
        {"dead pid, client in the same folder is adopted (first one)",
            [&](CodexSessions &s) { s.apply(event("s", kNine, Kind::Start, 999, "/home/ann/b")); },
            600},
        {"no pid, client in the same folder",
            [&](CodexSessions &s) {
                s.apply(event("s", kNine, Kind::Start, std::nullopt, "/home/ann/a"));
            },
            500},
        {"folder differs only by a trailing slash",
            [&](CodexSessions &s) {
                s.apply(event("s", now - 61s, Kind::Start, 999, "/home/ann/a/"));
            },
            std::nullopt},
        {"idle without client, 60 s after its last event, stays",
            [&](CodexSessions &s) { s.apply(event("s", now - 60s, Kind::Start, 999, "/x")); }, 999},
        {"idle without client, 61 s after, goes",
            [&](CodexSessions &s) { s.apply(event("s", now - 61s, Kind::Start, 999, "/x")); },
            std::nullopt},
        {"finished without client goes after the grace",
            [&](CodexSessions &s) { s.apply(event("s", now - 61s, Kind::Stop, 999, "/x")); },
            std::nullopt},
        {"working without client stays",
            [&](CodexSessions &s) { s.apply(event("s", now - 300s, Kind::Prompt, 999, "/x")); },
            999},
        {"waiting without client stays while its request can be answered",
            [&](CodexSessions &s) { s.needsApproval("s", "run", now - 20s); }, 0},
        {"waiting without client goes once its request is over",
            [&](CodexSessions &s) { s.needsApproval("s", "run", now - 21s); }, std::nullopt},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        CodexSessions sessions;
        row.setUp(sessions);
        sessions.reconcile(clients, now);
        const auto summary = summaryOf(sessions, "s", now);
        EXPECT_EQ(summary.has_value(), row.pidAfter.has_value());
        if (summary && row.pidAfter) {
            EXPECT_EQ(summary->pid, *row.pidAfter);
        }
    }
}

TEST(CodexSessionsTest, SeveralSessionsInOneFolderAdoptTheSameClient)
{
    CodexSessions sessions;
    sessions.apply(event("a", kNine, Kind::Start, 1, "/home/ann/b"));
    sessions.apply(event("b", kNine, Kind::Start, 2, "/home/ann/b"));
    sessions.reconcile({{600, "/home/ann/b"}}, kNine + 100s);
    EXPECT_EQ(summaryOf(sessions, "a", kNine)->pid, 600);
    EXPECT_EQ(summaryOf(sessions, "b", kNine)->pid, 600);
}

TEST(CodexSessionsTest, SessionsOfTheHookDaemonGoToTheClientsThatMadeTheirThreads)
{
    // The daemon (pid 9) runs every hook; clients are told apart by when they started and when
    // each thread was made, which its id says.
    const Date t0 = kNine;
    const std::string folder = "/home/ann/api";
    const auto client = [&](ProcessId pid, std::optional<Date> started,
                            std::string cwd = "/home/ann/api") {
        return listed(pid, std::move(cwd), started);
    };
    const struct {
        const char *name;
        std::vector<CodexClient> clients;
        /// Session ids with the pid their events carry.
        std::vector<std::pair<std::string, ProcessId>> sessions;
        /// The pid each session shows afterwards, in the order of sessions.
        std::vector<ProcessId> pids;
    } rows[] = {
        {"each thread made after its client started, the second client before the first thread",
            {client(1, t0), client(2, t0 + 1s)},
            {{codexThreadId(t0 + 3s), 9}, {codexThreadId(t0 + 5s), 9}}, {1, 2}},
        {"a client started after the thread was made is not its",
            {client(1, t0), client(2, t0 + 30s)}, {{codexThreadId(t0 + 2s), 9}}, {1}},
        {"a client running its own hooks keeps its session to itself",
            {client(1, t0), client(2, t0 + 1s)}, {{"own", 2}, {codexThreadId(t0 + 3s), 9}}, {2, 1}},
        {"a client in another folder is never taken",
            {client(1, t0, "/home/ann/web"), client(2, t0 + 1s)}, {{codexThreadId(t0 + 3s), 9}},
            {2}},
        // Made by "/new" in an open client or resumed: which client cannot be told, so the
        // session is kept by the first client in its folder, as one with another kind of id is.
        {"a thread made long after every client started", {client(1, t0), client(2, t0 + 1s)},
            {{codexThreadId(t0 + 62s), 9}}, {1}},
        {"an id that is no UUIDv7", {client(1, t0), client(2, t0 + 1s)},
            {{"019b2c4e-7d1a-4f30-9a41-3c5e8b0d2f61", 9}}, {1}},
        {"a client whose start cannot be read", {client(1, std::nullopt), client(2, t0 + 1s)},
            {{codexThreadId(t0 + 500ms), 9}}, {1}},
        {"an id dated after the last day the clock can hold", {client(1, t0), client(2, t0 + 1s)},
            {{"ffffffff-ffff-7fff-bfff-ffffffffffff", 9}}, {1}},
        {"an id dated in the last millisecond the clock can hold",
            {client(1, t0), client(2, t0 + 1s)}, {{"08637bd0-5af6-7fff-bfff-ffffffffffff", 9}},
            {1}},
        // Clients started in the time a client takes to make its first thread: the one that
        // started about that long before the thread is taken for its maker.
        {"the second started while the first made its thread",
            {client(1, t0), client(2, t0 + 700ms)}, {{codexThreadId(t0 + 3200ms), 9}}, {1}},
        {"the second made its thread", {client(1, t0), client(2, t0 + 700ms)},
            {{codexThreadId(t0 + 3900ms), 9}}, {2}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        CodexSessions sessions;
        for (const auto &[id, pid] : row.sessions) {
            sessions.apply(event(id, t0 + 100s, Kind::Start, pid, folder));
        }
        sessions.reconcile(row.clients, t0 + 100s);
        std::vector<ProcessId> pids;
        for (const auto &[id, pid] : row.sessions) {
            const auto summary = summaryOf(sessions, id, t0 + 100s);
            pids.push_back(summary ? summary->pid : -1);
        }
        EXPECT_EQ(pids, row.pids);
    }
}

TEST(CodexSessionsTest, AClientThatStartedInItsThreadsMillisecondCouldHaveMadeIt)
{
    // A thread's id gives only the millisecond it was made in. A client that started as a tick
    // began is read just after that start, later than the millisecond its thread's id names.
    const Date started = FakeProcessTable::kBootedAt
        + static_cast<std::int64_t>(FakeProcessTable::ticksOf(kNine)) * FakeProcessTable::kTick;
    const std::string thread = codexThreadId(started + 500us);
    const CodexClient maker{1, "/home/ann/api", started};
    const CodexClient later{2, "/home/ann/api", started + 1s};
    CodexSessions sessions;
    sessions.apply(event(thread, kNine + 100s, Kind::Prompt, 9, "/home/ann/api"));
    sessions.reconcile(listedAgain({maker, later}), kNine + 100s);
    const auto summary = summaryOf(sessions, thread, kNine + 100s);
    ASSERT_TRUE(summary);
    EXPECT_EQ(summary->pid, 1);
    EXPECT_FALSE(summary->pidIsGuess) << "the only client that could have made it";
    sessions.reconcile(listedAgain({later}), kNine + 102s);
    EXPECT_FALSE(summaryOf(sessions, thread, kNine + 102s)) << "its client ended";
}

TEST(CodexSessionsTest, ADaemonSessionGoesWithItsClientAndNoOtherKeepsIt)
{
    const std::string own = codexThreadId(kNine + 2s);
    const std::string unknown = "not-a-thread-id";
    CodexSessions sessions;
    sessions.apply(event(own, kNine + 100s, Kind::Prompt, 9, "/home/ann/api"));
    sessions.apply(event(unknown, kNine + 100s, Kind::Prompt, 9, "/home/ann/api"));
    std::vector<CodexClient> clients{
        {1, "/home/ann/api", kNine}, {2, "/home/ann/api", kNine + 50s}};
    std::set<ProcessId> living{1, 2, 9};
    const auto refresh = [&](Date now) {
        sessions.reconcile(listedAgain(clients), now);
        sessions.removeDead([&](ProcessId pid) { return living.contains(pid); });
    };
    refresh(kNine + 100s);
    EXPECT_EQ(summaryOf(sessions, own, kNine + 100s)->pid, 1);
    EXPECT_EQ(summaryOf(sessions, unknown, kNine + 100s)->pid, 1);

    // Killed, its client is no longer listed, though it answers signals until it is reaped.
    clients.erase(clients.begin());
    refresh(kNine + 102s);
    EXPECT_FALSE(summaryOf(sessions, own, kNine + 102s)) << "its client ended";
    living.erase(1);
    ASSERT_TRUE(summaryOf(sessions, unknown, kNine + 102s)) << "kept by a client in its folder";
    EXPECT_EQ(summaryOf(sessions, unknown, kNine + 102s)->pid, 2);

    // A late event of the daemon's for the ended session makes it anew; its client is gone, and
    // the one left started after its thread.
    sessions.apply(event(own, kNine + 103s, Kind::Stop, 9, "/home/ann/api"));
    refresh(kNine + 104s);
    EXPECT_EQ(summaryOf(sessions, own, kNine + 104s)->pid, 2) << "kept as one of unknown client";

    clients.clear();
    living.erase(2);
    refresh(kNine + 106s);
    EXPECT_TRUE(sessions.summaries(kNine + 106s).empty()) << "no client left in the folder";
}

TEST(CodexSessionsTest, ASessionShownWithARunningClientIsNeverHandedToAnother)
{
    // The second client started about as long before the thread as a client takes to make one,
    // so of the two it would be taken for the thread's maker; but it is listed late, once the
    // session is shown with the first.
    const std::string thread = codexThreadId(kNine + 3500ms);
    const CodexClient first{1, "/home/ann/api", kNine};
    const CodexClient second{2, "/home/ann/api", kNine + 500ms};
    const struct {
        const char *name;
        CodexClient ends;
        CodexClient left;
    } rows[] = {
        {"the client listed late ends", second, first},
        {"the client shown ends", first, second},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        CodexSessions sessions;
        sessions.apply(event(thread, kNine + 100s, Kind::Prompt, 9, "/home/ann/api"));
        sessions.reconcile(listedAgain({first}), kNine + 100s);
        EXPECT_EQ(summaryOf(sessions, thread, kNine + 100s)->pid, 1);
        for (const auto at : {kNine + 102s, kNine + 104s}) {
            sessions.reconcile(listedAgain({first, second}), at);
            EXPECT_EQ(summaryOf(sessions, thread, at)->pid, 1) << "not handed over";
        }

        // Either could have made the thread: it stays while one of them runs.
        sessions.reconcile(listedAgain({row.left}), kNine + 106s);
        ASSERT_TRUE(summaryOf(sessions, thread, kNine + 106s));
        EXPECT_EQ(summaryOf(sessions, thread, kNine + 106s)->pid, row.left.pid);
        sessions.reconcile({}, kNine + 108s);
        EXPECT_FALSE(summaryOf(sessions, thread, kNine + 108s));
    }
}

TEST(CodexSessionsTest, ClientsComingAndGoingLeaveOneEndedClientBehind)
{
    // A session of the hook daemon works on for hours while, beside its own client, clients of
    // its folder come and go, one each refresh, their pids used again now and then. What the
    // sessions remember, and so what a refresh costs, stays as it was after the first few.
    // A client that ends as it is listed has no start to read: it might have started at any
    // time.
    const struct {
        const char *name;
        /// Whether the start of the client passing at a refresh is read.
        bool (*startRead)(int refresh);
    } rows[] = {
        {"every start read", [](int) { return true; }},
        {"no start read", [](int) { return false; }},
        {"every other start read", [](int refresh) { return refresh % 2 == 0; }},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const std::string thread = codexThreadId(kNine + 3s);
        const CodexClient own{1, "/home/ann/api", kNine};
        CodexSessions sessions;
        Date now = kNine + 10s;
        for (int refresh = 0; refresh < 20000; ++refresh) {
            SCOPED_TRACE(refresh);
            now += 2s;
            sessions.apply(
                event(thread, now - 1s, Kind::ToolStart, 9, "/home/ann/api", "Bash: ls"));
            if (refresh % 10 == 0) {
                sessions.needsApproval(thread, "run", now - 1s);
            } else {
                sessions.approvalAnswered(thread);
            }
            const CodexClient passing{1000 + refresh % 300, "/home/ann/api",
                row.startRead(refresh) ? std::optional<Date>(now - 1500ms) : std::nullopt};
            sessions.reconcile(listedAgain({own, passing}), now);
            // Its own client, the one passing now, and the first that ended.
            ASSERT_LE(sessions.rememberedClients(), 3u);
            const auto summary = summaryOf(sessions, thread, now);
            ASSERT_TRUE(summary);
            ASSERT_EQ(summary->pid, 1);
        }
    }
}

TEST(CodexSessionsTest, AClientIsKnownByItsPidAndItsStart)
{
    // Once a session's client has ended, a later process given the same pid is not its client.
    const struct {
        const char *name;
        std::string id;
        ProcessId eventPid;
    } rows[] = {
        {"a client running its own hooks", "own", 501},
        {"a client of the hook daemon", codexThreadId(kNine + 3s), 9},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        CodexSessions sessions;
        sessions.apply(event(row.id, kNine + 10s, Kind::Prompt, row.eventPid, "/home/ann/api"));
        sessions.reconcile({listed(501, "/home/ann/api", kNine)}, kNine + 10s);
        EXPECT_EQ(summaryOf(sessions, row.id, kNine + 10s)->pid, 501);
        sessions.reconcile({listed(501, "/home/ann/api", kNine)}, kNine + 20s);
        EXPECT_EQ(summaryOf(sessions, row.id, kNine + 20s)->pid, 501) << "read again, the same";
        sessions.reconcile({listed(501, "/home/ann/api", kNine + 20s)}, kNine + 30s);
        EXPECT_FALSE(summaryOf(sessions, row.id, kNine + 30s));
    }
}

TEST(CodexSessionsTest, RemoveDeadKeepsSessionsWithoutAProcess)
{
    CodexSessions sessions;
    sessions.apply(event("alive", kNine, Kind::Start, 10));
    sessions.apply(event("dead", kNine, Kind::Prompt, 11));
    sessions.apply(event("unknown", kNine, Kind::Start, std::nullopt));
    const std::set<ProcessId> living{10};
    sessions.removeDead([&](ProcessId pid) { return living.contains(pid); });
    std::set<std::string> left;
    for (const auto &summary : sessions.summaries(kNine)) {
        left.insert(summary.id);
    }
    EXPECT_EQ(left, (std::set<std::string>{"alive", "unknown"}));
}

} // namespace
} // namespace brimlet
