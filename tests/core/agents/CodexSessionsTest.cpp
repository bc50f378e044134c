#include "core/agents/CodexSessions.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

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
        {"waiting without client stays",
            [&](CodexSessions &s) { s.needsApproval("s", "run", now - 300s); }, 0},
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
