#include "core/agents/AgentsModel.h"
#include "core/agents/ClaudeMonitor.h"
#include "core/agents/CodexMonitor.h"
#include "core/agents/Heartbeat.h"
#include "core/agents/HookScripts.h"
#include "core/settings/MemorySettingsStore.h"
#include "core/settings/SettingsKeys.h"
#include "platform/PosixFileSystem.h"
#include "platform/QtScheduler.h"
#include "platform/SystemClock.h"
#include "platform/agents/InotifyDirectoryWatcher.h"
#include "platform/agents/ProcProcessTable.h"
#include "platform/usage/PosixTranscriptFiles.h"
#include "support/AgentFixtures.h"
#include "support/FakeClock.h"
#include "support/FakeHostWindows.h"
#include "support/QtEventLoop.h"
#include "support/TemporaryFolder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <map>
#include <memory>
#include <set>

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

    /// Starts a permission script the way the agent runs its hook command.
    std::unique_ptr<QProcess> runScript(const char *name, const json &payload, int waitSeconds = 20)
    {
        auto process = std::make_unique<QProcess>();
        auto environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("BRIMLET_PERMISSION_WAIT"), QString::number(waitSeconds));
        process->setProcessEnvironment(environment);
        process->start(
            QStringLiteral("/bin/sh"), {QString::fromStdString((support / name).string())});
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
    CodexMonitor codex{CodexMonitor::Locations::standard(home.path(), support), services};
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

TEST_F(PermissionRoundTripTest, FiftyScriptsAtOnceAreEachAnsweredOnce)
{
    model.start();
    std::vector<std::unique_ptr<QProcess>> scripts;
    for (int index = 0; index < 50; ++index) {
        const bool isCodex = index % 2 == 1;
        scripts.push_back(runScript(isCodex ? "codex-permission.sh" : "claude-permission.sh",
            isCodex ? codexPayload("codex-" + std::to_string(index))
                    : claudePayload("claude-" + std::to_string(index))));
    }
    // Answer whatever shows up, as fast as the island could. A request read twice would come
    // back after its answer and be counted twice.
    std::map<std::string, int> answered;
    const auto allFinished = [&] {
        for (const auto &request : model.pendingRequests()) {
            ++answered[request.id];
            model.answer(request, ClaudeDecision::Allow);
        }
        return std::all_of(scripts.begin(), scripts.end(),
            [](const auto &script) { return script->state() == QProcess::NotRunning; });
    };
    EXPECT_TRUE(waitFor(allFinished, 60000));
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
