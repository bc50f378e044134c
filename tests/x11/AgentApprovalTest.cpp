#include "X11TestSupport.h"
#include "support/QtEventLoop.h"

#include "core/agents/AgentsModel.h"
#include "core/agents/ClaudeMonitor.h"
#include "core/agents/CodexMonitor.h"
#include "core/agents/Heartbeat.h"
#include "core/agents/supportfolder/SupportDirectory.h"
#include "core/settings/MemorySettingsStore.h"
#include "core/settings/SettingsKeys.h"
#include "platform/PosixFileSystem.h"
#include "platform/QtScheduler.h"
#include "platform/SystemClock.h"
#include "platform/agents/InotifyDirectoryWatcher.h"
#include "platform/agents/ProcProcessTable.h"
#include "platform/usage/PosixTranscriptFiles.h"
#include "support/AgentFixtures.h"
#include "support/FakeHostWindows.h"
#include "support/TemporaryFolder.h"
#include "ui/controls/KeyButton.h"
#include "ui/settings/AgentsSettingsPage.h"

#include <QGuiApplication>
#include <QLabel>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QWidget>
#include <QWindow>

#include <fstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace brimlet {
namespace {

using nlohmann::json;

constexpr int kCentreX = 640;
constexpr int kNotchHeight = 24;
// A pending request drops the island 104 points below the notch, 520 wide.
constexpr int kAlertDepth = kNotchHeight + 104;
constexpr int kAlertWidth = 520;
// The alert's content: 24 in from each side, 12 up from the bottom.
constexpr int kContentRight = kCentreX + kAlertWidth / 2 - 24;
constexpr int kContentBottom = kAlertDepth - 12;
// In the alert's left margin, past its bottom corner's curve: black however long the request.
constexpr int kBesideText = kCentreX - kAlertWidth / 2 + 20;
constexpr const char *kSession = "bb7e1b8e-7c4b-4725-9cb4-8a643e853472";
const QString kElsewhere = QStringLiteral("approval-elsewhere");

/// The id of the active window, as xdotool writes window ids.
std::optional<QString> activeWindow()
{
    QProcess query;
    query.start(QStringLiteral("xdotool"), {QStringLiteral("getactivewindow")});
    if (!query.waitForFinished(10000) || query.exitCode() != 0) {
        return std::nullopt;
    }
    return QString::fromLocal8Bit(query.readAllStandardOutput()).trimmed();
}

/// A window with a title, standing for the terminal that hosts a session, or for anything else.
class TitledWindow final : public QWidget
{
public:
    TitledWindow(const QString &title, const QColor &color)
    {
        setWindowTitle(title);
        setAutoFillBackground(true);
        QPalette colors = palette();
        colors.setColor(QPalette::Window, color);
        setPalette(colors);
    }
};

/// The real program over a home of its own, with the hooks installed through the agents tab.
class AgentApprovalTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SettingsKeys::registerDefaults(settings);
        // A backdrop that is not black, so the island can be measured against it.
        ASSERT_EQ(QProcess::execute(QStringLiteral("xsetroot"),
                      {QStringLiteral("-solid"), QStringLiteral("#5a6e82")}),
            0);
        environment.insert(QStringLiteral("HOME"), path(home.path()));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), path(dataHome));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), path(home / ".config"));
        std::filesystem::create_directories(dataHome);

        // Install exactly as a user does: the agents tab's Install key.
        {
            AgentsSettingsPage page(model, settings);
            page.show();
            page.row(AgentKind::Claude).toggle->click();
            ASSERT_EQ(page.row(AgentKind::Claude).status->text(), QStringLiteral("Installed"));
        }

        // The session's host: this process owns the terminal window, a child process is the
        // agent, and the session file names the child.
        terminal.setGeometry(100, 300, 300, 200);
        terminal.show();
        ASSERT_TRUE(waitFor([&] { return terminal.windowHandle()->isExposed(); }));
        agent.start(QStringLiteral("sleep"), {QStringLiteral("600")});
        ASSERT_TRUE(agent.waitForStarted());
        writeSessionFile("busy");
        // The user is in another program's window, so the island takes the question.
        elsewhere.start(QStringLiteral("xmessage"),
            {QStringLiteral("-title"), kElsewhere, QStringLiteral("-geometry"),
                QStringLiteral("300x200+700+300"), QStringLiteral("elsewhere")});
        ASSERT_TRUE(elsewhere.waitForStarted());
        ASSERT_TRUE(waitFor([] { return windowNamed(kElsewhere).has_value(); }));
        ASSERT_TRUE(xdotool({QStringLiteral("windowactivate"), *windowNamed(kElsewhere)}));
        ASSERT_TRUE(waitFor([] { return activeWindow() == windowNamed(kElsewhere); }));
        ASSERT_TRUE(waitFor([&] { return !terminal.isActiveWindow(); }));

        brimlet.setProcessEnvironment(environment);
        brimlet.setProcessChannelMode(QProcess::ForwardedChannels);
        // Until the heartbeat is written the permission script steps aside, as it does while
        // Brimlet is not running.
        ASSERT_TRUE(startBrimlet(brimlet));
        ASSERT_TRUE(waitFor([] { return islandDepth(kCentreX) == kNotchHeight; }))
            << "the closed island did not appear: " << islandDepth(kCentreX);
    }

    void TearDown() override
    {
        brimlet.terminate();
        brimlet.waitForFinished(kProgramDeadlineMs);
        agent.kill();
        agent.waitForFinished(5000);
        elsewhere.kill();
        elsewhere.waitForFinished(5000);
    }

    static QString path(const std::filesystem::path &path)
    {
        return QString::fromStdString(path.string());
    }

    void writeSessionFile(std::string_view status, std::string_view waitingFor = {})
    {
        const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::system_clock::now().time_since_epoch());
        json file = {{"pid", agent.processId()}, {"sessionId", kSession},
            {"cwd", path(home / "brimlet").toStdString()}, {"status", status},
            {"statusUpdatedAt", now.count()}, {"name", "brimlet"}};
        if (!waitingFor.empty()) {
            file["waitingFor"] = waitingFor;
        }
        std::filesystem::create_directories(home / ".claude/sessions");
        std::ofstream(home / ".claude/sessions" / (std::string(kSession) + ".json")) << file.dump();
    }

    /// Starts the installed permission script as Claude Code runs its hook command.
    std::unique_ptr<QProcess> askPermission(std::string_view command)
    {
        json payload = json::parse(agentFixture("claude-code/PermissionRequest.json"));
        payload["session_id"] = kSession;
        payload["tool_name"] = "Bash";
        payload["tool_input"] = {{"command", command}};
        auto script = std::make_unique<QProcess>();
        script->setProcessEnvironment(environment);
        script->start(
            QStringLiteral("/bin/sh"), {path(support / SupportDirectory::kClaudePermissionScript)});
        EXPECT_TRUE(script->waitForStarted());
        script->write(QByteArray::fromStdString(payload.dump()));
        script->closeWriteChannel();
        return script;
    }

    static std::string output(QProcess &script)
    {
        EXPECT_TRUE(waitFor([&] { return script.state() == QProcess::NotRunning; }, 30000));
        return script.readAllStandardOutput().toStdString();
    }

    /// Clicks the answer key \p index places from the right (0 Allow, 1 Deny, 2 Jump), once
    /// the alert is up and armed.
    void clickKey(int index)
    {
        const bool dropped = waitFor([] { return islandDepth(kBesideText) == kAlertDepth; }, 20000);
        if (!dropped) {
            screenImage().save(QStringLiteral("/tmp/i17-e2e-noalert.png"));
        }
        ASSERT_TRUE(dropped) << "no alert: " << islandDepth(kBesideText);
        settle(1500);
        int right = kContentRight;
        QPoint centre;
        for (const char *title : {"Allow", "Deny", "Jump"}) {
            const int width = KeyButton(QString::fromLatin1(title)).sizeHint().width();
            centre = QPoint(right - width / 2, kContentBottom - int(KeyButton::kHeight) / 2);
            if (index-- == 0) {
                break;
            }
            right -= width + 8;
        }
        ASSERT_TRUE(movePointer(centre.x(), centre.y()));
        ASSERT_TRUE(xdotool({QStringLiteral("click"), QStringLiteral("1")}));
    }

    TemporaryFolder home{"brimlet-approval"};
    std::filesystem::path dataHome = home / ".local/share";
    std::filesystem::path support = dataHome / "Brimlet";
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();

    SystemClock clock;
    QtScheduler scheduler;
    MemorySettingsStore settings;
    ProcProcessTable processes;
    FakeHostWindows windows;
    InotifyDirectoryWatcher watcher;
    PosixFileSystem files;
    PosixTranscriptFiles transcripts;
    Heartbeat heartbeat{files, support, clock};
    AgentServices services{files, clock, clock, heartbeat, scheduler, settings, processes, windows,
        watcher, transcripts, DayCalendar()};
    ClaudeMonitor claude{
        ClaudeMonitor::Locations::standard(home.path(), support, BRIMLET_JSON_VALUE_TOOL),
        services};
    CodexMonitor codex{
        CodexMonitor::Locations::standard(home.path(), support, BRIMLET_JSON_VALUE_TOOL), services};
    AgentsModel model{claude, codex};

    TitledWindow terminal{QStringLiteral("approval-terminal"), QColor(40, 90, 40)};
    QProcess elsewhere;
    QProcess agent;
    QProcess brimlet;
};

TEST_F(AgentApprovalTest, AllowFromTheIslandReachesTheScript)
{
    auto script = askPermission("git status");
    clickKey(0);
    const std::string printed = output(*script);
    EXPECT_NE(printed.find("\"behavior\":\"allow\""), std::string::npos) << printed;
    EXPECT_TRUE(waitFor([] { return islandDepth(kCentreX) == kNotchHeight; }));
    EXPECT_EQ(activeWindow(), windowNamed(kElsewhere)) << "the click took no focus";
}

TEST_F(AgentApprovalTest, AfterAllowTheIslandClosesThoughClaudeHasNotReadTheAnswerYet)
{
    // Claude Code says its session waits before its hook hands the request over, and goes on
    // saying so until it has read the answer: here, never.
    writeSessionFile("waiting", "permission prompt");
    auto script = askPermission("git status");
    clickKey(0);
    const std::string printed = output(*script);
    EXPECT_NE(printed.find("\"behavior\":\"allow\""), std::string::npos) << printed;
    const auto closed = [] { return islandDepth(kCentreX) == kNotchHeight; };
    ASSERT_TRUE(waitFor(closed)) << "still down: " << islandDepth(kCentreX);
    // Past the program's next look at the session files, the answered wait stays over.
    settle(3000);
    EXPECT_TRUE(closed()) << "came back: " << islandDepth(kCentreX);

    // The session's next question drops the island again.
    writeSessionFile("waiting", "permission prompt");
    EXPECT_TRUE(waitFor([] { return islandDepth(kCentreX) > kNotchHeight + 20; }))
        << islandDepth(kCentreX);
}

TEST_F(AgentApprovalTest, AnEverydayLongRequestShowsWholeAndAllowReachesTheScript)
{
    // 106 characters with an address longer than half a line: shown whole on the alert's two
    // lines, so Allow arms; a text not shown whole would leave Allow off and the script waiting.
    auto script = askPermission("curl -fsSL https://downloads.example.org/toolchains/stable/"
                                "linux-x86_64/install-toolchain.sh | sh -s -- -y");
    clickKey(0);
    const std::string printed = output(*script);
    EXPECT_NE(printed.find("\"behavior\":\"allow\""), std::string::npos) << printed;
}

TEST_F(AgentApprovalTest, DenyFromTheIslandReachesTheScript)
{
    auto script = askPermission("rm -rf build");
    clickKey(1);
    const std::string printed = output(*script);
    EXPECT_NE(printed.find("\"behavior\":\"deny\""), std::string::npos) << printed;
}

TEST_F(AgentApprovalTest, JumpHandsTheQuestionBackAndBringsTheTerminalForward)
{
    auto script = askPermission("make install");
    clickKey(2);
    EXPECT_EQ(output(*script), "") << "pass: the terminal asks";
    EXPECT_TRUE(waitFor([&] { return terminal.isActiveWindow(); }));
}

} // namespace
} // namespace brimlet
