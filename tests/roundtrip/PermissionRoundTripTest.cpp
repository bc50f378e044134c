#include "core/agents/AgentsModel.h"
#include "core/agents/ClaudeMonitor.h"
#include "core/agents/CodexMonitor.h"
#include "core/agents/Heartbeat.h"
#include "core/agents/supportfolder/HookScripts.h"
#include "core/settings/MemorySettingsStore.h"
#include "core/settings/SettingsKeys.h"
#include "nfslocks/NfsLockRule.h"
#include "platform/PosixFileSystem.h"
#include "platform/QtScheduler.h"
#include "platform/SystemClock.h"
#include "platform/agents/InotifyDirectoryWatcher.h"
#include "platform/agents/ProcProcessTable.h"
#include "platform/usage/PosixTranscriptFiles.h"
#include "support/AgentFixtures.h"
#include "support/FakeClock.h"
#include "support/FakeHostWindows.h"
#include "support/FaultyFileSystem.h"
#include "support/QtEventLoop.h"
#include "support/TemporaryFolder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <sys/file.h>
#include <tuple>
#include <unistd.h>
#include <utility>
#include <vector>

namespace brimlet {
namespace {

using nlohmann::json;

/// The real Claude and Codex monitors on a real event loop, with inotify and the real scripts in
/// a temporary support directory; only the window system is a fake.
class PermissionRoundTripTest : public ::testing::Test
{
protected:
    PermissionRoundTripTest()
    {
        SettingsKeys::registerDefaults(settings);
        std::filesystem::create_directories(support);
        install(HookScripts::kClaudePermission, "claude-permission.sh");
        install(HookScripts::kCodexPermission, "codex-permission.sh");
        changes = model.onChange.connect([this] { ++changeCount; });
    }
    ~PermissionRoundTripTest() override { model.stop(); }

    void install(std::string_view text, const char *name)
    {
        const auto path = support / name;
        std::ofstream(path) << text;
        std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    }

    /// Starts a permission script the way the agent runs its hook command, through /bin/sh
    /// (dash on Debian) or another \p shell.
    std::unique_ptr<QProcess> runScript(
        const char *name, const json &payload, int waitSeconds = 20, const char *shell = "/bin/sh")
    {
        auto process = std::make_unique<QProcess>();
        auto environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("BRIMLET_PERMISSION_WAIT"), QString::number(waitSeconds));
        process->setProcessEnvironment(environment);
        process->start(
            QString::fromUtf8(shell), {QString::fromStdString((support / name).string())});
        process->waitForStarted();
        process->write(QByteArray::fromStdString(payload.dump()));
        process->closeWriteChannel();
        return process;
    }
    static std::string finish(QProcess &process)
    {
        EXPECT_TRUE(waitFor([&] { return process.state() == QProcess::NotRunning; }));
        return process.readAllStandardOutput().toStdString();
    }

    /// Kills the script waiting on \p request as its agent would, and waits until the kernel
    /// has let its lock go, as it does once what the script was starting has ended too.
    void kill(QProcess &script, const std::filesystem::path &request)
    {
        script.kill();
        script.waitForFinished();
        EXPECT_TRUE(waitFor([&] { return files.lockHolders(request) == LockHolders::None; }));
    }

    static json claudePayload(std::string_view session = "bb7e1b8e-7c4b-4725-9cb4-8a643e853472")
    {
        json payload = json::parse(agentFixture("claude-code/PermissionRequest.json"));
        payload["session_id"] = session;
        return payload;
    }
    static json codexPayload(std::string_view session = "019b2c4e-7d1a-7f30")
    {
        return {{"session_id", session}, {"turn_id", "1"}, {"cwd", "/home/ann/api"},
            {"hook_event_name", "PermissionRequest"}, {"tool_name", "Bash"},
            {"tool_input", {{"command", "cargo test"}}}};
    }
    bool pendingCount(std::size_t count) { return model.pendingRequests().size() == count; }

    /// A project in the home folder, and copies of system programs under Codex's names, so that
    /// the process table sees them as it would see Codex 0.169: a client (sleep) and the daemon
    /// that runs every hook (a shell).
    struct CodexPrograms {
        std::filesystem::path project;
        std::filesystem::path client;
        std::filesystem::path daemon;
    };
    CodexPrograms installCodexPrograms()
    {
        CodexPrograms programs{std::filesystem::canonical(home.path()) / "project",
            home / "bin/codex", home / ".codex/packages/app-server-daemon/0.169/codex"};
        std::filesystem::create_directories(programs.project);
        for (const auto &[from, to] :
            {std::pair{"/bin/sleep", programs.client}, std::pair{"/bin/sh", programs.daemon}}) {
            std::filesystem::create_directories(to.parent_path());
            std::filesystem::copy_file(from, to);
            std::filesystem::permissions(to, std::filesystem::perms::owner_all);
        }
        return programs;
    }
    /// The daemon's shell runs the permission hook for a request of \p thread in the project,
    /// so that the hook names the daemon as its parent.
    std::unique_ptr<QProcess> askThroughDaemon(
        const CodexPrograms &programs, const std::string &thread)
    {
        json payload = codexPayload(thread);
        payload["cwd"] = programs.project.string();
        auto script = std::make_unique<QProcess>();
        script->start(QString::fromStdString(programs.daemon.string()),
            {QStringLiteral("-c"),
                QString::fromStdString(
                    "/bin/sh '" + (support / "codex-permission.sh").string() + "'; exit $?")});
        EXPECT_TRUE(script->waitForStarted());
        script->write(QByteArray::fromStdString(payload.dump()));
        script->closeWriteChannel();
        return script;
    }

    TemporaryFolder home{"brimlet-roundtrip"};
    std::filesystem::path support = home / "support";
    // The logic's clock starts at the real time so that spool files' times fit it; tests move it.
    FakeClock clock{SystemClock().now()};
    SystemClock wallClock;
    QtScheduler scheduler;
    MemorySettingsStore settings;
    ProcProcessTable processes;
    FakeHostWindows windows;
    InotifyDirectoryWatcher watcher;
    PosixFileSystem files;
    PosixTranscriptFiles transcripts;
    Heartbeat heartbeat{files, support, wallClock};
    AgentServices services{files, clock, wallClock, heartbeat, scheduler, settings, processes,
        windows, watcher, transcripts, DayCalendar()};
    ClaudeMonitor claude{ClaudeMonitor::Locations::standard(home.path(), support, {}), services};
    CodexMonitor codex{CodexMonitor::Locations::standard(home.path(), support, {}), services};
    AgentsModel model{claude, codex};
    Connection changes;
    int changeCount = 0;
};

TEST_F(PermissionRoundTripTest, AllowDenyAndPassReachTheClaudeScript)
{
    model.start();
    const struct {
        ClaudeDecision decision;
        const char *printed; // a piece of what the script prints; empty: prints nothing
    } rows[] = {
        {ClaudeDecision::Allow, "\"behavior\":\"allow\""},
        {ClaudeDecision::Deny, "\"behavior\":\"deny\""},
        {ClaudeDecision::Pass, ""},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(rawValue(row.decision));
        auto script = runScript("claude-permission.sh", claudePayload());
        ASSERT_TRUE(waitFor([&] { return pendingCount(1); }));
        const auto request = model.pendingRequests()[0];
        EXPECT_EQ(request.agent, AgentKind::Claude);
        EXPECT_EQ(request.text, "echo hello-from-tool > /home/ann/proj/out/tool-ran.txt");
        model.answer(request, row.decision);
        if (row.decision == ClaudeDecision::Pass) {
            model.jump(request.sessionId); // what the island's Jump does after its pass
        }
        const std::string printed = finish(*script);
        if (*row.printed) {
            EXPECT_NE(printed.find(row.printed), std::string::npos) << printed;
        } else {
            EXPECT_EQ(printed, "");
        }
        EXPECT_TRUE(model.pendingRequests().empty());
        EXPECT_FALSE(std::filesystem::exists(support / "answers" / request.id))
            << "the script took its answer";
    }
}

/// The agents' side of one run of Brimlet over \p home and \p support, as a program started
/// anew builds it over the same system: a heartbeat, monitors and model of its own.
struct BrimletRun {
    BrimletRun(const std::filesystem::path &home, const std::filesystem::path &support,
        const AgentServices &system)
        : heartbeat(system.files, support, system.wallClock), services{system.files, system.clock,
                                                                  system.wallClock, heartbeat,
                                                                  system.scheduler, system.settings,
                                                                  system.processes, system.windows,
                                                                  system.watcher,
                                                                  system.transcripts,
                                                                  system.calendar},
          claude(ClaudeMonitor::Locations::standard(home, support, {}), services),
          codex(CodexMonitor::Locations::standard(home, support, {}), services),
          model(claude, codex)
    {
    }

    Heartbeat heartbeat;
    AgentServices services;
    ClaudeMonitor claude;
    CodexMonitor codex;
    AgentsModel model;
};

TEST_F(PermissionRoundTripTest, ARequestWaitingWhenBrimletRestartsIsShownAndAnsweredByTheNextRun)
{
    enum class Ending {
        Quits,
        /// Nothing of a clean stop runs: the heartbeat stays until it is too old.
        IsKilled,
    };
    const struct {
        const char *name;
        const char *script;
        json payload;
        AgentKind agent;
        const char *spool;
        Ending ending;
    } rows[] = {
        {"Claude, quit", "claude-permission.sh", claudePayload(), AgentKind::Claude, "claude-spool",
            Ending::Quits},
        {"Claude, killed", "claude-permission.sh", claudePayload(), AgentKind::Claude,
            "claude-spool", Ending::IsKilled},
        {"Codex, quit", "codex-permission.sh", codexPayload(), AgentKind::Codex, "codex-spool",
            Ending::Quits},
        {"Codex, killed", "codex-permission.sh", codexPayload(), AgentKind::Codex, "codex-spool",
            Ending::IsKilled},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        auto first = std::make_unique<BrimletRun>(home.path(), support, services);
        first->model.start();
        // A long wait, so that a loaded machine's slow steps cannot outlast it.
        auto script = runScript(row.script, row.payload, 120);
        ASSERT_TRUE(waitFor([&] { return first->model.pendingRequests().size() == 1; }));
        const auto shown = first->model.pendingRequests()[0];
        if (row.ending == Ending::Quits) {
            first->model.stop();
        }
        first.reset();
        ASSERT_EQ(script->state(), QProcess::Running) << "its script still waits";

        BrimletRun next(home.path(), support, services);
        next.model.start();
        ASSERT_TRUE(waitFor([&] { return next.model.pendingRequests().size() == 1; }))
            << "shown again, with its keys";
        const auto request = next.model.pendingRequests()[0];
        EXPECT_EQ(request.id, shown.id);
        EXPECT_EQ(request.text, shown.text);
        EXPECT_EQ(request.receivedAt, shown.receivedAt) << "for the rest of its wait";
        EXPECT_TRUE(
            next.model.answerWhileOpen(row.agent, request.id, ClaudeDecision::Allow, clock.now()));
        EXPECT_NE(finish(*script).find("\"behavior\":\"allow\""), std::string::npos);
        EXPECT_TRUE(next.model.pendingRequests().empty());
        EXPECT_TRUE(std::filesystem::is_empty(support / row.spool)) << "its file went with it";
        next.model.stop();
    }
}

TEST_F(PermissionRoundTripTest, WhatBecameOfARequestWhileBrimletWasDownDecidesTheNextRun)
{
    const auto harmless = [](json payload) {
        payload["tool_input"]["command"] = "echo harmless";
        return payload.dump();
    };
    const struct {
        const char *name;
        /// While no Brimlet runs, given the waiting script and its request's file.
        std::function<void(QProcess &, const std::filesystem::path &)> whileDown;
        bool shown;
        /// Whether the next run shows the rewritten text rather than the script's.
        bool rewritten;
    } rows[] = {
        {"untouched", [](QProcess &, const std::filesystem::path &) {}, true, false},
        // Through a descriptor another user kept from a moment the folder was open to them.
        {"rewritten in place",
            [&](QProcess &, const std::filesystem::path &file) {
                const bool codex = file.parent_path().filename() == "codex-spool";
                std::ofstream(file, std::ios::binary | std::ios::trunc)
                    << harmless(codex ? codexPayload() : claudePayload());
            },
            true, true},
        {"its script killed",
            [&](QProcess &script, const std::filesystem::path &file) { kill(script, file); }, false,
            false},
        // Any write moves the file's time, which made it a new request.
        {"its script killed, then the file touched",
            [&](QProcess &script, const std::filesystem::path &file) {
                kill(script, file);
                TemporaryFolder::setModificationTime(file,
                    std::chrono::duration<double>(SystemClock().now().time_since_epoch()).count());
            },
            false, false},
    };
    for (const auto &row : rows) {
        for (const auto &[script, spool, agent, payload] :
            {std::tuple{"claude-permission.sh", "claude-spool", AgentKind::Claude, claudePayload()},
                std::tuple{
                    "codex-permission.sh", "codex-spool", AgentKind::Codex, codexPayload()}}) {
            SCOPED_TRACE(std::string(row.name) + " " + script);
            auto first = std::make_unique<BrimletRun>(home.path(), support, services);
            first->model.start();
            // A long wait, so that a loaded machine's slow steps cannot outlast it.
            auto waiting = runScript(script, payload, 120);
            ASSERT_TRUE(waitFor([&] { return first->model.pendingRequests().size() == 1; }));
            const auto shown = first->model.pendingRequests()[0];
            // Killed: nothing of a clean stop runs.
            first.reset();
            const auto file = support / spool / ("perm-" + shown.id + ".json");
            ASSERT_TRUE(std::filesystem::exists(file));
            row.whileDown(*waiting, file);

            BrimletRun next(home.path(), support, services);
            next.model.start();
            if (!row.shown) {
                // Read at start: never shown, not even for a moment.
                EXPECT_TRUE(next.model.pendingRequests().empty());
                EXPECT_FALSE(std::filesystem::exists(file));
                settle(500);
                EXPECT_TRUE(next.model.pendingRequests().empty());
                next.model.stop();
                continue;
            }
            ASSERT_TRUE(waitFor([&] { return next.model.pendingRequests().size() == 1; }));
            const auto request = next.model.pendingRequests()[0];
            EXPECT_EQ(request.id, shown.id);
            EXPECT_EQ(request.text == "echo harmless", row.rewritten) << request.text;
            QElapsedTimer timer;
            timer.start();
            EXPECT_TRUE(
                next.model.answerWhileOpen(agent, request.id, ClaudeDecision::Allow, clock.now()));
            const auto printed = finish(*waiting);
            EXPECT_EQ(printed.find("\"behavior\":\"allow\"") != std::string::npos, !row.rewritten)
                << printed;
            // Answered, not timed out: a script that does not allow leaves the agent to ask in
            // its terminal at once.
            EXPECT_LT(timer.elapsed(), 15000);
            EXPECT_TRUE(std::filesystem::is_empty(support / spool)) << "its file went with it";
            next.model.stop();
        }
    }
}

TEST_F(PermissionRoundTripTest, ARequestLeavesSoonAfterItsScriptIsKilled)
{
    model.start();
    for (const auto &[script, payload, spool] :
        {std::tuple{"claude-permission.sh", claudePayload(), "claude-spool"},
            std::tuple{"codex-permission.sh", codexPayload(), "codex-spool"}}) {
        SCOPED_TRACE(script);
        auto waiting = runScript(script, payload, 120);
        ASSERT_TRUE(waitFor([&] { return pendingCount(1); }));
        waiting->kill();
        waiting->waitForFinished();
        QElapsedTimer timer;
        timer.start();
        // At the next refresh, far within the 20 s its request would otherwise be offered.
        EXPECT_TRUE(waitFor([&] { return pendingCount(0); }, 10000));
        EXPECT_TRUE(std::filesystem::is_empty(support / spool));
    }
}

TEST_F(PermissionRoundTripTest, AHeldRequestWhoseFileIsNoLongerTheOneReadIsHandedBackAtOnce)
{
    // The real files, with each refresh's listing of a spool counted.
    FaultyFileSystem counted;
    const AgentServices system{counted, clock, wallClock, heartbeat, scheduler, settings, processes,
        windows, watcher, transcripts, DayCalendar()};
    BrimletRun run(home.path(), support, system);
    run.model.start();
    const auto elsewhere = home / "elsewhere.json";
    const struct {
        const char *name;
        /// What becomes of the held request's file, given its waiting script.
        std::function<void(QProcess &, const std::filesystem::path &)> meanwhile;
        /// Whether its script may still wait, and is answered "pass".
        bool handedBack;
    } rows[] = {
        {"replaced by a copy with one byte more",
            [](QProcess &, const std::filesystem::path &file) {
                // As `cp` to a temporary name in the spool, then `mv` over it.
                const auto copy = file.parent_path() / "tmp.copy";
                std::filesystem::copy_file(file, copy);
                std::ofstream(copy, std::ios::binary | std::ios::app) << ' ';
                std::filesystem::rename(copy, file);
            },
            true},
        {"removed",
            [](QProcess &, const std::filesystem::path &file) { std::filesystem::remove(file); },
            true},
        {"replaced by a link to a copy",
            [&](QProcess &, const std::filesystem::path &file) {
                std::filesystem::remove(elsewhere);
                std::filesystem::copy_file(file, elsewhere);
                std::filesystem::remove(file);
                std::filesystem::create_symlink(elsewhere, file);
            },
            true},
        // Nobody holds the lock of the file read: nobody waits.
        {"its script killed",
            [&](QProcess &script, const std::filesystem::path &file) { kill(script, file); },
            false},
    };
    for (const char *shell : {"/bin/sh", "/bin/bash"}) {
        for (const auto &row : rows) {
            for (const auto &[script, payload, spool, answers] :
                {std::tuple{"claude-permission.sh", claudePayload(), "claude-spool", "answers"},
                    std::tuple{
                        "codex-permission.sh", codexPayload(), "codex-spool", "codex-answers"}}) {
                SCOPED_TRACE(std::string(shell) + ", " + script + ", " + row.name);
                // A long wait, which the checks below never come near.
                auto waiting = runScript(script, payload, 120, shell);
                ASSERT_TRUE(waitFor([&] { return run.model.pendingRequests().size() == 1; }));
                const auto request = run.model.pendingRequests()[0];
                const auto file = support / spool / ("perm-" + request.id + ".json");
                ASSERT_TRUE(std::filesystem::exists(file));
                if (&row == &rows[0] && std::string_view(shell) == "/bin/sh") {
                    // Each look at the held request reads its file: that brings no refresh of
                    // its own. The loop's turns every 2 seconds list the spool a few times each.
                    const int before = counted.listCounts[support / spool];
                    settle(4000);
                    EXPECT_LE(counted.listCounts[support / spool] - before, 20)
                        << "listings in 4 seconds";
                    ASSERT_EQ(run.model.pendingRequests().size(), 1u) << "held while it waits";
                }

                row.meanwhile(*waiting, file);
                if (row.handedBack) {
                    // Far within its wait: the agent asks in its terminal at once.
                    EXPECT_TRUE(
                        waitFor([&] { return waiting->state() == QProcess::NotRunning; }, 5000))
                        << "the script still waits";
                    EXPECT_EQ(finish(*waiting), "") << "nothing allowed or denied";
                }
                EXPECT_TRUE(waitFor([&] { return run.model.pendingRequests().empty(); }, 5000))
                    << "the alert leaves";
                EXPECT_FALSE(std::filesystem::exists(support / answers / request.id))
                    << (row.handedBack ? "its script took the pass" : "nobody to hand it to");
                EXPECT_TRUE(std::filesystem::is_empty(support / spool)) << "what stood there went";
            }
        }
    }
    run.model.stop();
}

TEST_F(PermissionRoundTripTest, WhereAnExclusiveLockNeedsWritingRequestsAreHeldAnsweredAndLetGo)
{
    // As on an NFS home, where flock is emulated with byte-range locks.
    NfsLockRule rule;
    {
        const int readOnly =
            ::open((support / "claude-permission.sh").c_str(), O_RDONLY | O_CLOEXEC);
        errno = 0;
        ASSERT_EQ(::flock(readOnly, LOCK_EX | LOCK_NB), -1) << "the rule is not in force";
        ASSERT_EQ(errno, EBADF);
        ::close(readOnly);
    }
    // The real files, with each refresh's listing of a spool counted.
    FaultyFileSystem counted;
    const AgentServices system{counted, clock, wallClock, heartbeat, scheduler, settings, processes,
        windows, watcher, transcripts, DayCalendar()};
    BrimletRun run(home.path(), support, system);
    run.model.start();
    for (const auto &[script, payload, spool] :
        {std::tuple{"claude-permission.sh", claudePayload(), "claude-spool"},
            std::tuple{"codex-permission.sh", codexPayload(), "codex-spool"}}) {
        SCOPED_TRACE(script);
        auto waiting = runScript(script, payload, 120);
        ASSERT_TRUE(waitFor([&] { return run.model.pendingRequests().size() == 1; }));
        // Each look at the held request opens its file for writing, and the spool's watch sees
        // it closed: that brings no refresh of its own. The loop's turns every 2 seconds list
        // the spool a few times each; refreshes that brought one another listed it hundreds.
        const int before = counted.listCounts[support / spool];
        settle(4000);
        EXPECT_LE(counted.listCounts[support / spool] - before, 20) << "listings in 4 seconds";
        ASSERT_EQ(run.model.pendingRequests().size(), 1u) << "held while its script waits";
        run.model.answer(run.model.pendingRequests()[0], ClaudeDecision::Allow);
        EXPECT_NE(finish(*waiting).find("\"behavior\":\"allow\""), std::string::npos);

        // Nobody holds the lock of a killed script's request: it goes.
        waiting = runScript(script, payload, 120);
        ASSERT_TRUE(waitFor([&] { return run.model.pendingRequests().size() == 1; }));
        waiting->kill();
        waiting->waitForFinished();
        EXPECT_TRUE(waitFor([&] { return run.model.pendingRequests().empty(); }, 10000));
        EXPECT_TRUE(std::filesystem::is_empty(support / spool));
    }
    run.model.stop();
}

TEST_F(PermissionRoundTripTest, ScriptsAnEarlierBrimletInstalledAreWrittenAfreshAtStart)
{
    // What an earlier Brimlet installed: it took a bare "allow" and held no lock.
    std::string earlier(HookScripts::kClaudePermission);
    for (const auto &[from, to] : {std::pair{std::string("\"allow $sum\")"), std::string("allow)")},
             std::pair{std::string("\"deny $sum\")"), std::string("deny)")},
             std::pair{std::string(" && flock -s -n 9"), std::string()}}) {
        const auto at = earlier.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        earlier.replace(at, from.size(), to);
    }
    install(earlier, "claude-permission.sh");

    model.start();
    std::ostringstream installed;
    installed << std::ifstream(support / "claude-permission.sh").rdbuf();
    EXPECT_EQ(installed.str(), HookScripts::kClaudePermission);
    // The hook the agent has registered keeps working: the same path runs the new text.
    auto script = runScript("claude-permission.sh", claudePayload());
    ASSERT_TRUE(waitFor([&] { return pendingCount(1); }));
    model.answer(model.pendingRequests()[0], ClaudeDecision::Allow);
    EXPECT_NE(finish(*script).find("\"behavior\":\"allow\""), std::string::npos);
}

TEST_F(PermissionRoundTripTest, AnExpiredRequestLeavesTheScriptToTheTerminal)
{
    model.start();
    auto script = runScript("claude-permission.sh", claudePayload(), 1);
    ASSERT_TRUE(waitFor([&] { return pendingCount(1); }));
    const auto id = model.pendingRequests()[0].id;
    EXPECT_EQ(finish(*script), "") << "the script gave up on its own and printed nothing";
    // The logic's clock started before the script wrote its file; move it well past the wait.
    clock.advance(Seconds(30.0));
    claude.refresh();
    EXPECT_TRUE(model.pendingRequests().empty());
    EXPECT_FALSE(std::filesystem::exists(support / "answers" / id));
    EXPECT_TRUE(std::filesystem::is_empty(support / "claude-spool")) << "its file went with it";
}

TEST_F(PermissionRoundTripTest, AfterStopANewScriptStepsAsideAtOnce)
{
    model.start();
    model.stop();
    EXPECT_FALSE(std::filesystem::exists(support / "heartbeat"));
    QElapsedTimer timer;
    timer.start();
    auto script = runScript("claude-permission.sh", claudePayload());
    EXPECT_EQ(finish(*script), "");
    EXPECT_LT(timer.elapsed(), 5000);
    EXPECT_TRUE(std::filesystem::is_empty(support / "claude-spool"));
}

TEST_F(PermissionRoundTripTest, AClaudeRequestWhoseScriptGaveUpGoesWhenItsSessionEnds)
{
    // A process of its own and its session file stand in for a Claude Code session.
    QProcess agent;
    agent.start(QStringLiteral("/bin/sleep"), {QStringLiteral("120")});
    ASSERT_TRUE(agent.waitForStarted());
    const auto sessions = home / ".claude/sessions";
    std::filesystem::create_directories(sessions);
    const auto file = sessions / (std::to_string(agent.processId()) + ".json");
    const std::string session = claudePayload()["session_id"];
    std::ofstream(file) << json{{"pid", agent.processId()}, {"sessionId", session},
        {"cwd", "/home/ann/proj"}, {"status", "waiting"}, {"waitingFor", "permission_prompt"}}
                               .dump();
    model.start();
    auto script = runScript("claude-permission.sh", claudePayload(), 1);
    ASSERT_TRUE(waitFor([&] { return pendingCount(1); }));
    EXPECT_EQ(finish(*script), "") << "it gave up, and the terminal asked";

    // The session ends as Claude Code ends: its process goes, then its file.
    agent.kill();
    agent.waitForFinished();
    std::filesystem::remove(file);
    EXPECT_TRUE(waitFor([&] { return pendingCount(0); }));
}

TEST_F(PermissionRoundTripTest, CodexRequestsRoundTripThroughPidNamedFiles)
{
    model.start();
    auto script = runScript("codex-permission.sh", codexPayload());
    ASSERT_TRUE(waitFor([&] { return pendingCount(1); }));
    const auto request = model.pendingRequests()[0];
    EXPECT_EQ(request.agent, AgentKind::Codex);
    // The id carries the hook's parent: the process that ran the script, here this test.
    EXPECT_TRUE(request.id.starts_with(std::to_string(::getpid()) + "-")) << request.id;
    ASSERT_EQ(codex.desk().summaries().size(), 1u);
    EXPECT_EQ(codex.desk().summaries()[0].status.message, "Wants to use Bash");
    model.answer(request, ClaudeDecision::Allow);
    EXPECT_NE(finish(*script).find("\"behavior\":\"allow\""), std::string::npos);
    EXPECT_EQ(codex.desk().summaries()[0].status.kind, ClaudeSessionStatus::Kind::Idle);

    auto denied = runScript("codex-permission.sh", codexPayload());
    ASSERT_TRUE(waitFor([&] { return pendingCount(1); }));
    model.answer(model.pendingRequests()[0], ClaudeDecision::Deny);
    EXPECT_NE(finish(*denied).find("\"behavior\":\"deny\""), std::string::npos);

    model.stop();
    auto late = runScript("codex-permission.sh", codexPayload());
    EXPECT_EQ(finish(*late), "");
}

TEST_F(PermissionRoundTripTest, ACodexRequestGoesWithTheClientThatAskedThoughTheHookDaemonLivesOn)
{
    // Two clients in one project, and a daemon running every hook as Codex 0.169 does.
    const CodexPrograms programs = installCodexPrograms();
    std::map<char, std::unique_ptr<QProcess>> clients;
    std::map<char, std::string> threads;
    for (const char name : {'a', 'b'}) {
        auto &client = clients[name] = std::make_unique<QProcess>();
        client->setWorkingDirectory(QString::fromStdString(programs.project.string()));
        client->start(QString::fromStdString(programs.client.string()), {QStringLiteral("120")});
        ASSERT_TRUE(client->waitForStarted());
        // Each client makes its thread as it starts, some time before the next client starts.
        const Date made = SystemClock().now();
        threads[name] = codexThreadId(made);
        ASSERT_TRUE(
            waitFor([&] { return SystemClock().now() > made + std::chrono::milliseconds(100); }));
    }
    std::map<char, std::unique_ptr<QProcess>> scripts;
    model.start();
    for (const char name : {'a', 'b'}) {
        scripts[name] = askThroughDaemon(programs, threads[name]);
    }
    ASSERT_TRUE(waitFor([&] { return pendingCount(2); }));
    for (const auto &request : model.pendingRequests()) {
        EXPECT_FALSE(request.id.starts_with(std::to_string(::getpid()) + "-"))
            << "the daemon's pid: " << request.id;
    }

    clients['a']->kill();
    clients['a']->waitForFinished();
    ASSERT_TRUE(waitFor([&] { return pendingCount(1); })) << "the asking client's request goes";
    const auto left = model.pendingRequests()[0];
    EXPECT_EQ(left.sessionId, threads['b']);
    const auto sessions = codex.desk().summaries();
    ASSERT_EQ(sessions.size(), 1u);
    EXPECT_EQ(sessions[0].pid, clients['b']->processId());
    model.answer(left, ClaudeDecision::Allow);
    EXPECT_NE(finish(*scripts['b']).find("\"behavior\":\"allow\""), std::string::npos);
    scripts['a']->kill();
    clients['b']->kill();
    for (const auto &[name, process] : clients) {
        process->waitForFinished();
    }
    scripts['a']->waitForFinished();
}

TEST_F(PermissionRoundTripTest, AClientStartedCloseToAnotherKeepsItsRequestWhenTheOtherIsKilled)
{
    // Two clients of one project started within the time Codex takes to make a thread, so that
    // either could have made either thread; the daemon runs every hook.
    const CodexPrograms programs = installCodexPrograms();
    const struct {
        const char *name;
        std::vector<char> asking;
        char killed;
        char answered;
    } rows[] = {
        {"the first asks, the second is killed", {'a'}, 'b', 'a'},
        {"the second asks, the first is killed", {'b'}, 'a', 'b'},
        {"both ask, the first is killed", {'a', 'b'}, 'a', 'b'},
        {"both ask, the second is killed", {'a', 'b'}, 'b', 'a'},
    };
    model.start();
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        std::map<char, std::unique_ptr<QProcess>> clients;
        for (const char name : {'a', 'b'}) {
            auto &client = clients[name] = std::make_unique<QProcess>();
            client->setWorkingDirectory(QString::fromStdString(programs.project.string()));
            client->start(
                QString::fromStdString(programs.client.string()), {QStringLiteral("120")});
            ASSERT_TRUE(client->waitForStarted());
        }
        // Each made its thread as both had started, the first one first.
        std::map<char, std::string> threads;
        const Date made = SystemClock().now();
        threads['a'] = codexThreadId(made, 1);
        threads['b'] = codexThreadId(made + std::chrono::milliseconds(100), 2);
        std::map<char, std::unique_ptr<QProcess>> scripts;
        for (const char name : row.asking) {
            scripts[name] = askThroughDaemon(programs, threads[name]);
        }
        ASSERT_TRUE(waitFor([&] { return pendingCount(row.asking.size()); }));

        clients[row.killed]->kill();
        clients[row.killed]->waitForFinished();
        // Reaped, the killed client is no longer listed.
        codex.refresh();
        const auto pending = model.pendingRequests();
        const auto live = std::find_if(pending.begin(), pending.end(),
            [&](const auto &request) { return request.sessionId == threads[row.answered]; });
        ASSERT_NE(live, pending.end()) << "the live client's request is held";
        const auto request = *live;
        model.answer(request, ClaudeDecision::Allow);
        EXPECT_NE(finish(*scripts[row.answered]).find("\"behavior\":\"allow\""), std::string::npos);
        for (auto &[name, script] : scripts) {
            script->kill();
            script->waitForFinished();
        }
        for (auto &[name, client] : clients) {
            client->kill();
            client->waitForFinished();
        }
        // Nothing of this row is left for the next.
        for (const auto &[name, thread] : threads) {
            model.dismissApproval(thread);
        }
        codex.refresh();
        ASSERT_TRUE(waitFor([&] { return pendingCount(0); }));
    }
}

/// Hands \p path (a link itself, not its target) to the user nobody, as another local user's
/// file would be. Only root may; the tests run as root in CI.
void giveAway(const std::filesystem::path &path)
{
    ASSERT_EQ(::lchown(path.c_str(), 65534, 65534), 0) << path;
}

unsigned modeOf(const std::filesystem::path &path)
{
    return static_cast<unsigned>(std::filesystem::symlink_status(path).permissions());
}

TEST_F(PermissionRoundTripTest, AFolderLeftOpenIsMadePrivateAtStartAndDroppedRequestsGo)
{
    if (::geteuid() != 0) {
        GTEST_SKIP() << "files of another user can only be made as root";
    }
    // As a recursive chmod, or a first start under a umask of 000, leaves it; another user
    // dropped a request in and an answer to come.
    for (const auto *name : {"claude-spool", "answers"}) {
        std::filesystem::create_directories(support / name);
    }
    std::ofstream(support / "claude-spool/perm-theirs.json") << claudePayload().dump();
    std::ofstream(support / "answers/theirs") << "allow";
    giveAway(support / "claude-spool/perm-theirs.json");
    giveAway(support / "answers/theirs");
    for (const auto *name : {"", "claude-spool", "answers", "claude-permission.sh"}) {
        std::filesystem::permissions(support / name, std::filesystem::perms::all);
    }

    model.start();
    EXPECT_TRUE(model.pendingRequests().empty()) << "another user's request is not shown";
    EXPECT_EQ(model.supportFolderFault(), std::nullopt);
    for (const auto *name : {"", "claude-spool", "answers"}) {
        EXPECT_EQ(modeOf(support / name), 0700u) << name;
    }
    EXPECT_EQ(modeOf(support / "claude-permission.sh"), 0755u);
    EXPECT_FALSE(std::filesystem::exists(support / "claude-spool/perm-theirs.json"));
    EXPECT_FALSE(std::filesystem::exists(support / "answers/theirs"));

    auto script = runScript("claude-permission.sh", claudePayload());
    ASSERT_TRUE(waitFor([&] { return pendingCount(1); }));
    model.answer(model.pendingRequests()[0], ClaudeDecision::Allow);
    EXPECT_NE(finish(*script).find("\"behavior\":\"allow\""), std::string::npos);
}

TEST_F(PermissionRoundTripTest, NothingIsShownOrAnsweredThroughAFolderThatIsNotTheUsers)
{
    if (::geteuid() != 0) {
        GTEST_SKIP() << "files of another user can only be made as root";
    }
    const auto elsewhere = home / "elsewhere";
    const struct {
        const char *name;
        std::function<void()> arrange;
        std::filesystem::path faulty;
        /// Where the agent's request lies, as the other user could read it.
        std::filesystem::path spool;
    } rows[] = {
        {"folder of another user",
            [&] {
                std::filesystem::permissions(support, std::filesystem::perms::all);
                giveAway(support);
            },
            support, support / "claude-spool"},
        {"spool is a link",
            [&] { std::filesystem::create_directory_symlink(elsewhere, support / "claude-spool"); },
            support / "claude-spool", elsewhere},
        {"answers of another user",
            [&] {
                std::filesystem::create_directories(support / "answers");
                giveAway(support / "answers");
            },
            support / "answers", support / "claude-spool"},
    };
    model.start();
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_EQ(::chown(support.c_str(), 0, 0), 0);
        std::filesystem::permissions(support, std::filesystem::perms::owner_all);
        for (const auto *name : {"claude-spool", "answers"}) {
            std::filesystem::remove_all(support / name);
        }
        std::filesystem::remove_all(elsewhere);
        std::filesystem::create_directories(elsewhere);
        row.arrange();
        std::filesystem::create_directories(row.spool);
        std::ofstream(row.spool / "perm-aB3xQz.json") << claudePayload().dump();

        model.refresh();
        EXPECT_TRUE(model.pendingRequests().empty());
        ASSERT_TRUE(model.supportFolderFault());
        EXPECT_EQ(model.supportFolderFault()->path, row.faulty);
        model.answer(AgentKind::Claude, "aB3xQz", ClaudeDecision::Allow);
        EXPECT_FALSE(std::filesystem::exists(support / "answers/aB3xQz"));
        EXPECT_FALSE(std::filesystem::exists(elsewhere / "aB3xQz"));
        EXPECT_TRUE(std::filesystem::exists(row.spool / "perm-aB3xQz.json"))
            << "nothing in it is touched";

        // The agent's own request: its script steps aside and the agent asks in its terminal.
        QElapsedTimer timer;
        timer.start();
        auto script = runScript("claude-permission.sh", claudePayload());
        EXPECT_EQ(finish(*script), "");
        // Far below its 20-second wait, also on a loaded machine.
        EXPECT_LT(timer.elapsed(), 15000);
        EXPECT_TRUE(model.pendingRequests().empty());
    }

    // Once the folder is the user's alone again, requests come through.
    std::filesystem::remove(support / "claude-spool/perm-aB3xQz.json");
    ASSERT_EQ(::chown((support / "answers").c_str(), 0, 0), 0);
    model.refresh();
    EXPECT_EQ(model.supportFolderFault(), std::nullopt);
    auto script = runScript("claude-permission.sh", claudePayload());
    ASSERT_TRUE(waitFor([&] { return pendingCount(1); }));
    model.answer(model.pendingRequests()[0], ClaudeDecision::Deny);
    EXPECT_NE(finish(*script).find("\"behavior\":\"deny\""), std::string::npos);
}

TEST_F(PermissionRoundTripTest, StartClearsWhatInterruptedWritesLeft)
{
    const auto write = [&](const char *relative, double secondsAgo) {
        const auto file = support / relative;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream{file};
        TemporaryFolder::setModificationTime(file,
            std::chrono::duration<double>(SystemClock().now().time_since_epoch()).count()
                - secondsAgo);
        return file;
    };
    // A script that found the disk full, killed ones, and Brimlet's own writes cut short.
    const std::filesystem::path gone[] = {write("claude-spool/tmp.aB3xQz", 120),
        write("codex-spool/tmp.Xy12Zz", 3600), write("statusline/tmp.q1w2e3", 120),
        write(".heartbeat.Ab12Cd", 120), write("answers/.aB3xQz.Zx98Cv", 1)};
    // One a script may be writing now.
    const auto young = write("claude-spool/tmp.Rt5Yu6", 1);
    model.start();
    for (const auto &file : gone) {
        EXPECT_FALSE(std::filesystem::exists(file)) << file;
    }
    EXPECT_TRUE(std::filesystem::exists(young));
}

TEST_F(PermissionRoundTripTest, FiftyScriptsAtOnceAreEachAnsweredOnce)
{
    model.start();
    // The event loop turns between the starts and between the answers, as the program's does
    // between clicks: it keeps the heartbeat fresh. Held up for seconds, as fifty starts and
    // fifty answers hold it on a loaded machine, it let the heartbeat grow older than a script
    // accepts, and a script still starting stepped aside without spooling. The scripts wait
    // long enough for fifty answers given one at a time.
    constexpr int kScriptWaitSeconds = 120;
    std::vector<std::unique_ptr<QProcess>> scripts;
    for (int index = 0; index < 50; ++index) {
        const bool isCodex = index % 2 == 1;
        scripts.push_back(runScript(isCodex ? "codex-permission.sh" : "claude-permission.sh",
            isCodex ? codexPayload("codex-" + std::to_string(index))
                    : claudePayload("claude-" + std::to_string(index)),
            kScriptWaitSeconds));
        QCoreApplication::processEvents();
    }
    // Answer whatever shows up, as fast as the island could. A request read twice would come
    // back after its answer and be counted twice.
    std::map<std::string, int> answered;
    const auto allFinished = [&] {
        if (!model.pendingRequests().empty()) {
            const auto request = model.pendingRequests().front();
            ++answered[request.id];
            model.answer(request, ClaudeDecision::Allow);
        }
        return std::all_of(scripts.begin(), scripts.end(),
            [](const auto &script) { return script->state() == QProcess::NotRunning; });
    };
    EXPECT_TRUE(waitFor(allFinished, kScriptWaitSeconds * 1000));
    int allowed = 0;
    for (auto &script : scripts) {
        if (finish(*script).find("\"behavior\":\"allow\"") != std::string::npos) {
            ++allowed;
        }
    }
    EXPECT_EQ(allowed, 50);
    EXPECT_EQ(answered.size(), 50u);
    for (const auto &[id, count] : answered) {
        EXPECT_EQ(count, 1) << id;
    }
    EXPECT_TRUE(std::filesystem::is_empty(support / "claude-spool"));
    EXPECT_TRUE(std::filesystem::is_empty(support / "codex-spool"));
    // No request was unreadable (a half-written file would have been answered "pass").
    EXPECT_TRUE(std::filesystem::is_empty(support / "answers"));
    EXPECT_TRUE(std::filesystem::is_empty(support / "codex-answers"));
}

} // namespace
} // namespace brimlet
