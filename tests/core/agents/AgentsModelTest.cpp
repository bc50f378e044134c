/*
 * Drives AgentsModel over a ClaudeMonitor and a CodexMonitor built on AgentMonitorHarness's fake
 * processes, windows, clocks, settings and file system. The tests write the session, event and
 * spool files the agents and their hook scripts write. The model merges both monitors' sessions
 * and permission requests in one order, relays their change signals, and sends each answer, jump
 * and dismissal to the agent that owns the request. It also keeps one heartbeat for both. A
 * request is held only while its script can still be waiting, and an answer carries a digest of
 * the bytes that were read. AnswerRig sets up a request already held, and NextCopy stands for a
 * later program over the same folders.
 */
#include "core/agents/AgentsModel.h"

#include "core/agents/ApprovalAlert.h"
#include "core/agents/ClaudeMonitor.h"
#include "core/agents/ClaudePermissions.h"
#include "core/agents/CodexMonitor.h"
#include "core/settings/SettingsKeys.h"
#include "support/AgentFixtures.h"
#include "support/AgentMonitorHarness.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace brimlet {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;

// The harness base is built before the members, so claude, codex and model can use its home,
// support and services.
class AgentsModelTest : public ::testing::Test, protected AgentMonitorHarness
{
protected:
    AgentsModelTest()
    {
        // changeCount grows on each onChange the model relays, whichever monitor caused it.
        changes = model.onChange.connect([this] { ++changeCount; });
        // The Codex spool file names in this file begin with this pid, 4242, for requests asked
        // through it.
        processes.add(4242, {1, "/usr/local/bin/codex", "/home/ann/api"});
    }

    void claudeRequest(std::string_view id, std::string_view session, Date time)
    {
        // The fixture's session id is replaced. The file's modification time is set to time, and
        // that time orders the requests.
        json request = json::parse(agentFixture("claude-code/PermissionRequest.json"));
        request["session_id"] = session;
        writeAt(support() / "claude-spool" / ("perm-" + std::string(id) + ".json"), request.dump(),
            time);
    }
    void codexRequest(std::string_view id, std::string_view session, Date time)
    {
        const json request = {{"session_id", session}, {"cwd", "/home/ann/api"},
            {"hook_event_name", "PermissionRequest"}, {"tool_name", "Bash"},
            {"tool_input", {{"command", "ls"}}}};
        writeAt(support() / "codex-spool" / ("perm-" + std::string(id) + ".json"), request.dump(),
            time);
    }
    // Writes a Claude Code session file and registers pid as a child of process 1, so the
    // session's process counts as alive.
    void claudeSession(std::string_view id, std::string_view status, Date since, ProcessId pid,
        std::string_view waitingFor = {})
    {
        // statusUpdatedAt is in milliseconds since the epoch, so the monitor reads since only to
        // the millisecond.
        json file = {{"pid", pid}, {"sessionId", id}, {"cwd", "/home/ann/" + std::string(id)},
            {"status", status},
            {"statusUpdatedAt",
                std::chrono::duration_cast<std::chrono::milliseconds>(since.time_since_epoch())
                    .count()}};
        if (!waitingFor.empty()) {
            file["waitingFor"] = waitingFor;
        }
        processes.addChild(pid, 1);
        writeAt(home() / ".claude/sessions" / (std::string(id) + ".json"), file.dump(), since);
    }
    void codexEvent(std::string_view session, std::string_view event, Date time)
    {
        const json payload = {
            {"session_id", session}, {"cwd", "/home/ann/api"}, {"hook_event_name", event}};
        // The counter is static, so every event file in the whole run gets its own name and no
        // event overwrites another.
        static int counter = 0;
        writeAt(support() / "codex-spool" / ("ev-4242-e" + std::to_string(counter++) + "x.json"),
            payload.dump(), time);
    }
    void refreshBoth()
    {
        claude.refresh();
        codex.refresh();
    }
    std::vector<std::string> names(const std::vector<ClaudeSessionSummary> &summaries) const
    {
        std::vector<std::string> result;
        for (const auto &each : summaries) {
            result.push_back(each.name);
        }
        return result;
    }

    // No built tool path is given, unlike in AnswerRig.
    ClaudeMonitor claude{ClaudeMonitor::Locations::standard(home(), support(), {}), services};
    CodexMonitor codex{CodexMonitor::Locations::standard(home(), support(), {}), services};
    AgentsModel model{claude, codex};
    Connection changes;
    int changeCount = 0;
};

TEST_F(AgentsModelTest, EmptyWhenNothingRuns)
{
    EXPECT_TRUE(model.summaries().empty());
    EXPECT_TRUE(model.waitingForApproval().empty());
    EXPECT_FALSE(model.latestFinished());
    EXPECT_FALSE(model.longestWorking());
    EXPECT_TRUE(model.pendingRequests().empty());
    EXPECT_FALSE(model.anyHooksInstalled());
}

// Marks part of the support folder as another user's and checks two things: whether the folder
// shows a fault, and who the hook scripts run as.
TEST(AgentsModelScriptsTest, TheHooksRunAnotherUsersScriptsOnlyWhenTheFolderItselfIsTheirs)
{
    const struct {
        const char *name;
        /// What in the support folder seems another user's: "." for the folder itself.
        const char *foreign;
        HookScriptsOwner owner;
        bool faulty;
    } rows[] = {
        {"nothing of another user's", "", HookScriptsOwner::User, false},
        {"the support folder", ".", HookScriptsOwner::AnotherUser, true},
        // The scripts beside it are still the user's; another user could only answer requests.
        {"a spool in it", "claude-spool", HookScriptsOwner::User, true},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        AgentMonitorHarness harness;
        ClaudeMonitor claude{
            ClaudeMonitor::Locations::standard(harness.home(), harness.support(), {}),
            harness.services};
        CodexMonitor codex{CodexMonitor::Locations::standard(harness.home(), harness.support(), {}),
            harness.services};
        AgentsModel model{claude, codex};
        std::filesystem::create_directories(harness.support() / "claude-spool");
        // The empty name in the first row marks nothing.
        if (*row.foreign != '\0') {
            const auto path = std::string_view(row.foreign) == "."
                ? harness.support()
                : harness.support() / row.foreign;
            // The fake file system reports the paths in foreign as owned by another user.
            harness.files.foreign = {path};
        }
        model.refresh();
        EXPECT_EQ(model.supportFolderFault().has_value(), row.faulty);
        EXPECT_EQ(model.hookScriptsOwner(), row.owner);
    }
}

TEST_F(AgentsModelTest, MergesBothAgentsInTheSharedOrder)
{
    const Date now = clock.now();
    // Statuses and ages: claude-wait has waited 10 s, claude-work has worked 300 s, and codex-work
    // has worked 600 s since its prompt.
    claudeSession("claude-work", "busy", now - 300s, 100);
    claudeSession("claude-wait", "waiting", now - 10s, 101);
    codexEvent("codex-work", "UserPromptSubmit", now - 600s);
    refreshBoth();
    EXPECT_EQ(
        names(model.summaries()), (std::vector<std::string>{"claude-wait", "api", "claude-work"}));
    // The longest working session is codex-work, at 600 s against 300 s.
    EXPECT_EQ(model.longestWorking()->id, "codex-work");
    EXPECT_EQ(model.longestWorking()->agent, AgentKind::Codex);
    EXPECT_EQ(names(model.waitingForApproval()), std::vector<std::string>{"claude-wait"});
    EXPECT_FALSE(model.latestFinished());
}

TEST_F(AgentsModelTest, RequestsOfEqualTimeListClaudeFirst)
{
    const Date time = clock.now() - 1s;
    // cla000 is a second older than the other two requests, which share a time.
    codexRequest("4242-cdx001", "codex-s", time);
    claudeRequest("cla001", "claude-s", time);
    claudeRequest("cla000", "claude-s", time - 1s);
    refreshBoth();
    std::vector<std::string> ids;
    for (const auto &request : model.pendingRequests()) {
        ids.push_back(request.id);
    }
    // Requests are ordered by time. On a tie, Claude's comes before Codex's.
    EXPECT_EQ(ids, (std::vector<std::string>{"cla000", "cla001", "4242-cdx001"}));
}

TEST(AgentsModelCodexTest, CodexRequestsOfEndedClientsLeaveTheCount)
{
    // Four clients in one project, every hook run by Codex's shared daemon, all four asking; two
    // are killed. The process table reads each client's wall-clock start a little differently
    // at every refresh, as the real one does.
    const struct {
        const char *name;
        std::vector<int> killed;
        std::vector<int> left;
    } rows[] = {
        {"the second and the fourth", {1, 3}, {0, 2}},
        {"the third and the fourth", {2, 3}, {0, 1}},
        {"the first and the second", {0, 1}, {2, 3}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        AgentMonitorHarness harness;
        ClaudeMonitor claude{ClaudeMonitor::Locations::standard(
                                 harness.home(), harness.support(), std::filesystem::path()),
            harness.services};
        CodexMonitor codex{CodexMonitor::Locations::standard(harness.home(), harness.support(), {}),
            harness.services};
        AgentsModel model{claude, codex};
        const Date now = harness.clock.now();
        // The daemon is pid 5000 and starts at now - 200 s. The spool names carry its pid rather
        // than a client's, so a request has to be tied to its client through the session id.
        harness.processes.add(5000,
            {1, harness.home().string() + "/.codex/packages/app-server-daemon/0.169/codex",
                "/home/ann/api", true, now - 200s});
        std::vector<std::string> threads;
        for (int index = 0; index < 4; ++index) {
            const ProcessId client = 601 + index;
            // The clients start at 100, 80, 60 and 40 s before now, 20 s apart, so each start time
            // belongs to one client alone.
            const Date started = now - 100s + index * 20s;
            harness.processes.add(client, {1, "/usr/bin/codex", "/home/ann/api", true, started});
            // The thread id comes from a time 2 s after the client started, through codexThreadId.
            threads.push_back(codexThreadId(started + 2s));
            const json request = {{"session_id", threads.back()}, {"cwd", "/home/ann/api"},
                {"hook_event_name", "PermissionRequest"}, {"tool_name", "Bash"},
                {"tool_input", {{"command", "ls"}}}};
            // The requests are written at now - 4 s through now - 1 s, so the pending list follows
            // the client index.
            harness.writeAt(harness.support() / "codex-spool"
                    / ("perm-5000-q" + std::to_string(index) + ".json"),
                request.dump(), now - 4s + index * 1s);
        }
        codex.refresh();
        ASSERT_EQ(model.pendingRequests().size(), 4u);

        for (const int index : row.killed) {
            harness.processes.remove(601 + index);
        }
        // Time moves on before the next look, so the killed clients are seen as gone on a new
        // reading of the process table.
        harness.clock.advance(2s);
        codex.refresh();
        const auto pending = model.pendingRequests();
        std::vector<std::string> sessions;
        for (const auto &request : pending) {
            sessions.push_back(request.sessionId);
        }
        std::vector<std::string> expected;
        for (const int index : row.left) {
            expected.push_back(threads[static_cast<std::size_t>(index)]);
        }
        EXPECT_EQ(sessions, expected);
        std::vector<std::string> cards;
        for (const auto &session : model.summaries()) {
            cards.push_back(session.id);
        }
        // Both lists are sorted so the check ignores card order.
        std::sort(cards.begin(), cards.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(cards, expected) << "the killed clients' cards go too";
        // Two requests are left, so there is one beyond the shown request. othersText(1) reads "+1
        // waiting", and the card itself shows "+1".
        EXPECT_EQ(ApprovalAlert::othersText(pending.size() - 1), "+1 waiting");
        const auto card =
            ApprovalAlert::waitingCard(model.waitingForApproval(), harness.clock.now());
        ASSERT_TRUE(card);
        EXPECT_EQ(card->othersText, "+1");
    }
}

TEST_F(AgentsModelTest, AnswersGoToTheRequestsOwnAgent)
{
    // The two spools name their files apart, so the same id may be held by both agents.
    claudeRequest("4242-shared", "claude-s", clock.now());
    codexRequest("4242-shared", "codex-s", clock.now());
    refreshBoth();
    const auto requests = model.pendingRequests();
    ASSERT_EQ(requests.size(), 2u);
    ASSERT_EQ(requests[0].agent, AgentKind::Claude);
    // On equal times Claude's comes first, so requests[0] belongs to Claude and requests[1] to
    // Codex.
    model.answer(requests[0], ClaudeDecision::Allow);
    EXPECT_EQ(answer("answers", "4242-shared"), "allow");
    // Each answer goes to its own agent's folder only: answers for Claude and codex-answers for
    // Codex.
    EXPECT_FALSE(answer("codex-answers", "4242-shared"));

    model.answer(requests[1], ClaudeDecision::Deny);
    EXPECT_EQ(answer("codex-answers", "4242-shared"), "deny");
    EXPECT_TRUE(model.pendingRequests().empty());
    // Both answers given, the model holds nothing.
    EXPECT_FALSE(model.hasPendingRequests());
}

/// One agent's spool as both monitors read it, for the rows run over each agent.
struct AgentSpool {
    // The spool the request is written to, the folder its answer goes to, and the id in both.
    // Codex's id carries the pid prefix 4242.
    AgentKind agent;
    const char *spool;
    const char *answers;
    const char *id;
};
constexpr AgentSpool kBothSpools[] = {
    {AgentKind::Claude, "claude-spool", "answers", "aB3xQz"},
    {AgentKind::Codex, "codex-spool", "codex-answers", "4242-aB3xQz"},
};

TEST_F(AgentsModelTest, ARequestIsOfferedOnlyWhileItsScriptWaits)
{
    // How long the request shows: never, only at the first look, or at both looks.
    enum class Shown {
        Never,
        AtFirst,
        Always,
    };
    const struct {
        const char *name;
        /// What happens before the monitors first look, then before they look again.
        std::function<void(const std::filesystem::path &request)> before;
        std::function<void(const std::filesystem::path &request)> between;
        Shown shown;
        /// The answer written, if any.
        std::optional<std::string> answered;
    } rows[] = {
        {"its script waits", {}, {}, Shown::Always, std::nullopt},
        {"its script ended before the first look",
            [this](const auto &request) { scriptEnds(request); }, {}, Shown::Never, std::nullopt},
        {"its script ended while it was shown", {},
            [this](const auto &request) { scriptEnds(request); }, Shown::AtFirst, std::nullopt},
        // Any write moves the time, which made it a new request.
        {"its script ended long ago, then the file was touched",
            [this](const auto &request) {
                scriptEnds(request);
                // The file's time is set to now after its script ended. The request counts as new,
                // but no script holds it, so it is never shown.
                TemporaryFolder::setModificationTime(
                    request, std::chrono::duration<double>(clock.now().time_since_epoch()).count());
            },
            {}, Shown::Never, std::nullopt},
        // Shown, it could be a request nobody waits for; passed, a waiting script asks in the
        // terminal at once.
        {"whether it waits cannot be told",
            [this](const auto &) { files.lockHoldersUntold = true; }, {}, Shown::Never, "pass"},
    };
    for (const auto &row : rows) {
        for (const auto &spool : kBothSpools) {
            SCOPED_TRACE(
                std::string(row.name) + (spool.agent == AgentKind::Claude ? " claude" : " codex"));
            // Reset each time, and the spool and answer folders are emptied, so no request or
            // answer carries over to the next row.
            files.lockHoldersUntold = false;
            for (const auto *folder : {"claude-spool", "codex-spool", "answers", "codex-answers"}) {
                std::filesystem::remove_all(support() / folder);
            }
            const auto request =
                support() / spool.spool / ("perm-" + std::string(spool.id) + ".json");
            if (spool.agent == AgentKind::Claude) {
                claudeRequest(spool.id, "claude-s", clock.now() - 1s);
            } else {
                codexRequest(spool.id, "codex-s", clock.now() - 1s);
            }
            if (row.before) {
                row.before(request);
            }
            refreshBoth();
            EXPECT_EQ(model.pendingRequests().size(), row.shown == Shown::Never ? 0u : 1u);
            if (row.between) {
                row.between(request);
            }
            // The second look comes a second later.
            clock.advance(1s);
            refreshBoth();
            EXPECT_EQ(model.pendingRequests().size(), row.shown == Shown::Always ? 1u : 0u);
            // The request file stays only while the request is shown. In every other case the
            // model has taken the file away.
            EXPECT_EQ(exists(request), row.shown == Shown::Always);
            EXPECT_EQ(answer(spool.answers, spool.id), row.answered);
            // The script ends and the model looks again, so nothing is held for the next
            // iteration.
            scriptEnds(request);
            refreshBoth();
            ASSERT_TRUE(model.pendingRequests().empty());
        }
    }
}

TEST_F(AgentsModelTest, AHeldRequestOutlastsALookThatCannotTellWhetherItsScriptWaits)
{
    const struct {
        const char *name;
        /// What becomes of the request's file while the look cannot tell.
        std::function<void(const std::filesystem::path &request)> meanwhile;
        bool stays;
    } rows[] = {
        {"nothing", [](const auto &) {}, true},
        {"it cannot be read either",
            [this](const auto &request) {
                files.failingReads[request] = std::errc::too_many_files_open;
            },
            true},
        // As on a soft-mounted NFS home: neither says whether anything is there.
        {"it cannot be looked at for an I/O error",
            [this](const auto &request) { files.failingLooks[request] = EIO; }, true},
        {"it cannot be looked at for a stale handle",
            [this](const auto &request) { files.failingLooks[request] = ESTALE; }, true},
        // Its script may still wait, for a question the island no longer has.
        {"it is gone", [](const auto &request) { std::filesystem::remove(request); }, false},
        {"it holds other bytes",
            [this](const auto &request) {
                writeAt(request, R"({"hook_event_name":"PermissionRequest","tool_name":"Bash"})",
                    clock.now());
            },
            false},
        {"a link to its bytes is in its place",
            [](const auto &request) {
                const auto copy = request.parent_path() / "copy.json";
                std::filesystem::copy_file(request, copy);
                std::filesystem::remove(request);
                std::filesystem::create_symlink(copy, request);
            },
            false},
    };
    for (const auto &row : rows) {
        for (const auto &spool : kBothSpools) {
            const bool isClaude = spool.agent == AgentKind::Claude;
            SCOPED_TRACE(std::string(row.name) + (isClaude ? " claude" : " codex"));
            for (const auto *folder : {"claude-spool", "codex-spool", "answers", "codex-answers"}) {
                std::filesystem::remove_all(support() / folder);
            }
            const auto request =
                support() / spool.spool / ("perm-" + std::string(spool.id) + ".json");
            if (isClaude) {
                claudeRequest(spool.id, "claude-s", clock.now());
            } else {
                codexRequest(spool.id, "codex-s", clock.now());
            }
            // The bytes read at first, kept so the later allow can be checked against their
            // digest.
            const std::string bytes = *files.read(request);
            refreshBoth();
            ASSERT_EQ(model.pendingRequests().size(), 1u);

            // The next lock question on this file gets no answer once. The check after the refresh
            // shows that question was asked and used up.
            files.untoldLockAsks[request] = 1;
            row.meanwhile(request);
            clock.advance(1s);
            const int looks = files.lookCounts[request];
            refreshBoth();
            EXPECT_EQ(files.untoldLockAsks[request], 0) << "the look was not asked";
            // lookCounts proves the refresh looked at the file itself and did not rely on what it
            // had stored.
            EXPECT_GT(files.lookCounts[request], looks) << "its file was not looked at";
            files.failingReads.clear();
            files.failingLooks.clear();
            // The request is answered "pass", and whatever stood at its path, link or file, is
            // removed.
            if (!row.stays) {
                EXPECT_TRUE(model.pendingRequests().empty());
                EXPECT_EQ(answer(spool.answers, spool.id), "pass");
                // symlink_status is used so that a link left in place counts as present.
                EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(request)));
                scriptEnds(request);
                continue;
            }
            EXPECT_FALSE(answer(spool.answers, spool.id));
            // Told again at the next look: still shown, and answered with the bytes read.
            clock.advance(1s);
            refreshBoth();
            ASSERT_EQ(model.pendingRequests().size(), 1u);
            model.answer(model.pendingRequests()[0], ClaudeDecision::Allow);
            EXPECT_EQ(answerText(spool.answers, spool.id), "allow " + digestOf(bytes));
            EXPECT_TRUE(model.pendingRequests().empty());
            scriptEnds(request);
        }
    }

    // Looks that never tell keep a request read while its script waited until its wait ends.
    claudeRequest("aB3xQz", "claude-s", clock.now());
    refreshBoth();
    ASSERT_EQ(model.pendingRequests().size(), 1u);
    files.lockHoldersUntold = true;
    // One second before kWait the request is still shown. One second after, it is gone with no
    // answer written.
    clock.advance(ClaudePermissions::kWait - 1s);
    refreshBoth();
    EXPECT_EQ(model.pendingRequests().size(), 1u);
    clock.advance(2s);
    refreshBoth();
    EXPECT_TRUE(model.pendingRequests().empty());
    EXPECT_FALSE(answer("answers", "aB3xQz"));
}

TEST_F(AgentsModelTest, AnAnswerNamesTheBytesReadAndShown)
{
    const auto claudeBytes = [] {
        json request = json::parse(agentFixture("claude-code/PermissionRequest.json"));
        request["session_id"] = "claude-s";
        return request.dump();
    }();
    const std::string codexBytes = json{{"session_id", "codex-s"}, {"cwd", "/home/ann/api"},
        {"hook_event_name", "PermissionRequest"}, {"tool_name", "Bash"},
        {"tool_input",
            {{"command", "ls"}}}}.dump();
    for (const auto &spool : kBothSpools) {
        SCOPED_TRACE(spool.spool);
        const bool isClaude = spool.agent == AgentKind::Claude;
        const auto request = support() / spool.spool / ("perm-" + std::string(spool.id) + ".json");
        if (isClaude) {
            claudeRequest(spool.id, "claude-s", clock.now());
        } else {
            codexRequest(spool.id, "codex-s", clock.now());
        }
        refreshBoth();
        ASSERT_EQ(model.pendingRequests().size(), 1u);
        const auto shown = model.pendingRequests()[0];
        // Written over while it is held: until a look finds it so and hands it back, the island
        // still shows, and answers, what it read.
        writeAt(
            request, R"({"hook_event_name":"PermissionRequest","tool_name":"Bash"})", clock.now());
        ASSERT_EQ(model.pendingRequests().size(), 1u);
        EXPECT_EQ(model.pendingRequests()[0].text, shown.text);
        model.answer(shown, ClaudeDecision::Allow);
        // The allow carries the digest of the original bytes, not of what now lies in the file.
        EXPECT_EQ(answerText(spool.answers, spool.id),
            "allow " + digestOf(isClaude ? claudeBytes : codexBytes));
        scriptEnds(request);
    }
    // An id no monitor holds is answered naming no bytes: no script takes it for an allow.
    model.answer(AgentKind::Claude, "nobody", ClaudeDecision::Allow);
    EXPECT_EQ(answerText("answers", "nobody"), "allow");
}

TEST_F(AgentsModelTest, IslandReadsWaitsAndStatesAsValues)
{
    const Date asked = clock.now() - 5s;
    claudeSession("claude-s", "waiting", asked, 100);
    claudeRequest("abc123", "claude-s", asked);
    refreshBoth();
    EXPECT_TRUE(model.hasPendingRequests());
    const auto waits = model.approvalWaits();
    ASSERT_EQ(waits.size(), 1u);
    EXPECT_EQ(waits[0].sessionId, "claude-s");
    // since comes back within 1 ms of asked because statusUpdatedAt keeps only milliseconds.
    EXPECT_LT(std::chrono::abs(waits[0].since - asked), 1ms); // the session file keeps milliseconds
    EXPECT_FALSE(model.hasWorkingSession());
    EXPECT_FALSE(model.hasFinishedSession());
}

TEST_F(AgentsModelTest, AnAnswerFromTheIslandEndsTheClaudeWaitBeforeClaudeCodeReadsIt)
{
    const struct {
        ClaudeDecision decision;
        bool waitEnds;
    } rows[] = {
        {ClaudeDecision::Allow, true},
        {ClaudeDecision::Deny, true},
        // The terminal asks next, so the session does wait.
        {ClaudeDecision::Pass, false},
    };
    for (const auto &row : rows) {
        // Each row names its session after the decision, and the request id adds "1" to that name.
        const std::string session(rawValue(row.decision));
        SCOPED_TRACE(session);
        // As Claude Code does it: the session file says waiting first, then the request comes.
        const Date asked = clock.now();
        claudeSession(session, "waiting", asked - 300ms, 100, "permission prompt");
        claudeRequest(session + "1", session, asked);
        claude.refresh();
        ASSERT_TRUE(model.hasPendingRequests());
        scheduler.advance(2s);
        const int before = changeCount;
        model.answer(AgentKind::Claude, session + "1", row.decision);
        // The change is signalled from inside answer, before any refresh.
        EXPECT_EQ(changeCount, before + 1) << "the island hears of it at once";
        // Claude Code has not read the answer yet: its file still says it waits.
        claude.refresh();
        // Right after an allow or deny the session counts as working, though its file still says
        // waiting. After a pass it still waits for the terminal.
        EXPECT_FALSE(model.hasPendingRequests());
        EXPECT_EQ(model.approvalWaits().empty(), row.waitEnds);
        EXPECT_EQ(model.hasWorkingSession(), row.waitEnds) << "it works on with the answer";

        // Its next question shows as before.
        scheduler.advance(1s);
        // A new waiting status written later shows as a wait again. Dismissing it leaves nothing
        // behind for the next row.
        claudeSession(session, "waiting", clock.now(), 100, "permission prompt");
        claude.refresh();
        ASSERT_EQ(model.approvalWaits().size(), 1u);
        EXPECT_EQ(model.approvalWaits()[0].sessionId, session);
        model.dismissApproval(session);
    }
}

TEST_F(AgentsModelTest, RoutesJumpsAndDismissalsBySession)
{
    // pid 4242 is Codex's process and pid 100 is the Claude session's. Each gets its own window,
    // so the activations show which agent took the jump.
    windows.setWindow(4242, 0x3000001);
    codexEvent("same-id", "Stop", clock.now());
    claudeSession("same-id", "waiting", clock.now(), 100);
    windows.setWindow(100, 0x1000001);
    refreshBoth();
    model.jump("same-id");
    // Codex holds the same id, so it takes the jump and Claude's window is not raised.
    EXPECT_EQ(windows.activations(), std::vector<WindowId>{0x3000001}) << "Codex first";
    model.dismissApproval("same-id");
    ASSERT_EQ(claude.desk().summaries().size(), 1u);
    // The dismissal reached Codex alone. Claude's session with the same id still needs approval.
    EXPECT_EQ(claude.desk().summaries()[0].status.kind, ClaudeSessionStatus::Kind::NeedsApproval)
        << "Claude's session was not touched";

    model.dismissApproval("claude-only");
    model.jump("claude-only"); // unknown everywhere: goes to Claude, which copes
}

TEST_F(AgentsModelTest, ARequestIsAnsweredOrHandedBackOnlyWhileItsScriptWaits)
{
    const struct {
        const char *name;
        Seconds sinceAsked;
        bool open;
    } rows[] = {{"still waiting", 19s, true}, {"past its wait", 20s, false}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        AgentMonitorHarness fresh;
        fresh.processes.addChild(100, 1);
        fresh.windows.setWindow(100, 0x1000001);
        ClaudeMonitor freshClaude{
            ClaudeMonitor::Locations::standard(fresh.home(), fresh.support(), {}), fresh.services};
        CodexMonitor freshCodex{
            CodexMonitor::Locations::standard(fresh.home(), fresh.support(), {}), fresh.services};
        AgentsModel agents{freshClaude, freshCodex};
        const json session = {{"pid", 100}, {"sessionId", "claude-s"}, {"cwd", "/home/ann/proj"},
            {"status", "waiting"}};
        fresh.writeAt(
            fresh.home() / ".claude/sessions/claude-s.json", session.dump(), fresh.clock.now());
        for (const char *id : {"jump01", "allow1"}) {
            json request = json::parse(agentFixture("claude-code/PermissionRequest.json"));
            request["session_id"] = "claude-s";
            fresh.writeAt(fresh.support() / "claude-spool" / ("perm-" + std::string(id) + ".json"),
                request.dump(), fresh.clock.now());
        }
        freshClaude.refresh();
        ASSERT_EQ(agents.pendingRequests().size(), 2u);
        // The monitor has not looked again since: the request is still listed.
        fresh.clock.advance(row.sinceAsked);
        const Date now = fresh.clock.now();

        EXPECT_EQ(agents.mayAnswer(AgentKind::Claude, "jump01", now), row.open);
        // jump01 is in Claude's spool, so Codex has nothing to answer by that id.
        EXPECT_FALSE(agents.mayAnswer(AgentKind::Codex, "jump01", now)) << "Claude's, not Codex's";
        EXPECT_EQ(agents.passAndJump(AgentKind::Claude, "jump01", now), row.open);
        EXPECT_EQ(fresh.answer("answers", "jump01"),
            row.open ? std::optional<std::string>("pass") : std::nullopt);
        // A pass also raises the session's window, but only while the request is still open.
        EXPECT_EQ(fresh.windows.activations().size(), row.open ? 1u : 0u);

        EXPECT_EQ(agents.answerWhileOpen(AgentKind::Claude, "allow1", ClaudeDecision::Allow, now),
            row.open);
        EXPECT_EQ(fresh.answer("answers", "allow1"),
            row.open ? std::optional<std::string>("allow") : std::nullopt);
    }
}

TEST_F(AgentsModelTest, RelaysEitherMonitorsChange)
{
    claudeSession("c", "busy", clock.now(), 100);
    claude.refresh();
    // Each monitor's change reaches the model's onChange. The count rises once for Claude's
    // refresh and once for Codex's.
    EXPECT_EQ(changeCount, 1);
    codexEvent("x", "SessionStart", clock.now());
    codex.refresh();
    EXPECT_EQ(changeCount, 2);
    changes.disconnect();
    codexEvent("x", "UserPromptSubmit", clock.now());
    codex.refresh();
    // After disconnect the model still changes, but the count does not.
    EXPECT_EQ(changeCount, 2);
}

TEST_F(AgentsModelTest, StartsAndStopsBoth)
{
    model.start();
    EXPECT_TRUE(claude.desk().isRunning() && codex.desk().isRunning());
    model.stop();
    EXPECT_FALSE(claude.desk().isRunning() || codex.desk().isRunning());
    // Stopping both also removes the shared heartbeat file.
    EXPECT_FALSE(exists(support() / "heartbeat"));
}

TEST_F(AgentsModelTest, BothMonitorsKeepOneHeartbeatFreshWithoutFlushingItToDisk)
{
    const auto heartbeat = support() / "heartbeat";
    model.start();
    files.writeCounts.clear();
    files.syncedWriteCounts.clear();
    // The heartbeat holds wall-clock seconds, read from wallClock and not from the monitors'
    // clock.
    const auto wallSeconds = [&] {
        return std::chrono::duration_cast<std::chrono::seconds>(wallClock.now().time_since_epoch())
            .count();
    };
    // Twenty seconds of an idle program, in tenths.
    for (int tenth = 0; tenth < 200; ++tenth) {
        scheduler.advance(Seconds(0.1));
        wallClock.advance(Seconds(0.1));
        std::ifstream stream(heartbeat);
        long long beat = 0;
        stream >> beat;
        // The permission scripts step aside once the heartbeat is 6 seconds old.
        ASSERT_GE(beat, wallSeconds() - 3) << "at " << tenth / 10.0 << " s";
    }
    // Over 20 s one heartbeat for both monitors, written every 2 s, stays within 11 writes. None
    // of them is a synced write.
    EXPECT_LE(files.writeCounts[heartbeat], 11) << "one heartbeat for both, every 2 seconds";
    EXPECT_EQ(files.syncedWriteCounts[heartbeat], 0);
}

TEST_F(AgentsModelTest, TheHeartbeatLivesOnlyWhileTheWholeFolderMayBeUsed)
{
    const auto heartbeat = support() / "heartbeat";
    const auto elsewhere = home() / "elsewhere";
    std::filesystem::create_directories(elsewhere);
    std::filesystem::create_directories(support());
    // Answers would go where the link leads: the scripts must not wait for them.
    std::filesystem::create_directory_symlink(elsewhere, support() / "answers");

    model.start();
    ASSERT_TRUE(model.supportFolderFault());
    EXPECT_FALSE(exists(heartbeat));
    scheduler.advance(Seconds(4.0));
    EXPECT_FALSE(exists(heartbeat));

    std::filesystem::remove(support() / "answers");
    // Within 2 s the next check finds the folder clean and writes the heartbeat.
    scheduler.advance(Seconds(2.0));
    EXPECT_FALSE(model.supportFolderFault());
    EXPECT_TRUE(exists(heartbeat));

    std::filesystem::create_directory_symlink(elsewhere, support() / "codex-answers");
    scheduler.advance(Seconds(2.0));
    EXPECT_TRUE(model.supportFolderFault());
    // A new fault removes the heartbeat at the next check.
    EXPECT_FALSE(exists(heartbeat)) << "withdrawn at once, not left to go stale";
}

/// Both monitors over real files as the program runs them: with the built JSON value tool, its
/// copy installed in the support folder, and one request of \p agent pending in the island,
/// unless \p arrange, run before the monitors first look, has them hand it back at once.
class AnswerRig : public AgentMonitorHarness
{
public:
    // The tool's text, checked after an answer to show the support copy was written again from the
    // built one.
    static constexpr std::string_view kBuiltTool = "#!/bin/sh\n# the built tool\n";

    // Registers both agents' processes and windows, then installs the built tool in the support
    // folder at mode 0755. Then it writes a session and a request for the chosen agent. arrange
    // runs before the first refresh. The clock then moves 1 s, so the request has been held for a
    // second before any row acts.
    explicit AnswerRig(AgentKind agent, const std::function<void(AnswerRig &)> &arrange = {})
        : agent(agent)
    {
        processes.add(4242, {1, "/usr/local/bin/codex", "/home/ann/api"});
        windows.setWindow(4242, 0x3000001);
        processes.addChild(100, 1);
        windows.setWindow(100, 0x1000001);
        std::filesystem::create_directories(builtTool().parent_path());
        writeAt(builtTool(), kBuiltTool, clock.now());
        std::filesystem::create_directories(support());
        std::filesystem::copy_file(builtTool(), tool());
        std::filesystem::permissions(tool(), std::filesystem::perms(0755));
        if (agent == AgentKind::Claude) {
            const json session = {{"pid", 100}, {"sessionId", "claude-s"},
                {"cwd", "/home/ann/proj"}, {"status", "waiting"}};
            writeAt(home() / ".claude/sessions/claude-s.json", session.dump(), clock.now());
            json request = json::parse(agentFixture("claude-code/PermissionRequest.json"));
            request["session_id"] = "claude-s";
            writeAt(support() / "claude-spool/perm-aB3xQz.json", request.dump(), clock.now());
        } else {
            const json request = {{"session_id", "codex-s"}, {"cwd", "/home/ann/api"},
                {"hook_event_name", "PermissionRequest"}, {"tool_name", "Bash"},
                {"tool_input", {{"command", "ls"}}}};
            writeAt(support() / "codex-spool/perm-4242-aB3xQz.json", request.dump(), clock.now());
        }
        // Rows that hand the request back at once, such as the setting being off or the host
        // window in front, do their setup here.
        if (arrange) {
            arrange(*this);
        }
        model.refresh();
        clock.advance(1s);
    }

    // This path is handed to both monitors as the built tool.
    std::filesystem::path builtTool() const { return home() / "build/brimlet-json-get"; }
    std::filesystem::path tool() const { return support() / "brimlet-json-get"; }
    // Codex's id carries the 4242 prefix, matching its spool file name.
    std::string id() const { return agent == AgentKind::Claude ? "aB3xQz" : "4242-aB3xQz"; }
    std::string answerFolder() const
    {
        return agent == AgentKind::Claude ? "answers" : "codex-answers";
    }
    std::filesystem::path spool() const
    {
        return support() / (agent == AgentKind::Claude ? "claude-spool" : "codex-spool");
    }
    /// Where the script spooled the request.
    std::filesystem::path requestFile() const { return spool() / ("perm-" + id() + ".json"); }
    /// The process of the session that asks.
    ProcessId sessionPid() const { return agent == AgentKind::Claude ? 100 : 4242; }
    // True only for a request of this rig's agent with this rig's id.
    bool isPending() const
    {
        const auto pending = model.pendingRequests();
        return std::any_of(pending.begin(), pending.end(),
            [&](const auto &each) { return each.agent == agent && each.id == id(); });
    }

    // Declared first among the members, so agent is set before claude, codex and model are built.
    const AgentKind agent;
    ClaudeMonitor claude{
        ClaudeMonitor::Locations::standard(home(), support(), builtTool()), services};
    // The monitors are built on the harness's services. model holds references to both, so it is
    // declared after them.
    CodexMonitor codex{CodexMonitor::Locations::standard(home(), support(), builtTool()), services};
    AgentsModel model{claude, codex};
};

/// Every way the island answers a request: what it writes, and how it is given.
struct AnswerPath {
    const char *name;
    ClaudeDecision written;
    // Returns what the answering call returns: true when the answer was sent.
    std::function<bool(AnswerRig &)> give;
};

std::vector<AnswerPath> answerPaths()
{
    // Allow and Deny go through answerWhileOpen. Jump goes through passAndJump, which writes
    // "pass".
    return {
        {"Allow", ClaudeDecision::Allow,
            [](AnswerRig &rig) {
                return rig.model.answerWhileOpen(
                    rig.agent, rig.id(), ClaudeDecision::Allow, rig.clock.now());
            }},
        {"Deny", ClaudeDecision::Deny,
            [](AnswerRig &rig) {
                return rig.model.answerWhileOpen(
                    rig.agent, rig.id(), ClaudeDecision::Deny, rig.clock.now());
            }},
        {"Jump", ClaudeDecision::Pass,
            [](AnswerRig &rig) {
                return rig.model.passAndJump(rig.agent, rig.id(), rig.clock.now());
            }},
    };
}

TEST(AgentsModelAnswerTest, AnAnswerWritesALooseToolAgainFromTheBuiltOneAndIsSent)
{
    for (const AgentKind agent : {AgentKind::Claude, AgentKind::Codex}) {
        for (const auto &path : answerPaths()) {
            SCOPED_TRACE(std::string(displayName(agent)) + " " + path.name);
            AnswerRig rig(agent);
            ASSERT_TRUE(rig.isPending());
            ASSERT_FALSE(rig.model.supportFolderFault());
            // A careless chmod a moment before the click, before the monitors look again.
            std::filesystem::permissions(rig.tool(), std::filesystem::perms(0775));

            EXPECT_TRUE(path.give(rig));
            EXPECT_EQ(rig.answer(rig.answerFolder(), rig.id()), rawValue(path.written));
            EXPECT_FALSE(rig.isPending());
            EXPECT_FALSE(rig.model.answerFailure(agent, rig.id()));
            std::ifstream tool(rig.tool(), std::ios::binary);
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(tool), {}), AnswerRig::kBuiltTool);
            // The rewritten tool has neither group nor others write, the 0022 bits.
            EXPECT_EQ(unsigned(std::filesystem::status(rig.tool()).permissions()) & 0022u, 0u);
        }
    }
}

TEST(AgentsModelAnswerTest, ARequestWhoseAnswerCannotBeWrittenStaysSaysWhyAndTakesTheNextAnswer)
{
    // The second cause chowns the support folder, which needs root.
    const bool root = ::geteuid() == 0;
    const struct {
        const char *name;
        /// Part of what the alert says.
        const char *says;
        bool needsRoot;
        std::function<void(AnswerRig &)> cause;
        std::function<void(AnswerRig &)> end;
    } causes[] = {
        {"a full disk", "Answer not sent: the disk is full. Answer again or in the terminal.",
            false,
            [](AnswerRig &rig) {
                // Writing this answer file fails in the fake file system, standing for a full
                // disk.
                rig.files.failingWrites = {rig.support() / rig.answerFolder() / rig.id()};
            },
            [](AnswerRig &rig) { rig.files.failingWrites.clear(); }},
        // Nothing Brimlet may change: it has to wait for an administrator.
        {"the support folder handed to another user", "Brimlet's folder belongs to another user",
            true,
            [](AnswerRig &rig) { ASSERT_EQ(::chown(rig.support().c_str(), 65534, 65534), 0); },
            [](AnswerRig &rig) {
                ASSERT_EQ(::chown(rig.support().c_str(), ::geteuid(), ::getegid()), 0);
            }},
    };
    for (const auto &cause : causes) {
        if (cause.needsRoot && !root) {
            // Skipping ends the whole test. The root-only cause comes last, so the first cause has
            // already run by then.
            GTEST_SKIP() << "files of another user can only be made as root";
        }
        for (const AgentKind agent : {AgentKind::Claude, AgentKind::Codex}) {
            for (const auto &path : answerPaths()) {
                SCOPED_TRACE(std::string(cause.name) + ", " + std::string(displayName(agent)) + " "
                    + path.name);
                AnswerRig rig(agent);
                ASSERT_TRUE(rig.isPending());
                int changes = 0;
                // Counts the model's changes for this path only. The connection ends with each
                // iteration.
                const Connection counting = rig.model.onChange.connect([&] { ++changes; });
                cause.cause(rig);

                EXPECT_FALSE(path.give(rig));
                EXPECT_FALSE(rig.answer(rig.answerFolder(), rig.id()));
                EXPECT_TRUE(rig.isPending()) << "the alert stays up";
                EXPECT_EQ(changes, 1) << "and says at once what happened";
                // With no "pass" written, Jump does not raise the window.
                EXPECT_TRUE(rig.windows.activations().empty()) << "the terminal would not ask yet";
                // The monitors look again, and find the fault too where there is one.
                rig.clock.advance(2s);
                rig.model.refresh();
                ASSERT_TRUE(rig.isPending());
                const auto failure = rig.model.answerFailure(agent, rig.id());
                ASSERT_TRUE(failure);
                // The alert is built from the model's answer failure, and its text must contain
                // the row's message.
                const auto alert = ApprovalAlert::request(rig.model.pendingRequests().front(), 0,
                    rig.model.summaries(), {{"ls"}, true}, rig.clock.now() - 3s, rig.clock.now(),
                    failure);
                EXPECT_NE(alert.answerFailure.find(cause.says), std::string::npos)
                    << alert.answerFailure;
                EXPECT_TRUE(alert.allowEnabled && alert.denyEnabled && alert.jumpEnabled)
                    << "every answer still works";

                cause.end(rig);
                // Once the cause is gone, the same path answers. Only Jump raises a window.
                EXPECT_TRUE(path.give(rig));
                EXPECT_EQ(rig.answer(rig.answerFolder(), rig.id()), rawValue(path.written));
                EXPECT_FALSE(rig.isPending());
                EXPECT_FALSE(rig.model.answerFailure(agent, rig.id()));
                EXPECT_EQ(rig.windows.activations().size(),
                    path.written == ClaudeDecision::Pass ? 1u : 0u);
            }
        }
    }
}

TEST(AgentsModelAnswerTest, AHeldRequestOutlastsAFaultOfItsAnswerFolderUntilItsWaitEnds)
{
    if (::geteuid() != 0) {
        GTEST_SKIP() << "files of another user can only be made as root";
    }
    for (const AgentKind agent : {AgentKind::Claude, AgentKind::Codex}) {
        SCOPED_TRACE(std::string(displayName(agent)));
        AnswerRig rig(agent);
        ASSERT_TRUE(rig.isPending());
        // Another user takes the answer folder while the script waits: nothing can be answered,
        // but the script still waits and the user may mend the folder in time.
        const auto folder = rig.support() / rig.answerFolder();
        std::filesystem::create_directories(folder);
        // The answer folder now belongs to 65534, which is a fault of the support folder.
        ASSERT_EQ(::chown(folder.c_str(), 65534, 65534), 0);
        rig.clock.advance(2s);
        rig.model.refresh();
        ASSERT_TRUE(rig.model.supportFolderFault());
        // The request is still held and has not become a card.
        EXPECT_TRUE(rig.isPending()) << "not turned into a card";
        EXPECT_FALSE(
            rig.model.answerWhileOpen(rig.agent, rig.id(), ClaudeDecision::Allow, rig.clock.now()));
        const auto failure = rig.model.answerFailure(agent, rig.id());
        ASSERT_TRUE(failure);
        EXPECT_NE(
            ApprovalAlert::answerFailureText(*failure).find("Answer not sent"), std::string::npos);
        rig.clock.advance(2s);
        rig.model.refresh();
        EXPECT_TRUE(rig.isPending());

        ASSERT_EQ(::chown(folder.c_str(), ::geteuid(), ::getegid()), 0);
        rig.clock.advance(2s);
        rig.model.refresh();
        ASSERT_TRUE(rig.isPending());
        // Once the folder is the user's again, the same request can be answered.
        EXPECT_TRUE(
            rig.model.answerWhileOpen(rig.agent, rig.id(), ClaudeDecision::Allow, rig.clock.now()));
        EXPECT_EQ(rig.answer(rig.answerFolder(), rig.id()), "allow");
        EXPECT_FALSE(rig.isPending());
    }
    for (const AgentKind agent : {AgentKind::Claude, AgentKind::Codex}) {
        SCOPED_TRACE(std::string(displayName(agent)) + ", never mended");
        AnswerRig rig(agent);
        const auto folder = rig.support() / rig.answerFolder();
        std::filesystem::create_directories(folder);
        ASSERT_EQ(::chown(folder.c_str(), 65534, 65534), 0);
        // The rig has already held the request for 1 s, so this makes 18 s since it was asked. The
        // next 3 s make 21 s, past the wait.
        rig.clock.advance(17s);
        rig.model.refresh();
        EXPECT_TRUE(rig.isPending());
        rig.clock.advance(3s);
        rig.model.refresh();
        EXPECT_FALSE(rig.isPending()) << "gone as its script gives up";
    }
}

/// The monitors and model of a copy of Brimlet started over \p rig's folders after \p rig's copy
/// ended: nothing of the earlier copy's memory, only what it left in the folders.
struct NextCopy {
    // Builds fresh monitors and a model over the rig's folders and services, with the same built
    // tool path. Nothing is shared with rig.model but the files.
    explicit NextCopy(AnswerRig &rig)
        : claude(ClaudeMonitor::Locations::standard(rig.home(), rig.support(), rig.builtTool()),
            rig.services),
          codex(CodexMonitor::Locations::standard(rig.home(), rig.support(), rig.builtTool()),
              rig.services),
          model(claude, codex)
    {
    }

    ClaudeMonitor claude;
    CodexMonitor codex;
    AgentsModel model;
};

TEST(AgentsModelRestartTest, ARequestWaitingWhenBrimletEndsIsShownByTheNextCopyForTheRestOfItsWait)
{
    enum class Ending {
        // The first copy calls stop.
        Quits,
        // The first copy is never stopped. It simply stops looking.
        IsKilled,
        /// Under one lock per user this cannot happen; should it, the copy stopping must not
        /// take the request along.
        StopsAsTheNextStarts,
    };
    const struct {
        const char *name;
        Ending ending;
        /// Between the end of one copy and the start of the next.
        Seconds gap;
        bool shown;
    } rows[] = {
        {"quits", Ending::Quits, Seconds(5.0), true},
        {"is killed", Ending::IsKilled, Seconds(5.0), true},
        {"stops as the next starts", Ending::StopsAsTheNextStarts, Seconds(0.0), true},
        // The script has given up and the terminal asks.
        {"quits, and the next starts after the wait", Ending::Quits, Seconds(19.0), false},
        {"is killed, and the next starts after the wait", Ending::IsKilled, Seconds(19.0), false},
    };
    for (const AgentKind agent : {AgentKind::Claude, AgentKind::Codex}) {
        for (const auto &row : rows) {
            SCOPED_TRACE(std::string(displayName(agent)) + ", the copy " + row.name);
            AnswerRig rig(agent);
            rig.model.start();
            ASSERT_TRUE(rig.isPending());
            const auto shown = rig.model.pendingRequests().front();
            if (row.ending == Ending::Quits) {
                rig.model.stop();
            }
            rig.clock.advance(row.gap);
            // The first copy's end, whether by stop or not, leaves the request file in place.
            ASSERT_TRUE(rig.exists(rig.requestFile())) << "what the next copy is to find";

            NextCopy next(rig);
            next.model.start();
            // The first copy stops only after the second has started, and must not remove a
            // request the second now holds.
            if (row.ending == Ending::StopsAsTheNextStarts) {
                rig.model.stop();
            }
            EXPECT_FALSE(rig.answer(rig.answerFolder(), rig.id())) << "nothing answered it";
            if (!row.shown) {
                EXPECT_TRUE(next.model.pendingRequests().empty());
                if (agent == AgentKind::Codex) {
                    // Claude's card follows Claude Code's own file; Codex's would follow the
                    // request alone.
                    EXPECT_TRUE(next.model.waitingForApproval().empty()) << "nor a card";
                }
                EXPECT_FALSE(rig.exists(rig.requestFile())) << "its file goes too";
                continue;
            }
            const auto pending = next.model.pendingRequests();
            ASSERT_EQ(pending.size(), 1u);
            // The new copy shows a request equal to the one the first copy showed.
            EXPECT_EQ(pending[0], shown) << "the same request, for the rest of its wait";
            EXPECT_TRUE(next.model.answerWhileOpen(
                agent, rig.id(), ClaudeDecision::Allow, rig.clock.now()));
            EXPECT_EQ(rig.answer(rig.answerFolder(), rig.id()), "allow");
            EXPECT_FALSE(rig.exists(rig.requestFile()));
            EXPECT_TRUE(next.model.pendingRequests().empty());
        }
    }
}

TEST(AgentsModelRestartTest, EveryWayARequestLeavesTakesItsFileAndNoLaterCopyAnswersItAgain)
{
    // Writes a Codex event for codex-s into the spool, ending or moving on its session.
    const auto sessionEvent = [](AnswerRig &rig, std::string_view event) {
        const json payload = {
            {"session_id", "codex-s"}, {"cwd", "/home/ann/api"}, {"hook_event_name", event}};
        rig.writeAt(rig.spool() / "ev-4242-ev0001.json", payload.dump(), rig.clock.now());
    };
    const struct {
        const char *name;
        /// Before the monitors first read the request.
        std::function<void(AnswerRig &)> arrange;
        /// Once it is held.
        std::function<void(AnswerRig &)> leave;
        std::optional<std::string> written;
        std::optional<AgentKind> only;
    } rows[] = {
        {"Allow", {},
            [](AnswerRig &rig) {
                rig.model.answerWhileOpen(
                    rig.agent, rig.id(), ClaudeDecision::Allow, rig.clock.now());
            },
            "allow", {}},
        {"Deny", {},
            [](AnswerRig &rig) {
                rig.model.answerWhileOpen(
                    rig.agent, rig.id(), ClaudeDecision::Deny, rig.clock.now());
            },
            "deny", {}},
        {"Jump", {},
            [](AnswerRig &rig) { rig.model.passAndJump(rig.agent, rig.id(), rig.clock.now()); },
            "pass", {}},
        {"its wait ran out", {},
            [](AnswerRig &rig) {
                // With the rig's 1 s this makes 20 s since the request, past its wait.
                rig.clock.advance(19s);
                rig.model.refresh();
            },
            std::nullopt, {}},
        {"its session ended", {},
            [&](AnswerRig &rig) {
                if (rig.agent == AgentKind::Claude) {
                    // The Claude session's process ends and its file goes.
                    rig.processes.setAlive(rig.sessionPid(), false);
                    std::filesystem::remove(rig.home() / ".claude/sessions/claude-s.json");
                } else {
                    sessionEvent(rig, "SessionEnd");
                }
                rig.model.refresh();
            },
            std::nullopt, {}},
        {"its session moved on", {},
            [&](AnswerRig &rig) {
                if (rig.agent == AgentKind::Claude) {
                    const json session = {{"pid", 100}, {"sessionId", "claude-s"},
                        {"cwd", "/home/ann/proj"}, {"status", "idle"},
                        {"statusUpdatedAt",
                            std::chrono::duration_cast<std::chrono::milliseconds>(
                                rig.clock.now().time_since_epoch())
                                .count()}};
                    rig.writeAt(rig.home() / ".claude/sessions/claude-s.json", session.dump(),
                        rig.clock.now());
                } else {
                    // For Codex, a PostToolUse event means the session went on past the request.
                    sessionEvent(rig, "PostToolUse");
                }
                rig.model.refresh();
            },
            std::nullopt, {}},
        {"its approval dismissed", {}, [](AnswerRig &rig) { rig.model.dismissApproval("codex-s"); },
            std::nullopt, AgentKind::Codex},
        {"its wait ran out while the folder failed its check", {},
            [](AnswerRig &rig) {
                // The answer folder is marked another user's, so the model leaves files as found
                // while the fault lasts. Clearing the fault lets the next look remove the request
                // file.
                rig.files.foreign = {rig.support() / rig.answerFolder()};
                std::filesystem::create_directories(rig.support() / rig.answerFolder());
                rig.model.refresh();
                ASSERT_TRUE(rig.model.supportFolderFault());
                rig.clock.advance(19s);
                rig.model.refresh();
                EXPECT_TRUE(rig.exists(rig.requestFile())) << "a faulty folder is left as found";
                rig.files.foreign.clear();
                rig.model.refresh();
                ASSERT_FALSE(rig.model.supportFolderFault());
            },
            std::nullopt, {}},
        {"handed back for answering from the island off",
            [](AnswerRig &rig) { rig.settings.set(SettingsKeys::claudeAnswerFromIsland, false); },
            {}, "pass", {}},
        {"handed back for its host in front",
            [](AnswerRig &rig) { rig.windows.setActiveProcess(rig.sessionPid()); }, {}, "pass", {}},
        {"unreadable", [](AnswerRig &rig) { rig.writeAt(rig.requestFile(), "{", rig.clock.now()); },
            {}, "pass", {}},
    };
    for (const AgentKind agent : {AgentKind::Claude, AgentKind::Codex}) {
        for (const auto &row : rows) {
            // Dismissing applies to Codex only. The Claude row is skipped.
            if (row.only && *row.only != agent) {
                continue;
            }
            SCOPED_TRACE(std::string(displayName(agent)) + ", " + row.name);
            AnswerRig rig(agent, row.arrange);
            if (row.leave) {
                ASSERT_TRUE(rig.isPending());
                ASSERT_TRUE(rig.exists(rig.requestFile())) << "kept while it waits";
                row.leave(rig);
            }
            EXPECT_FALSE(rig.isPending());
            EXPECT_EQ(rig.answer(rig.answerFolder(), rig.id()), row.written);
            // Every row, answered or not, leaves the spool empty.
            EXPECT_TRUE(std::filesystem::is_empty(rig.spool())) << "nothing piles up";

            // The script takes its answer; the copy looks again, and a copy started later too.
            std::filesystem::remove(rig.support() / rig.answerFolder() / rig.id());
            rig.model.refresh();
            NextCopy next(rig);
            next.model.refresh();
            EXPECT_TRUE(next.model.pendingRequests().empty());
            EXPECT_FALSE(rig.isPending());
            // No second answer appears after the script took the first.
            EXPECT_FALSE(rig.answer(rig.answerFolder(), rig.id())) << "answered once at most";
        }
    }
}

TEST(AgentsModelRestartTest, AHeldRequestWhoseFileIsNoLongerTheOneReadIsHandedBackWhoeverLocksIt)
{
    enum class Outcome {
        Stays,
        /// Nobody waits for it any more: it leaves without an answer.
        LetGo,
        /// Its script may still wait: it is answered "pass".
        HandedBack,
    };
    // As `cp` to a temporary name in the spool and `mv` over the request's file.
    const auto replaceByCopy = [](const std::filesystem::path &file, std::string_view added) {
        const auto copy = file.parent_path() / "tmp.copy";
        std::filesystem::copy_file(file, copy);
        std::ofstream(copy, std::ios::binary | std::ios::app) << added;
        std::filesystem::rename(copy, file);
    };
    // A file descriptor opened by a row, closed at the end of each iteration.
    int othersLock = -1;
    const struct {
        const char *name;
        /// What becomes of the held request's file before the next look.
        std::function<void(AnswerRig &)> meanwhile;
        Outcome outcome;
    } rows[] = {
        {"nothing", [](AnswerRig &) {}, Outcome::Stays},
        {"its script ended", [](AnswerRig &rig) { rig.scriptEnds(rig.requestFile()); },
            Outcome::LetGo},
        // Whether anything is there cannot be told, so neither can whose it is.
        {"its script ended while its file cannot be looked at",
            [](AnswerRig &rig) {
                rig.scriptEnds(rig.requestFile());
                // An ESTALE look cannot tell whether anything is there. The request stays although
                // its script ended.
                rig.files.failingLooks[rig.requestFile()] = ESTALE;
            },
            Outcome::Stays},
        {"replaced by a copy with one byte more",
            [&](AnswerRig &rig) { replaceByCopy(rig.requestFile(), " "); }, Outcome::HandedBack},
        {"replaced by a copy of its very bytes",
            [&](AnswerRig &rig) { replaceByCopy(rig.requestFile(), ""); }, Outcome::HandedBack},
        {"replaced by a copy that another holds locked",
            [&](AnswerRig &rig) {
                replaceByCopy(rig.requestFile(), "");
                // A shared lock held by someone else on the new file does not make it the held
                // request.
                othersLock = ::open(rig.requestFile().c_str(), O_RDONLY | O_CLOEXEC);
                ASSERT_EQ(::flock(othersLock, LOCK_SH | LOCK_NB), 0);
            },
            Outcome::HandedBack},
        {"replaced by a copy whose lock cannot be told",
            [&](AnswerRig &rig) {
                replaceByCopy(rig.requestFile(), "");
                // The lock on the new file cannot be told once. The request is still handed back,
                // because the file is not the one read.
                rig.files.untoldLockAsks[rig.requestFile()] = 1;
            },
            Outcome::HandedBack},
        {"written over in place while its script waits",
            [](AnswerRig &rig) { rig.writeAt(rig.requestFile(), "{}", rig.clock.now()); },
            Outcome::HandedBack},
        {"removed", [](AnswerRig &rig) { std::filesystem::remove(rig.requestFile()); },
            Outcome::HandedBack},
    };
    for (const AgentKind agent : {AgentKind::Claude, AgentKind::Codex}) {
        for (const bool laterCopy : {false, true}) {
            for (const auto &row : rows) {
                SCOPED_TRACE(std::string(displayName(agent)) + ", "
                    + (laterCopy ? "read by a later copy, " : "") + row.name);
                AnswerRig rig(agent);
                ASSERT_TRUE(rig.isPending());
                // The copy that read it first is killed; the next one reads it as it stands.
                std::unique_ptr<NextCopy> next;
                if (laterCopy) {
                    next = std::make_unique<NextCopy>(rig);
                    next->model.refresh();
                }
                // With a later copy, the first copy's model is never refreshed again and stands
                // for a killed copy.
                AgentsModel &model = next ? next->model : rig.model;
                ASSERT_EQ(model.pendingRequests().size(), 1u);
                // The bytes as first read, for the digest in the allow that a kept request gets.
                const std::string bytes = *rig.files.read(rig.requestFile());

                row.meanwhile(rig);
                rig.clock.advance(1s);
                model.refresh();
                // Looks succeed again, so a kept request can be answered below.
                rig.files.failingLooks.clear();
                EXPECT_EQ(model.pendingRequests().size(), row.outcome == Outcome::Stays ? 1u : 0u);
                if (row.outcome != Outcome::Stays) {
                    EXPECT_EQ(rig.answer(rig.answerFolder(), rig.id()),
                        row.outcome == Outcome::HandedBack ? std::optional<std::string>("pass")
                                                           : std::nullopt);
                    // Whatever stood at the path was removed along with the request.
                    EXPECT_FALSE(
                        std::filesystem::exists(std::filesystem::symlink_status(rig.requestFile())))
                        << "what stood there went with it";
                } else {
                    EXPECT_FALSE(rig.answer(rig.answerFolder(), rig.id()));
                    model.answerWhileOpen(agent, rig.id(), ClaudeDecision::Allow, rig.clock.now());
                    // A kept request is answered with the digest of the bytes first read.
                    EXPECT_EQ(rig.answerText(rig.answerFolder(), rig.id()),
                        "allow " + rig.digestOf(bytes));
                }
                // The lock is released and reset, so the next row starts with none.
                if (othersLock >= 0) {
                    ::close(othersLock);
                    othersLock = -1;
                }
            }
        }
    }
}

} // namespace
} // namespace brimlet
