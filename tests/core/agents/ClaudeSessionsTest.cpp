/*
 * Tests ClaudeSessions, which merges polled session files with hook events into a summary per
 * session. update takes the full list of live files at a given time, and apply feeds in one hook
 * event. summaries(now) derives each shown session's status from both, together with the calls
 * that hide or settle an approval or a finish: dismissApproval, requestAnswered, requestArrived
 * and markSeen. The cases cover how status follows the file, when a busy session goes stale, how a
 * finish and an approval begin and clear, when a session has ended, and the shared order that
 * ordered gives sessions of both agents.
 */
#include "core/agents/ClaudeSessions.h"

#include <gtest/gtest.h>

namespace brimlet {
namespace {

using namespace std::chrono_literals;
using Kind = ClaudeHookEvent::Kind;
using Status = ClaudeSessionStatus;

// 2026-01-15 09:00:00 UTC
const Date kNine = Date(std::chrono::seconds(1768467600));

// All three builders share pid 4000 and one cwd. They differ only in the busy flag, the wait
// reason and the optional status time.
ClaudeSessionFile busyFile(std::string id, std::optional<Date> since = std::nullopt)
{
    return {std::move(id), 4000, "/home/ann/proj", "", true, std::nullopt, since};
}

ClaudeSessionFile waitingFile(std::string id, std::string waitingFor, std::optional<Date> since)
{
    return {std::move(id), 4000, "/home/ann/proj", "", false, std::move(waitingFor), since};
}

ClaudeSessionFile idleFile(std::string id, std::optional<Date> since)
{
    return {std::move(id), 4000, "/home/ann/proj", "", false, std::nullopt, since};
}

ClaudeHookEvent event(std::string id, Date time, Kind kind, std::string detail = {})
{
    return {std::move(id), time, kind, std::move(detail)};
}

// This searches the summaries at now for the id, and gives nothing when the session is not shown.
std::optional<ClaudeSessionSummary> summaryOf(
    const ClaudeSessions &sessions, std::string_view id, Date now)
{
    for (auto &summary : sessions.summaries(now)) {
        if (summary.id == id) {
            return summary;
        }
    }
    return std::nullopt;
}

// A missing session records a failure, but idle is still returned so the caller's comparison can
// run.
Status statusOf(const ClaudeSessions &sessions, std::string_view id, Date now)
{
    const auto summary = summaryOf(sessions, id, now);
    EXPECT_TRUE(summary) << "no session " << id;
    return summary ? summary->status : Status::idle();
}

TEST(ClaudeSessionsTest, StatusFollowsTheSessionFile)
{
    // Rows show several rules. A missing status time is replaced by now, and an empty wait reason
    // reads as Waiting for you. A busy file whose status time is more than 600 seconds before now
    // shows idle, while exactly 600 seconds still counts as working.
    const Date now = kNine + 30s;
    const struct {
        const char *name;
        ClaudeSessionFile file;
        Status status;
    } rows[] = {
        {"busy since its status time", busyFile("s", kNine), Status::working(kNine)},
        {"busy without a status time works since now", busyFile("s"), Status::working(now)},
        {"waiting for a named thing", waitingFile("s", "approve Bash", kNine),
            Status::needsApproval("approve Bash", kNine)},
        {"waiting for nothing named", waitingFile("s", "", kNine),
            Status::needsApproval("Waiting for you", kNine)},
        {"waiting without a status time", waitingFile("s", "", std::nullopt),
            Status::needsApproval("Waiting for you", now)},
        {"idle", idleFile("s", kNine), Status::idle()},
        {"busy but silent for over ten minutes", busyFile("s", now - 601s), Status::idle()},
        {"busy and silent for exactly ten minutes", busyFile("s", now - 600s),
            Status::working(now - 600s)},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        ClaudeSessions sessions;
        // Each row uses a fresh ClaudeSessions that gets a single update at now.
        sessions.update({row.file}, now);
        EXPECT_EQ(statusOf(sessions, "s", now), row.status);
    }
}

TEST(ClaudeSessionsTest, ARecentEventKeepsABusySessionFromGoingStale)
{
    ClaudeSessions sessions;
    // The event comes 700 s after the file's status time. At 800 s the file alone would be stale,
    // but the 100 s old event keeps the session working, and the reported time stays the file's
    // kNine.
    sessions.apply(event("s", kNine + 700s, Kind::ToolStart, "Bash: make"));
    sessions.update({busyFile("s", kNine)}, kNine + 800s);
    EXPECT_EQ(statusOf(sessions, "s", kNine + 800s), Status::working(kNine));
    // At 1301 s the event is 601 s old, so the stale rule applies again.
    EXPECT_EQ(statusOf(sessions, "s", kNine + 1301s), Status::idle());
}

TEST(ClaudeSessionsTest, OnlySessionsWithALiveFileAreShown)
{
    ClaudeSessions sessions;
    // Neither session has a file yet, so their events alone show nothing.
    sessions.apply(event("ghost", kNine, Kind::Ignored));
    sessions.apply(event("s", kNine, Kind::ToolStart, "Edit: a.cpp"));
    EXPECT_TRUE(sessions.summaries(kNine).empty());

    sessions.update({busyFile("s", kNine)}, kNine + 1s);
    auto shown = sessions.summaries(kNine + 1s);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].activity, "Edit: a.cpp") << "hook state from before the file is kept";

    // A file briefly missing hides the session; its hook state comes back with the file.
    sessions.update({}, kNine + 2s);
    EXPECT_TRUE(sessions.summaries(kNine + 2s).empty());
    sessions.update({busyFile("s", kNine)}, kNine + 3s);
    shown = sessions.summaries(kNine + 3s);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].activity, "Edit: a.cpp");
}

TEST(ClaudeSessionsTest, ASessionHasEndedOnceItsLiveFileIsGone)
{
    ClaudeSessions sessions;
    sessions.apply(event("s", kNine, Kind::ToolStart, "Bash: make"));
    EXPECT_FALSE(sessions.hasEnded("s")) << "known from its events only, not yet from a file";
    EXPECT_FALSE(sessions.hasEnded("never-seen"));

    // This file is waiting, so the session is live even before any hook event reports it.
    sessions.update({waitingFile("s", "permission_prompt", kNine)}, kNine + 1s);
    EXPECT_FALSE(sessions.hasEnded("s"));
    sessions.apply(event("s", kNine + 2s, Kind::Stop));
    sessions.update({idleFile("s", kNine + 2s)}, kNine + 2s);
    EXPECT_FALSE(sessions.hasEnded("s")) << "finished, but its process is still there";

    // With the file gone, the session has ended. Unlike the busy case above, it still appears in
    // summaries, showing the finish from its stop at 2 s.
    sessions.update({}, kNine + 3s);
    EXPECT_TRUE(sessions.hasEnded("s"));
    EXPECT_EQ(statusOf(sessions, "s", kNine + 3s), Status::finished(kNine + 2s))
        << "its finish still shows";

    // Resumed under the same id.
    sessions.update({busyFile("s", kNine + 4s)}, kNine + 4s);
    EXPECT_FALSE(sessions.hasEnded("s"));
}

TEST(ClaudeSessionsTest, SummaryCarriesNamePidAndAgent)
{
    ClaudeSessions sessions;
    ClaudeSessionFile named = busyFile("a", kNine);
    named.name = "refactor";
    ClaudeSessionFile unnamed = busyFile("b", kNine);
    // The cwd ends in a slash, yet the name is still its last component, site.
    unnamed.cwd = "/home/ann/site/";
    unnamed.pid = 77;
    sessions.update({named, unnamed}, kNine);
    const auto a = summaryOf(sessions, "a", kNine);
    const auto b = summaryOf(sessions, "b", kNine);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->name, "refactor");
    EXPECT_EQ(b->name, "site");
    EXPECT_EQ(b->pid, 77);
    // Sessions built from these files report the Claude agent kind.
    EXPECT_EQ(b->agent, AgentKind::Claude);
}

TEST(ClaudeSessionsTest, StopShowsFinishedForFiveSecondsUnlessSeen)
{
    ClaudeSessions sessions;
    sessions.update({idleFile("s", kNine)}, kNine);
    sessions.apply(event("s", kNine + 10s, Kind::ToolStart, "Bash: ls"));
    sessions.apply(event("s", kNine + 20s, Kind::Stop));
    // Finished shows while now is under stop + 5 s: 24 s still shows it, and 25 s is idle.
    EXPECT_EQ(statusOf(sessions, "s", kNine + 24s), Status::finished(kNine + 20s));
    EXPECT_EQ(statusOf(sessions, "s", kNine + 25s), Status::idle());
    // The stop also clears the activity left by the ToolStart at 10 s.
    EXPECT_EQ(summaryOf(sessions, "s", kNine + 21s)->activity, std::nullopt);

    sessions.apply(event("s", kNine + 30s, Kind::Stop));
    // markSeen hides the finish before its five seconds run out.
    sessions.markSeen("s");
    EXPECT_EQ(statusOf(sessions, "s", kNine + 31s), Status::idle());

    sessions.apply(event("s", kNine + 40s, Kind::Stop));
    EXPECT_EQ(statusOf(sessions, "s", kNine + 41s), Status::finished(kNine + 40s))
        << "a new stop shows again";
    sessions.apply(event("s", kNine + 42s, Kind::Prompt));
    EXPECT_EQ(statusOf(sessions, "s", kNine + 42s), Status::idle()) << "a prompt clears the finish";
    sessions.markSeen("unknown"); // nothing to do, nothing breaks
}

TEST(ClaudeSessionsTest, LeavingTheBusyStateFinishesTheTurn)
{
    ClaudeSessions sessions;
    sessions.update({busyFile("s", kNine)}, kNine);
    // The file goes from busy to idle, so the turn finishes at the idle file's status time of 10
    // s, not at the 11 s update.
    sessions.update({idleFile("s", kNine + 10s)}, kNine + 11s);
    EXPECT_EQ(statusOf(sessions, "s", kNine + 12s), Status::finished(kNine + 10s));

    // Busy again with a later status time clears the finish.
    sessions.update({busyFile("s", kNine + 13s)}, kNine + 13s);
    EXPECT_EQ(statusOf(sessions, "s", kNine + 13s), Status::working(kNine + 13s));

    // An idle file that was idle before too does not finish anything.
    ClaudeSessions quiet;
    quiet.update({idleFile("q", kNine)}, kNine);
    quiet.update({idleFile("q", kNine + 5s)}, kNine + 5s);
    EXPECT_EQ(statusOf(quiet, "q", kNine + 6s), Status::idle());
}

TEST(ClaudeSessionsTest, HookApprovalLastsUntilTheSessionMovesOn)
{
    ClaudeSessions sessions;
    sessions.update({busyFile("s", kNine)}, kNine);
    sessions.apply(
        event("s", kNine + 5s, Kind::NeedsYou, "Claude needs your permission to use Bash"));
    // The hook's message and time replace the busy file's working status.
    EXPECT_EQ(statusOf(sessions, "s", kNine + 6s),
        Status::needsApproval("Claude needs your permission to use Bash", kNine + 5s));

    // A file wait shows the hook's message and the file's time.
    sessions.update({waitingFile("s", "approve", kNine + 4s)}, kNine + 6s);
    EXPECT_EQ(statusOf(sessions, "s", kNine + 6s),
        Status::needsApproval("Claude needs your permission to use Bash", kNine + 4s));

    // A status time older than the approval does not clear it.
    sessions.update({busyFile("s", kNine + 4s)}, kNine + 7s);
    EXPECT_EQ(statusOf(sessions, "s", kNine + 7s).kind, Status::Kind::NeedsApproval);
    // A later one does.
    sessions.update({busyFile("s", kNine + 8s)}, kNine + 8s);
    EXPECT_EQ(statusOf(sessions, "s", kNine + 8s), Status::working(kNine + 8s));

    // Each of these events, sent after a NeedsYou, ends the approval. The file stays busy
    // throughout, so only the hook could have shown one.
    for (const Kind clearing : {Kind::ToolDone, Kind::Prompt, Kind::Stop}) {
        SCOPED_TRACE(static_cast<int>(clearing));
        ClaudeSessions other;
        other.update({busyFile("o")}, kNine);
        other.apply(event("o", kNine, Kind::NeedsYou, "needs your permission"));
        other.apply(event("o", kNine + 1s, clearing));
        EXPECT_NE(statusOf(other, "o", kNine + 10s).kind, Status::Kind::NeedsApproval);
    }
}

TEST(ClaudeSessionsTest, DismissingAFileWaitHidesItUntilANewWait)
{
    ClaudeSessions sessions;
    sessions.update({waitingFile("s", "approve Bash", kNine)}, kNine);
    sessions.apply(event("s", kNine + 1s, Kind::NeedsYou, "needs your permission"));
    // The file was waiting and a hook approval came too; one dismissal covers both.
    sessions.dismissApproval("s");
    // The file wait and the hook approval are both hidden; the file is not busy.
    EXPECT_EQ(statusOf(sessions, "s", kNine + 2s), Status::idle());

    // A file with the same reason and status time is taken as the same dismissed wait.
    sessions.update({waitingFile("s", "approve Bash", kNine)}, kNine + 3s);
    EXPECT_EQ(statusOf(sessions, "s", kNine + 3s), Status::idle()) << "same wait, still hidden";

    // A new reason with a later status time is a new wait, so it shows again.
    sessions.update({waitingFile("s", "approve Edit", kNine + 4s)}, kNine + 4s);
    EXPECT_EQ(statusOf(sessions, "s", kNine + 4s).kind, Status::Kind::NeedsApproval);

    // A wait without any status time can be dismissed too.
    ClaudeSessions timeless;
    timeless.update({waitingFile("t", "", std::nullopt)}, kNine);
    timeless.dismissApproval("t");
    EXPECT_EQ(statusOf(timeless, "t", kNine + 1s), Status::idle());
}

TEST(ClaudeSessionsTest, DismissingAHookApprovalHidesItUntilTheNextOne)
{
    ClaudeSessions sessions;
    sessions.update({busyFile("s", kNine)}, kNine);
    sessions.apply(event("s", kNine + 1s, Kind::NeedsYou, "first"));
    sessions.dismissApproval("s");
    // With the hook approval hidden, the busy file's own working status from kNine shows through.
    EXPECT_EQ(statusOf(sessions, "s", kNine + 2s), Status::working(kNine));
    sessions.apply(event("s", kNine + 3s, Kind::NeedsYou, "second"));
    EXPECT_EQ(statusOf(sessions, "s", kNine + 3s), Status::needsApproval("second", kNine + 3s));
    sessions.dismissApproval("unknown");
}

TEST(ClaudeSessionsTest, AnAnsweredRequestEndsItsWaitBeforeClaudeCodeReadsTheAnswer)
{
    // The island answers at 09:00:02; the files after it are read at 09:00:03, the status
    // looked at 09:00:04.
    const Date answered = kNine + 2s;
    const std::string reason = "permission prompt";
    // Each row gives the file before the answer, whether a NeedsYou hook came, the files read
    // after the answer, whether requestArrived follows, and the expected status at 4 s.
    const struct {
        const char *name;
        ClaudeSessionFile asking;
        bool announced; // a permission notification came at 09:00:01
        std::vector<ClaudeSessionFile> after;
        bool askedAgain;
        Status status;
    } rows[] = {
        {"the file still says the answered wait", waitingFile("s", reason, kNine), false,
            {waitingFile("s", reason, kNine)}, false, Status::working(answered)},
        {"a notification announced it too", waitingFile("s", reason, kNine), true,
            {waitingFile("s", reason, kNine)}, false, Status::working(answered)},
        {"Claude Code has read the answer", waitingFile("s", reason, kNine), true,
            {busyFile("s", kNine + 3s)}, false, Status::working(kNine + 3s)},
        {"a wait begun after the answer shows", waitingFile("s", reason, kNine), false,
            {waitingFile("s", reason, kNine + 3s)}, false,
            Status::needsApproval(reason, kNine + 3s)},
        {"a new request in the same wait shows it again", waitingFile("s", reason, kNine), false,
            {waitingFile("s", reason, kNine)}, true, Status::needsApproval(reason, kNine)},
        {"a file without status times", waitingFile("s", reason, std::nullopt), false,
            {waitingFile("s", reason, std::nullopt)}, false, Status::working(answered)},
        {"and its next wait, once the answered one is left", waitingFile("s", reason, std::nullopt),
            false, {busyFile("s"), waitingFile("s", reason, std::nullopt)}, false,
            Status::needsApproval(reason, kNine + 4s)},
        {"a hook approval of a busy session", busyFile("s", kNine), true, {busyFile("s", kNine)},
            false, Status::working(kNine)},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        ClaudeSessions sessions;
        sessions.update({row.asking}, kNine);
        if (row.announced) {
            sessions.apply(event("s", kNine + 1s, Kind::NeedsYou, "Claude needs your permission"));
        }
        // The precondition is that every row starts with a visible approval, whether from the file
        // or from the hook.
        ASSERT_EQ(statusOf(sessions, "s", answered).kind, Status::Kind::NeedsApproval);
        // This marks the current wait as answered at 2 s. While later files still show that same
        // wait, the session reads as working since the answer.
        sessions.requestAnswered("s", answered);
        // Files are applied in order at 3 s. In the next-wait row, the busy file between two
        // timeless waits is what lets the second wait count as new, and it shows at now because it
        // has no time.
        for (const auto &file : row.after) {
            sessions.update({file}, kNine + 3s);
        }
        if (row.askedAgain) {
            // requestArrived undoes the answered mark, so the unchanged wait shows again with its
            // original status time.
            sessions.requestArrived("s");
        }
        EXPECT_EQ(statusOf(sessions, "s", kNine + 4s), row.status);
    }
    ClaudeSessions none;
    // Answering or announcing a request for an unknown id creates no session.
    none.requestAnswered("unknown", answered);
    none.requestArrived("unknown");
    EXPECT_TRUE(none.summaries(answered).empty());
}

// The id is derived from the name, so ordering results can be read by name while ids stay
// distinct.
ClaudeSessionSummary summary(std::string name, Status status, AgentKind agent = AgentKind::Claude)
{
    ClaudeSessionSummary made;
    made.id = name + "-id";
    made.name = std::move(name);
    made.status = std::move(status);
    made.agent = agent;
    return made;
}

std::vector<std::string> names(const std::vector<ClaudeSessionSummary> &summaries)
{
    std::vector<std::string> result;
    for (const auto &each : summaries) {
        result.push_back(each.name);
    }
    return result;
}

// The expected order puts waiting first, oldest wait first. Then come finished sessions, newest
// first, then working, earliest start first, and then idle by name compared byte by byte, so
// Idle-upper precedes idle-a. The agent kind never changes a position.
TEST(ClaudeSessionsTest, SharedOrderAcrossBothAgents)
{
    const Date ten = kNine + 1h;
    const std::vector<ClaudeSessionSummary> given{
        summary("idle-b", Status::idle()),
        summary("working-0930", Status::working(kNine + 30min), AgentKind::Codex),
        summary("finished-1000", Status::finished(ten)),
        summary("waiting-1005", Status::needsApproval("x", ten + 5min)),
        summary("Idle-upper", Status::idle(), AgentKind::Codex),
        summary("working-0900", Status::working(kNine)),
        summary("finished-1005", Status::finished(ten + 5min), AgentKind::Codex),
        summary("waiting-1000", Status::needsApproval("y", ten)),
        summary("idle-a", Status::idle()),
    };
    EXPECT_EQ(names(ClaudeSessions::ordered(given)),
        (std::vector<std::string>{"waiting-1000", "waiting-1005", "finished-1005", "finished-1000",
            "working-0900", "working-0930", "Idle-upper", "idle-a", "idle-b"}));
}

TEST(ClaudeSessionsTest, OrderIsStableForFullTies)
{
    auto first = summary("same", Status::working(kNine));
    first.id = "first";
    auto second = summary("same", Status::working(kNine), AgentKind::Codex);
    second.id = "second";
    // Both input orders are tried, and a full tie keeps its input position whatever the agent.
    for (const auto &input : {std::vector{first, second}, std::vector{second, first}}) {
        const auto result = ClaudeSessions::ordered(input);
        EXPECT_EQ(result[0].id, input[0].id);
        EXPECT_EQ(result[1].id, input[1].id);
    }
}

} // namespace
} // namespace brimlet
