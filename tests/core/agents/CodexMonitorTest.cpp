#include "core/agents/CodexMonitor.h"

#include "core/settings/SettingsKeys.h"
#include "support/AgentFixtures.h"
#include "support/AgentMonitorHarness.h"
#include "support/NestedJson.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace brimlet {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;
using Kind = ClaudeSessionStatus::Kind;

constexpr const char *kSession = "019b2c4e-7d1a-7f30-9a41-3c5e8b0d2f61";

json payload(std::string_view event)
{
    return {{"session_id", kSession}, {"turn_id", "3"},
        {"transcript_path", "/home/ann/.codex/sessions/2026/01/15/rollout.jsonl"},
        {"cwd", "/home/ann/api"}, {"model", "gpt-5-codex"}, {"hook_event_name", event}};
}

json permission(std::string_view tool = "Bash")
{
    json request = payload("PermissionRequest");
    request["tool_name"] = tool;
    request["tool_input"] = {{"command", "cargo test"}};
    return request;
}

/// Counts how often the process table is listed.
class CountingProcessTable final : public ProcessTable
{
public:
    explicit CountingProcessTable(ProcessTable &inner) : m_inner(inner) {}
    bool isAlive(ProcessId pid) const override { return m_inner.isAlive(pid); }
    std::optional<ProcessId> parentOf(ProcessId pid) const override
    {
        return m_inner.parentOf(pid);
    }
    std::optional<std::string> executablePath(ProcessId pid) const override
    {
        return m_inner.executablePath(pid);
    }
    std::optional<std::string> workingFolder(ProcessId pid) const override
    {
        return m_inner.workingFolder(pid);
    }
    std::optional<ProcessStart> start(ProcessId pid) const override { return m_inner.start(pid); }
    std::optional<std::vector<std::string>> commandLine(ProcessId pid) const override
    {
        return m_inner.commandLine(pid);
    }
    std::vector<ProcessId> processIds() const override
    {
        ++listings;
        return m_inner.processIds();
    }
    mutable int listings = 0;

private:
    ProcessTable &m_inner;
};

class CodexMonitorTest : public ::testing::Test, protected AgentMonitorHarness
{
protected:
    CodexMonitorTest()
    {
        changes = monitor.onChange.connect([this] { ++changeCount; });
        // The client that sends the events, running in its project.
        processes.add(4242, {1, "/usr/local/bin/codex", "/home/ann/api"});
    }

    std::filesystem::path spool() const { return support() / "codex-spool"; }
    void spool(std::string_view name, const json &contents, Date time)
    {
        writeAt(spool() / name, contents.dump(), time);
    }
    std::optional<ClaudeSessionSummary> session() const
    {
        for (const auto &each : monitor.desk().summaries()) {
            if (each.id == kSession) {
                return each;
            }
        }
        return std::nullopt;
    }

    CountingProcessTable counting{processes};
    AgentServices countingServices{files, clock, wallClock, heartbeat, scheduler, settings,
        counting, windows, watcher, transcripts, DayCalendar()};
    CodexMonitor monitor{
        CodexMonitor::Locations::standard(home(), support(), {}), countingServices};
    Connection changes;
    int changeCount = 0;
};

TEST_F(CodexMonitorTest, BuildingOnlyComputesPaths)
{
    EXPECT_TRUE(std::filesystem::is_empty(home()));
    EXPECT_EQ(monitor.locations().codexDirectory, home() / ".codex");
}

TEST_F(CodexMonitorTest, EventsCarryTheClientFromTheFileName)
{
    spool("ev-4242-aB3dE9.json", payload("UserPromptSubmit"), clock.now());
    spool("ev-0-zz9911.json", payload("SessionStart"), clock.now() - 1s);
    monitor.refresh();
    const auto summary = session();
    ASSERT_TRUE(summary);
    EXPECT_EQ(summary->pid, 4242);
    EXPECT_EQ(summary->name, "api");
    EXPECT_EQ(summary->agent, AgentKind::Codex);
    EXPECT_EQ(summary->status, ClaudeSessionStatus::working(clock.now()));
}

TEST_F(CodexMonitorTest, AnEventWithProcessIdZeroHasNoProcess)
{
    processes.remove(4242); // no client to adopt
    spool("ev-0-aB3dE9.json", payload("SessionStart"), clock.now());
    monitor.refresh();
    ASSERT_TRUE(session());
    EXPECT_EQ(session()->pid, 0);
}

TEST_F(CodexMonitorTest, BadNamesGoUnreadAndUnreadableRequestsArePassed)
{
    spool("notes.json", payload("Stop"), clock.now());
    // A folder where a request should be: the folder's check takes it away unread.
    std::filesystem::create_directories(spool() / "perm-4242-unread.json");
    spool("perm-4242-broken.json", json("not an object"), clock.now());
    writeAt(spool() / "perm-4242-deep.json", withDeepToolInput(permission()), clock.now());
    spool("perm-4242-denied.json", permission(), clock.now());
    files.failingReads[spool() / "perm-4242-denied.json"] = std::errc::permission_denied;
    monitor.refresh();
    EXPECT_FALSE(exists(spool() / "notes.json"));
    EXPECT_FALSE(exists(spool() / "perm-4242-unread.json"));
    EXPECT_FALSE(answer("codex-answers", "4242-unread"));
    // A request that cannot be read: its script hands the question to the terminal at once.
    EXPECT_EQ(answer("codex-answers", "4242-denied"), "pass");
    EXPECT_FALSE(exists(spool() / "perm-4242-denied.json"));
    EXPECT_EQ(answer("codex-answers", "4242-broken"), "pass");
    EXPECT_EQ(answer("codex-answers", "4242-deep"), "pass");
    EXPECT_FALSE(exists(spool() / "perm-4242-deep.json"));
}

TEST_F(CodexMonitorTest, ARequestMarksItsSessionEvenWhenPassedAtOnce)
{
    settings.set(SettingsKeys::claudeApprovalAlerts, false);
    spool("perm-4242-aB3dE9.json", permission("Edit"), clock.now());
    monitor.refresh();
    EXPECT_EQ(answer("codex-answers", "4242-aB3dE9"), "pass");
    EXPECT_TRUE(monitor.desk().pendingRequests().empty());
    ASSERT_TRUE(session());
    EXPECT_EQ(
        session()->status, ClaudeSessionStatus::needsApproval("Wants to use Edit", clock.now()));
    EXPECT_EQ(session()->pid, 4242) << "the request names its client too";
}

TEST_F(CodexMonitorTest, AllowAndDenyEndTheWaitButPassDoesNot)
{
    const struct {
        ClaudeDecision decision;
        const char *written;
        Kind after;
    } rows[] = {
        {ClaudeDecision::Allow, "allow", Kind::Idle},
        {ClaudeDecision::Deny, "deny", Kind::Idle},
        {ClaudeDecision::Pass, "pass", Kind::NeedsApproval},
    };
    int index = 0;
    for (const auto &row : rows) {
        SCOPED_TRACE(row.written);
        const std::string id = "4242-req00" + std::to_string(index++);
        spool("perm-" + id + ".json", permission(), clock.now());
        monitor.refresh();
        ASSERT_EQ(monitor.desk().pendingRequests().size(), 1u);
        EXPECT_EQ(monitor.desk().pendingRequests()[0].agent, AgentKind::Codex);
        monitor.desk().answer(id, row.decision);
        EXPECT_EQ(answerText("codex-answers", id),
            std::string(row.written) + " " + digestOf(permission().dump()));
        EXPECT_TRUE(monitor.desk().pendingRequests().empty());
        EXPECT_EQ(session()->status.kind, row.after);
        monitor.desk().dismissApproval(kSession); // start the next row without a wait
    }
}

TEST_F(CodexMonitorTest, AKeptRequestIsTakenOnceThoughItsFileOutlastsItsAnswer)
{
    monitor.start();
    spool("perm-4242-kept01.json", permission(), clock.now());
    watcher.change(spool());
    ASSERT_EQ(monitor.desk().pendingRequests().size(), 1u);
    const auto file = spool() / "perm-4242-kept01.json";
    files.failingRemoves = {file};
    ASSERT_TRUE(monitor.desk().answer("4242-kept01", ClaudeDecision::Allow));
    EXPECT_EQ(answer("codex-answers", "4242-kept01"), "allow");
    std::filesystem::remove(support() / "codex-answers/4242-kept01"); // the script took it
    ASSERT_EQ(session()->status.kind, Kind::Idle);
    const int changes = changeCount;
    // Its script has not yet let go of it when the spool is looked at again.
    for (int turn = 0; turn < 3; ++turn) {
        scheduler.advance(RequestDesk::kLoopInterval);
        watcher.change(spool());
    }
    EXPECT_TRUE(exists(file));
    EXPECT_TRUE(monitor.desk().pendingRequests().empty()) << "not taken again";
    EXPECT_EQ(session()->status.kind, Kind::Idle) << "its session does not wait again";
    EXPECT_FALSE(answer("codex-answers", "4242-kept01")) << "not answered again";
    EXPECT_EQ(changeCount, changes);
}

TEST_F(CodexMonitorTest, DropsAHeldRequestWhenItsSessionStopsWaiting)
{
    spool("perm-4242-aaaaaa.json", permission(), clock.now());
    monitor.refresh();
    ASSERT_EQ(monitor.desk().pendingRequests().size(), 1u);
    // The tool ran (answered in the terminal): the session no longer waits.
    spool("ev-4242-bbbbbb.json", payload("PostToolUse"), clock.now() + 1s);
    clock.advance(Seconds(1.0));
    monitor.refresh();
    EXPECT_TRUE(monitor.desk().pendingRequests().empty());
    EXPECT_FALSE(answer("codex-answers", "4242-aaaaaa"));

    spool("perm-4242-cccccc.json", permission(), clock.now());
    monitor.refresh();
    ASSERT_EQ(monitor.desk().pendingRequests().size(), 1u);
    spool("ev-4242-dddddd.json", payload("SessionEnd"), clock.now());
    monitor.refresh();
    EXPECT_TRUE(monitor.desk().pendingRequests().empty());
}

TEST_F(CodexMonitorTest, ScansProcessesOnlyWhileThereAreSessions)
{
    monitor.refresh();
    EXPECT_EQ(counting.listings, 0);
    spool("ev-4242-aB3dE9.json", payload("SessionStart"), clock.now());
    monitor.refresh();
    EXPECT_EQ(counting.listings, 1);
}

TEST_F(CodexMonitorTest, ASessionEndsWithItsClientThoughTheHookDaemonLivesOn)
{
    // The interactive client runs its hooks through a daemon, whose pid the spool names carry.
    processes.add(5000,
        {1, home().string() + "/.codex/packages/app-server-daemon/0.169/codex", "/home/ann/api"});
    windows.setWindow(4242, 0x42);
    spool("ev-5000-aB3dE9.json", payload("UserPromptSubmit"), clock.now());
    spool("perm-5000-q1.json", permission(), clock.now());
    monitor.refresh();
    ASSERT_TRUE(session());
    EXPECT_EQ(session()->pid, 4242) << "the client in the session's folder, not the daemon";
    ASSERT_EQ(monitor.desk().pendingRequests().size(), 1u);

    monitor.desk().jump(kSession);
    EXPECT_EQ(windows.activations(), std::vector<WindowId>{0x42});

    spool("ev-5000-cD4eF0.json", payload("PreToolUse"), clock.now());
    monitor.refresh();
    spool("perm-5000-q2.json", permission(), clock.now());
    monitor.refresh();
    ASSERT_EQ(monitor.desk().pendingRequests().size(), 1u);
    monitor.desk().answer("5000-q2", ClaudeDecision::Allow);
    EXPECT_EQ(answer("codex-answers", "5000-q2"), "allow");

    // Ctrl-C in the client: no SessionEnd, the daemon stays.
    spool("perm-5000-q3.json", permission(), clock.now());
    monitor.refresh();
    ASSERT_EQ(monitor.desk().pendingRequests().size(), 1u);
    processes.remove(4242);
    clock.advance(2s);
    monitor.refresh();
    EXPECT_FALSE(session());
    EXPECT_TRUE(monitor.desk().pendingRequests().empty());
}

TEST(CodexMonitorDaemonTest, AClientThatEndsTakesItsOwnSessionAndRequestAlong)
{
    // Two clients in one project, their hooks run by the shared daemon: only the spool names'
    // pid (the daemon's) and the thread ids' times tell them apart.
    const struct {
        const char *name;
        /// Which clients have a session (1, 2 or both); the other is idle, never prompted.
        std::vector<int> sessions;
        std::vector<int> asking;
        int ends;
        /// The sessions left, with their requests.
        std::vector<int> left;
    } rows[] = {
        {"both ask, the second ends", {1, 2}, {1, 2}, 2, {1}},
        {"both ask, the first ends", {1, 2}, {1, 2}, 1, {2}},
        // The idle client had started by the time of the request: it may have resumed the
        // thread and asked.
        {"the first asks beside an idle client, and ends", {1}, {1}, 1, {1}},
        {"the second asks beside a finished session, and ends", {1, 2}, {2}, 2, {1}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        AgentMonitorHarness harness;
        CodexMonitor monitor{
            CodexMonitor::Locations::standard(harness.home(), harness.support(), {}),
            harness.services};
        const Date now = harness.clock.now();
        const std::string daemon =
            harness.home().string() + "/.codex/packages/app-server-daemon/0.169/codex";
        harness.processes.add(5000, {1, daemon, "/home/ann/api", true, now - 90s});
        const std::map<int, ProcessId> client{{1, 601}, {2, 602}};
        // Each client makes its thread a couple of seconds after it starts.
        const std::map<int, std::string> thread{
            {1, codexThreadId(now - 48s)}, {2, codexThreadId(now - 28s)}};
        harness.processes.add(601, {1, "/usr/bin/codex", "/home/ann/api", true, now - 50s});
        harness.processes.add(602, {1, "/usr/bin/codex", "/home/ann/api", true, now - 30s});
        int serial = 0;
        const auto spool = [&](std::string_view kind, int which, std::string_view event) {
            json contents = payload(event);
            contents["session_id"] = thread.at(which);
            if (kind == "perm") {
                contents["tool_name"] = "Bash";
                contents["tool_input"] = {{"command", "cargo test"}};
            }
            const std::string id = "5000-q" + std::to_string(serial++) + "abcd";
            harness.writeAt(
                harness.support() / "codex-spool" / (std::string(kind) + "-" + id + ".json"),
                contents.dump(), now);
            return id;
        };
        for (const int which : row.sessions) {
            spool("ev", which, "UserPromptSubmit");
            spool("ev", which, "Stop");
        }
        std::map<int, std::string> requests;
        for (const int which : row.asking) {
            requests[which] = spool("perm", which, "PermissionRequest");
        }
        monitor.refresh();
        ASSERT_EQ(monitor.desk().pendingRequests().size(), row.asking.size());
        for (const auto &session : monitor.desk().summaries()) {
            const int which = session.id == thread.at(1) ? 1 : 2;
            EXPECT_EQ(session.pid, client.at(which)) << "the client that made the thread";
        }

        harness.processes.remove(client.at(row.ends));
        harness.clock.advance(2s);
        monitor.refresh();
        std::vector<std::string> sessionsLeft;
        for (const auto &session : monitor.desk().summaries()) {
            sessionsLeft.push_back(session.id);
        }
        std::vector<std::string> expectedSessions;
        for (const int which : row.left) {
            expectedSessions.push_back(thread.at(which));
        }
        std::sort(sessionsLeft.begin(), sessionsLeft.end());
        std::sort(expectedSessions.begin(), expectedSessions.end());
        EXPECT_EQ(sessionsLeft, expectedSessions);
        std::vector<std::string> pendingLeft;
        for (const auto &request : monitor.desk().pendingRequests()) {
            pendingLeft.push_back(request.id);
        }
        std::vector<std::string> expectedPending;
        for (const auto &[which, id] : requests) {
            if (std::find(row.left.begin(), row.left.end(), which) != row.left.end()) {
                expectedPending.push_back(id);
            }
        }
        std::sort(pendingLeft.begin(), pendingLeft.end());
        std::sort(expectedPending.begin(), expectedPending.end());
        EXPECT_EQ(pendingLeft, expectedPending);
    }
}

/// Two Codex clients and the shared hook daemon over a fake process table, times in seconds after
/// the first client started.
class TwoCodexClients
{
public:
    struct Client {
        double startedAt = 0;
        /// The folder it was started in.
        std::string folder = "/home/ann/api";
        /// Its command line after the program name.
        std::optional<std::vector<std::string>> arguments = std::vector<std::string>{};
    };

    explicit TwoCodexClients(std::vector<Client> clients) : m_clients(std::move(clients))
    {
        harness.processes.add(kDaemon,
            {1, harness.home().string() + "/.codex/packages/app-server-daemon/0.169/codex",
                "/home/ann", true, at(-30)});
        for (std::size_t index = 0; index < m_clients.size(); ++index) {
            const Client &client = m_clients[index];
            std::optional<std::vector<std::string>> commandLine;
            if (client.arguments) {
                commandLine = *client.arguments;
                commandLine->insert(commandLine->begin(), "/usr/bin/codex");
            }
            harness.processes.add(pid(index),
                {1, "/usr/bin/codex", client.folder, true, at(client.startedAt), commandLine});
            harness.windows.setWindow(pid(index), window(index));
        }
    }

    static constexpr ProcessId kDaemon = 5000;
    static ProcessId pid(std::size_t client) { return 601 + static_cast<ProcessId>(client); }
    static WindowId window(std::size_t client) { return 0x100 + client; }
    /// The first client started a minute before the monitor's clock.
    Date at(double seconds) const
    {
        return m_firstStart + std::chrono::duration_cast<Date::duration>(Seconds(seconds));
    }

    /// The daemon spools an event of the session of the thread made at \p madeAt, now or at
    /// \p spooledAt.
    void spool(std::string_view kind, double madeAt, std::string_view event,
        const std::string &folder, std::optional<double> spooledAt = std::nullopt)
    {
        json contents = payload(event);
        contents["session_id"] = codexThreadId(at(madeAt));
        contents["cwd"] = folder;
        if (kind == "perm") {
            contents["tool_name"] = "Bash";
            contents["tool_input"] = {{"command", "cargo test"}};
        }
        const std::string name = std::string(kind) + "-" + std::to_string(kDaemon) + "-q"
            + std::to_string(m_serial++) + "abcd.json";
        harness.writeAt(harness.support() / "codex-spool" / name, contents.dump(),
            spooledAt ? at(*spooledAt) : harness.clock.now());
    }
    std::optional<ClaudeSessionSummary> session(double madeAt) const
    {
        for (const auto &each : monitor.desk().summaries()) {
            if (each.id == codexThreadId(at(madeAt))) {
                return each;
            }
        }
        return std::nullopt;
    }
    /// A refresh after \p seconds.
    void refreshAfter(double seconds)
    {
        harness.clock.advance(
            std::chrono::duration_cast<std::chrono::nanoseconds>(Seconds(seconds)));
        monitor.refresh();
    }

    AgentMonitorHarness harness;
    CodexMonitor monitor{
        CodexMonitor::Locations::standard(harness.home(), harness.support(), {}), harness.services};

private:
    std::vector<Client> m_clients;
    Date m_firstStart = harness.clock.now() - std::chrono::seconds(60);
    int m_serial = 0;
};

TEST(CodexMonitorDaemonTest, AGuessAtWhoAskedNeverHidesALiveRequest)
{
    // A client makes its thread 2.9 to 4.8 s after it starts on a busy machine; a second client
    // of the folder started in that time could as well have made it. Either may ask, either may
    // be killed.
    enum class After {
        /// The asker lives: its request is held for its whole wait and can be answered.
        Held,
        /// The asker was killed, but the client left could have made or resumed its thread:
        /// the request keeps its wait, and the card stays while that client runs.
        HeldWhileAnotherCouldBeItsClient,
        /// Every client that could have asked it has ended: the request goes now.
        Gone,
        /// No client could ever be told for it: the request keeps its wait, and then goes.
        HeldUntilItsWaitEnds,
    };
    struct Row {
        std::string name;
        std::vector<TwoCodexClients::Client> clients;
        std::size_t asker;
        /// When the asker made its thread, in seconds after the first client started.
        double threadMadeAt;
        std::size_t killed;
        After after;
        /// Where the session's events say it works.
        std::string folder = "/home/ann/api";
        /// When the asker made an earlier thread that went quiet before this one ("/new").
        std::optional<double> earlierThread = std::nullopt;
    };
    std::vector<Row> rows;
    for (const double apart : {0.7, 1.4, 3.2, 4.8}) {
        for (const double makingTime : {2.9, 4.8}) {
            for (const std::size_t asker : {0u, 1u}) {
                const double threadMadeAt = (asker == 0 ? 0 : apart) + makingTime;
                char name[80];
                std::snprintf(name, sizeof name, "%.1f s apart, thread after %.1f s, the %s asks, ",
                    apart, makingTime, asker == 0 ? "first" : "second");
                rows.push_back({name + std::string("the other is killed"), {{0}, {apart}}, asker,
                    threadMadeAt, 1 - asker, After::Held});
                // The other started before the request, so it may have asked it, having
                // resumed the thread, even where it started after the thread was made.
                rows.push_back({name + std::string("the asker is killed"), {{0}, {apart}}, asker,
                    threadMadeAt, asker, After::HeldWhileAnotherCouldBeItsClient});
            }
        }
    }
    // "/new" in the first client, 10 s after the second started; its first thread went quiet.
    rows.push_back({"/new in the older client, the newer one is killed", {{0}, {40}}, 0, 50, 1,
        After::Held, "/home/ann/api", 3});
    rows.push_back({"/new in the older client, which is killed", {{0}, {40}}, 0, 50, 0,
        After::HeldWhileAnotherCouldBeItsClient, "/home/ann/api", 3});
    // A client started elsewhere with --cd works in that folder.
    const TwoCodexClients::Client elsewhere{
        0, "/home/ann", std::vector<std::string>{"--cd", "api"}};
    rows.push_back({"--cd, the asker alone in its folder is killed", {elsewhere, {10, "/tmp"}}, 0,
        3, 0, After::Gone});
    rows.push_back({"--cd, the asker is killed, the other started after its thread",
        {elsewhere, {10}}, 0, 3, 0, After::HeldWhileAnotherCouldBeItsClient});
    // A client made the thread and quit; one started later resumed it ("codex resume") and
    // asks. An idle client that started before the thread is killed.
    rows.push_back({"a resumed thread asks, an older idle client is killed", {{0}, {30}}, 1, 7, 0,
        After::Held});
    rows.push_back({"a resumed thread asks, its client is killed", {{0}, {30}}, 1, 7, 1,
        After::HeldWhileAnotherCouldBeItsClient});
    rows.push_back({"--cd, the other is killed", {elsewhere, {1.4}}, 0, 4.8, 1, After::Held});
    rows.push_back({"-C=DIR, the other is killed",
        {{0, "/", std::vector<std::string>{"-C=/home/ann/api"}}, {1.4}}, 0, 4.8, 1, After::Held});
    // Its command line cannot be read: its folder cannot be told.
    rows.push_back({"a client whose folder cannot be known is killed",
        {{0, "/home/ann", std::nullopt}, {1.4, "/tmp"}}, 0, 3, 0, After::HeldUntilItsWaitEnds});

    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        TwoCodexClients codex(row.clients);
        auto &harness = codex.harness;
        const std::size_t other = 1 - row.asker;
        if (row.earlierThread) {
            codex.spool("ev", *row.earlierThread, "UserPromptSubmit", row.folder, 10);
            codex.spool("ev", *row.earlierThread, "Stop", row.folder, 12);
        }
        codex.spool("ev", row.threadMadeAt, "UserPromptSubmit", row.folder);
        codex.spool("perm", row.threadMadeAt, "PermissionRequest", row.folder);
        codex.refreshAfter(0);
        ASSERT_EQ(codex.monitor.desk().pendingRequests().size(), 1u);
        const auto request = codex.monitor.desk().pendingRequests()[0];

        harness.processes.remove(TwoCodexClients::pid(row.killed));
        codex.refreshAfter(2);
        const bool held = codex.monitor.desk().pendingRequests().size() == 1;
        switch (row.after) {
        case After::Held: {
            EXPECT_TRUE(held) << "the live asker's request is still held";
            if (!held) {
                continue;
            }
            EXPECT_EQ(codex.session(row.threadMadeAt)->pid, TwoCodexClients::pid(row.asker));
            codex.refreshAfter(17);
            EXPECT_EQ(codex.monitor.desk().pendingRequests().size(), 1u) << "for its whole wait";
            EXPECT_TRUE(codex.monitor.desk().answer(request.id, ClaudeDecision::Allow));
            EXPECT_EQ(harness.answer("codex-answers", request.id), "allow");
            codex.monitor.desk().jump(request.sessionId);
            EXPECT_EQ(harness.windows.activations(),
                std::vector<WindowId>{TwoCodexClients::window(row.asker)})
                << "Jump raises the window of the client that asked";
            break;
        }
        case After::HeldWhileAnotherCouldBeItsClient:
            EXPECT_TRUE(held) << "a guess drops no request";
            codex.refreshAfter(19);
            EXPECT_TRUE(codex.monitor.desk().pendingRequests().empty()) << "its wait is over";
            EXPECT_TRUE(codex.session(row.threadMadeAt)) << "the card, while a client could be its";
            harness.processes.remove(TwoCodexClients::pid(other));
            codex.refreshAfter(2);
            EXPECT_FALSE(codex.session(row.threadMadeAt));
            break;
        case After::Gone:
            EXPECT_FALSE(held);
            EXPECT_FALSE(codex.session(row.threadMadeAt));
            break;
        case After::HeldUntilItsWaitEnds:
            EXPECT_TRUE(held);
            codex.refreshAfter(17);
            EXPECT_TRUE(codex.session(row.threadMadeAt)) << "while its request can be answered";
            codex.refreshAfter(2);
            EXPECT_TRUE(codex.monitor.desk().pendingRequests().empty());
            EXPECT_FALSE(codex.session(row.threadMadeAt)) << "not for as long as the daemon lives";
            break;
        }
    }
}

TEST(CodexMonitorDaemonTest, ARequestIsHandedBackOnlyToATerminalCertainlyItsAskers)
{
    // The user works in the window in front: a request of its client is answered there, any
    // other shows on the island. Clients of one folder whose hooks the daemon runs cannot be
    // told apart for certain.
    const struct {
        const char *name;
        std::vector<TwoCodexClients::Client> clients;
        /// When the asker made its thread, in seconds after the first client started.
        double threadMadeAt;
        std::size_t inFront;
        bool handedBack;
    } rows[] = {
        {"two clients 2 s apart, the newer asks, the older in front", {{0}, {2}}, 2.8, 0, false},
        {"two clients 2 s apart, the newer asks and is in front", {{0}, {2}}, 2.8, 1, false},
        {"two clients 2 s apart, the older asks and is in front", {{0}, {2}}, 1.2, 0, false},
        {"the newer resumed a thread and asks, the older in front", {{0}, {30}}, 7, 0, false},
        {"a client alone in its folder asks and is in front", {{0}, {2, "/tmp"}}, 1.2, 0, true},
        {"a client alone in its folder asks, another in front", {{0}, {2, "/tmp"}}, 1.2, 1, false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        TwoCodexClients codex(row.clients);
        codex.harness.windows.setActiveProcess(TwoCodexClients::pid(row.inFront));
        codex.spool("ev", row.threadMadeAt, "UserPromptSubmit", "/home/ann/api");
        codex.spool("perm", row.threadMadeAt, "PermissionRequest", "/home/ann/api");
        codex.refreshAfter(0);
        EXPECT_EQ(codex.monitor.desk().pendingRequests().empty(), row.handedBack);
        EXPECT_EQ(codex.harness.answer("codex-answers", "5000-q1abcd"),
            row.handedBack ? std::optional<std::string>("pass") : std::nullopt);
    }
}

TEST_F(CodexMonitorTest, SessionsOfDeadClientsGo)
{
    spool("ev-4242-aB3dE9.json", payload("UserPromptSubmit"), clock.now());
    monitor.refresh();
    ASSERT_TRUE(session());
    processes.remove(4242);
    monitor.refresh();
    EXPECT_FALSE(session());
}

TEST_F(CodexMonitorTest, JumpActivatesOnlyAKnownProcess)
{
    windows.setWindow(4242, 0x3000001);
    json elsewhere = payload("Stop");
    elsewhere["cwd"] = "/home/ann/elsewhere"; // so no running client is adopted
    spool("ev-0-aB3dE9.json", elsewhere, clock.now());
    monitor.refresh();
    ASSERT_EQ(session()->status.kind, Kind::Finished);
    monitor.desk().jump(kSession);
    EXPECT_TRUE(windows.activations().empty()) << "pid 0 names no process";
    EXPECT_EQ(session()->status.kind, Kind::Idle) << "but the session is seen";

    spool("ev-4242-bB3dE9.json", payload("Stop"), clock.now());
    monitor.refresh();
    monitor.desk().jump(kSession);
    EXPECT_EQ(windows.activations(), std::vector<WindowId>{0x3000001});
}

TEST_F(CodexMonitorTest, StopDeletesTheSharedHeartbeatAndWatchesOnlyTheSpool)
{
    monitor.start();
    EXPECT_EQ(watcher.watched(), (std::multiset<std::filesystem::path>{spool()}));
    EXPECT_TRUE(exists(support() / "heartbeat"));
    monitor.start();
    EXPECT_EQ(watcher.watched().size(), 1u);
    monitor.stop();
    EXPECT_FALSE(exists(support() / "heartbeat"));
    EXPECT_TRUE(watcher.watched().empty());
    scheduler.advance(Seconds(10.0));
    EXPECT_FALSE(exists(support() / "heartbeat")) << "no loop left to write it again";
}

TEST_F(CodexMonitorTest, AnUnansweredRequestExpiresAfterTwentySeconds)
{
    monitor.start();
    spool("perm-4242-expire.json", permission(), clock.now() - 500ms);
    watcher.change(spool());
    ASSERT_EQ(monitor.desk().pendingRequests().size(), 1u);
    scheduler.advance(Seconds(19.4));
    EXPECT_EQ(monitor.desk().pendingRequests().size(), 1u);
    scheduler.advance(Seconds(0.2));
    EXPECT_TRUE(monitor.desk().pendingRequests().empty());
    EXPECT_FALSE(answer("codex-answers", "4242-expire"));
}

} // namespace
} // namespace brimlet
