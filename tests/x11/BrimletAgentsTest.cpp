#include "X11TestSupport.h"
#include "support/QtEventLoop.h"

#include "core/agents/supportfolder/HookScripts.h"
#include "core/shell/StartFailure.h"
#include "platform/InstanceLock.h"
#include "support/AgentFixtures.h"
#include "support/TemporaryFolder.h"

#include <QDateTime>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace brimlet {
namespace {

namespace fs = std::filesystem;

/// Every file and folder under \p root, files with their size and modification time, to tell
/// whether anything was written there. The running copy's heartbeat (and the temporary file it
/// is written through) and the folders' own times change every two seconds: left out.
std::map<std::string, std::pair<std::uintmax_t, fs::file_time_type>> snapshot(const fs::path &root)
{
    std::map<std::string, std::pair<std::uintmax_t, fs::file_time_type>> files;
    std::error_code error;
    for (const auto &entry : fs::recursive_directory_iterator(root, error)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with("heartbeat") || name.starts_with(".heartbeat")) {
            continue;
        }
        if (entry.is_regular_file()) {
            files[entry.path().string()] = {entry.file_size(), entry.last_write_time()};
        } else {
            files[entry.path().string()] = {};
        }
    }
    return files;
}

std::string contentOf(const fs::path &file)
{
    std::ifstream stream(file);
    std::ostringstream text;
    text << stream.rdbuf();
    return text.str();
}

/// While it lives, \p folder belongs to the user nobody, as though another user had made it
/// first; then it is given back. The lock folders are the runner's for this run, or where no
/// mount namespace can be made, the machine's, while the window-system runs take turns.
class GivenAway
{
public:
    explicit GivenAway(fs::path folder) : m_folder(std::move(folder))
    {
        struct stat info {
        };
        m_given =
            ::stat(m_folder.c_str(), &info) == 0 && ::chown(m_folder.c_str(), 65534, 65534) == 0;
        m_owner = info.st_uid;
        m_group = info.st_gid;
    }
    GivenAway(const GivenAway &) = delete;
    GivenAway &operator=(const GivenAway &) = delete;
    ~GivenAway()
    {
        if (m_given) {
            ::chown(m_folder.c_str(), m_owner, m_group);
        }
    }

    bool isGiven() const { return m_given; }

private:
    fs::path m_folder;
    bool m_given = false;
    uid_t m_owner = 0;
    gid_t m_group = 0;
};

/// The real program with data and configuration folders of its own.
class BrimletAgentsTest : public ::testing::Test
{
protected:
    ~BrimletAgentsTest() override
    {
        for (QProcess *process : {&m_brimlet, &m_second}) {
            if (process->state() != QProcess::NotRunning) {
                process->terminate();
                process->waitForFinished(kProgramDeadlineMs);
            }
        }
    }

    QProcessEnvironment environment() const
    {
        auto environment = QProcessEnvironment::systemEnvironment();
        environment.insert(
            QStringLiteral("XDG_DATA_HOME"), QString::fromStdString(m_data.string()));
        environment.insert(
            QStringLiteral("XDG_CONFIG_HOME"), QString::fromStdString(m_config.string()));
        environment.insert(QStringLiteral("HOME"), QString::fromStdString(m_home.path().string()));
        return environment;
    }

    void start(QProcess &process) { start(process, environment()); }

    void start(QProcess &process, const QProcessEnvironment &environment)
    {
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(BRIMLET_BINARY_DIR "/src/app/brimlet"), {});
        ASSERT_TRUE(process.waitForStarted(kProgramDeadlineMs));
    }

    bool heartbeatExists() const { return fs::exists(m_support / "heartbeat"); }

    /// Writes \p text as the executable script \p name in the support directory, as installing
    /// the hooks does.
    fs::path install(std::string_view text, const char *name) const
    {
        fs::create_directories(m_support);
        const auto path = m_support / name;
        std::ofstream(path) << text;
        fs::permissions(path, fs::perms::owner_all);
        return path;
    }

    struct ScriptRun {
        bool finished = false;
        std::string printed;
        std::string trace;
    };

    /// Runs \p script the way an agent runs its permission hook, traced by the shell.
    ScriptRun runByHand(const fs::path &script, const std::string &payload) const
    {
        QProcess process;
        auto scriptEnvironment = environment();
        scriptEnvironment.insert(QStringLiteral("BRIMLET_PERMISSION_WAIT"), QStringLiteral("20"));
        process.setProcessEnvironment(scriptEnvironment);
        process.start(QStringLiteral("/bin/sh"),
            {QStringLiteral("-x"), QString::fromStdString(script.string())});
        process.waitForStarted();
        process.write(QByteArray::fromStdString(payload));
        process.closeWriteChannel();
        ScriptRun run;
        // Well within the script's own 20-second wait.
        run.finished = process.waitForFinished(12000);
        run.printed = process.readAllStandardOutput().toStdString();
        run.trace = process.readAllStandardError().toStdString();
        return run;
    }

    TemporaryFolder m_home{"brimlet-agents-app"};
    fs::path m_data = m_home / "data";
    fs::path m_config = m_home / "config";
    fs::path m_support = m_data / "Brimlet";
    QProcess m_brimlet;
    QProcess m_second;
};

TEST_F(BrimletAgentsTest, HeartbeatLivesExactlyAsLongAsTheProgram)
{
    EXPECT_FALSE(heartbeatExists());
    start(m_brimlet);
    ASSERT_TRUE(waitFor([&] { return heartbeatExists(); }, kProgramDeadlineMs));
    const long long beat = std::stoll(contentOf(m_support / "heartbeat"));
    EXPECT_LE(std::abs(beat - QDateTime::currentSecsSinceEpoch()), 5);
    // Kept fresh: the scripts give up on a heartbeat older than 6 seconds.
    EXPECT_TRUE(waitFor(
        [&] { return std::stoll("0" + contentOf(m_support / "heartbeat")) > beat; }, 30000));

    m_brimlet.terminate();
    ASSERT_TRUE(m_brimlet.waitForFinished(kProgramDeadlineMs));
    EXPECT_EQ(m_brimlet.exitStatus(), QProcess::NormalExit);
    EXPECT_FALSE(heartbeatExists()) << "the scripts must step aside once the program is gone";
}

TEST_F(BrimletAgentsTest, PermissionScriptsRunByHandAreAnsweredPassWhenTheIslandMayNotAnswer)
{
    // With answering from the island off, the program hands every request back at once.
    fs::create_directories(m_config / "Brimlet");
    std::ofstream(m_config / "Brimlet" / "settings.json") << R"({"claudeAnswerFromIsland": false})";
    const auto claudePayload = agentFixture("claude-code/PermissionRequest.json");
    const std::string codexPayload =
        R"({"session_id":"019b2c4e-7d1a-7f30","turn_id":"1","cwd":"/tmp","hook_event_name":)"
        R"("PermissionRequest","tool_name":"Bash","tool_input":{"command":"cargo test"}})";
    const struct {
        const char *script;
        std::string_view text;
        const std::string &payload;
        const char *spool;
        const char *answers;
    } rows[] = {
        {"claude-permission.sh", HookScripts::kClaudePermission, claudePayload, "claude-spool",
            "answers"},
        {"codex-permission.sh", HookScripts::kCodexPermission, codexPayload, "codex-spool",
            "codex-answers"},
    };
    start(m_brimlet);
    ASSERT_TRUE(waitFor([&] { return heartbeatExists(); }, kProgramDeadlineMs));
    for (const auto &row : rows) {
        SCOPED_TRACE(row.script);
        const auto script = install(row.text, row.script);
        const ScriptRun run = runByHand(script, row.payload);
        ASSERT_TRUE(run.finished) << run.trace;
        EXPECT_EQ(run.printed, "") << "pass: the agent asks in its terminal";
        // The script spooled the request and then found, read and removed the program's answer.
        EXPECT_NE(run.trace.find("mv "), std::string::npos) << run.trace;
        EXPECT_NE(run.trace.find(std::string("rm -f ") + m_support.string() + "/" + row.answers),
            std::string::npos)
            << run.trace;
        EXPECT_TRUE(fs::is_empty(m_support / row.spool)) << "the program consumed the request";
        EXPECT_TRUE(fs::is_empty(m_support / row.answers));
    }

    // Once the program has quit, the same script steps aside before spooling anything.
    m_brimlet.terminate();
    ASSERT_TRUE(m_brimlet.waitForFinished(kProgramDeadlineMs));
    const ScriptRun aside = runByHand(m_support / "claude-permission.sh", claudePayload);
    ASSERT_TRUE(aside.finished);
    EXPECT_EQ(aside.trace.find("mktemp"), std::string::npos) << aside.trace;
}

TEST_F(BrimletAgentsTest, SecondCopyTellsItIsAlreadyRunningAndWritesNothing)
{
    start(m_brimlet);
    // Both monitors have started once the second one's spool is there.
    ASSERT_TRUE(waitFor([&] { return fs::exists(m_support / "codex-spool"); }, kProgramDeadlineMs));
    const auto before = snapshot(m_home.path());

    m_second.setProcessChannelMode(QProcess::MergedChannels);
    start(m_second);
    ASSERT_TRUE(m_second.waitForFinished(kProgramDeadlineMs));
    EXPECT_EQ(m_second.exitStatus(), QProcess::NormalExit);
    EXPECT_NE(m_second.exitCode(), 0);
    EXPECT_EQ(m_second.readAll().toStdString(), "Brimlet is already running.\n");

    EXPECT_EQ(snapshot(m_home.path()), before);
    EXPECT_EQ(m_brimlet.state(), QProcess::Running) << "the first copy carries on";
}

TEST_F(BrimletAgentsTest, SecondCopyRefusesWhateverStateTheSupportFolderIsIn)
{
    if (::geteuid() != 0) {
        GTEST_SKIP() << "files of another user can only be made as root";
    }
    fs::create_directories(m_support);
    ASSERT_EQ(::chown(m_support.c_str(), 65534, 65534), 0);
    // The first copy runs, answering no approvals, and says so once it holds the lock.
    start(m_brimlet);
    std::string said;
    ASSERT_TRUE(waitFor(
        [&] {
            said += m_brimlet.readAllStandardError().toStdString();
            return said.find("belongs to another user") != std::string::npos;
        },
        kProgramDeadlineMs))
        << said;

    const struct {
        const char *name;
        std::function<void()> change;
    } rows[] = {
        {"another user's support folder", [] {}},
        {"that folder removed", [&] { fs::remove_all(m_support); }},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        row.change();
        m_second.setProcessChannelMode(QProcess::MergedChannels);
        start(m_second);
        ASSERT_TRUE(m_second.waitForFinished(kProgramDeadlineMs)) << "both copies run";
        EXPECT_EQ(m_second.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(m_second.exitCode(), 1);
        EXPECT_EQ(m_second.readAll().toStdString(), "Brimlet is already running.\n");
    }
    EXPECT_EQ(m_brimlet.state(), QProcess::Running) << "the first copy carries on";
}

TEST_F(BrimletAgentsTest, ASecondCopyIsRefusedWhetherEitherHasARuntimeFolder)
{
    // The runner gives every program a private runtime folder, as a desktop session does; a copy
    // started from cron, su or ssh has none.
    const QProcessEnvironment withRuntime = environment();
    ASSERT_FALSE(withRuntime.value(QStringLiteral("XDG_RUNTIME_DIR")).isEmpty());
    QProcessEnvironment withoutRuntime = withRuntime;
    withoutRuntime.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    const struct {
        const char *name;
        const QProcessEnvironment &first;
        const QProcessEnvironment &second;
    } rows[] = {
        {"from the desktop, then without a runtime folder", withRuntime, withoutRuntime},
        {"without a runtime folder, then from the desktop", withoutRuntime, withRuntime},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        start(m_brimlet, row.first);
        ASSERT_TRUE(waitFor([&] { return heartbeatExists(); }, kProgramDeadlineMs));

        m_second.setProcessChannelMode(QProcess::MergedChannels);
        start(m_second, row.second);
        ASSERT_TRUE(m_second.waitForFinished(kProgramDeadlineMs)) << "both copies run";
        EXPECT_EQ(m_second.exitCode(), 1);
        EXPECT_EQ(m_second.readAll().toStdString(), "Brimlet is already running.\n");
        EXPECT_EQ(m_brimlet.state(), QProcess::Running) << "the first copy carries on";

        m_brimlet.terminate();
        ASSERT_TRUE(m_brimlet.waitForFinished(kProgramDeadlineMs));
    }
}

TEST_F(BrimletAgentsTest, CopiesWithRuntimeFoldersOfTheirOwnExcludeEachOtherWhenTmpIsTaken)
{
    if (::geteuid() != 0) {
        GTEST_SKIP() << "files of another user can only be made as root";
    }
    const GivenAway taken(InstanceLock::userFolder());
    ASSERT_TRUE(taken.isGiven());
    // Two sessions, each with a private runtime folder of its own.
    QProcessEnvironment first = environment();
    QProcessEnvironment second = environment();
    for (const auto &[copy, name] : {std::pair{&first, "run"}, std::pair{&second, "run2"}}) {
        const auto runtime = m_home / name;
        fs::create_directories(runtime);
        fs::permissions(runtime, fs::perms::owner_all);
        copy->insert(QStringLiteral("XDG_RUNTIME_DIR"), QString::fromStdString(runtime.string()));
    }
    start(m_brimlet, first);
    ASSERT_TRUE(waitFor([&] { return heartbeatExists(); }, kProgramDeadlineMs));

    m_second.setProcessChannelMode(QProcess::MergedChannels);
    start(m_second, second);
    ASSERT_TRUE(m_second.waitForFinished(kProgramDeadlineMs)) << "both copies run";
    EXPECT_EQ(m_second.exitCode(), 1);
    EXPECT_EQ(m_second.readAll().toStdString(), "Brimlet is already running.\n");
    EXPECT_EQ(m_brimlet.state(), QProcess::Running) << "the first copy carries on";
}

/// The id of a window on screen titled \p title that the process \p pid shows, if any.
std::optional<QString> shownWindow(qint64 pid, const QString &title)
{
    QProcess search;
    search.start(QStringLiteral("xdotool"),
        {QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("--onlyvisible"),
            QStringLiteral("--pid"), QString::number(pid), QStringLiteral("--name"),
            QLatin1Char('^') + title + QLatin1Char('$')});
    if (!search.waitForFinished(kProgramDeadlineMs) || search.exitCode() != 0) {
        return std::nullopt;
    }
    const QString ids = QString::fromLocal8Bit(search.readAllStandardOutput()).trimmed();
    return ids.isEmpty() ? std::nullopt : std::optional(ids.section(QLatin1Char('\n'), 0, 0));
}

TEST_F(BrimletAgentsTest, AStartThatCannotLockSaysWhyInAWindowAndOnTheErrorOutput)
{
    if (::geteuid() != 0) {
        GTEST_SKIP() << "files of another user can only be made as root";
    }
    const fs::path userFolder = InstanceLock::userFolder();
    // Changed below and put back after each row: the runner's folder for this run, or where no
    // mount namespace can be made, the machine's, while the window-system runs take turns.
    const fs::path planted = userFolder / InstanceLock::kFileName;
    // With the home folder's lock folder another user's, so only the folder in /tmp can lock;
    // both are said, as mending either lets Brimlet start.
    const auto home = InstanceLock::homeFolder();
    ASSERT_TRUE(home);
    const fs::path homeLockFolderPath = InstanceLock::homeLockFolder(*home);
    const GivenAway homeLockFolder(homeLockFolderPath);
    ASSERT_TRUE(homeLockFolder.isGiven() || !fs::exists(homeLockFolderPath));
    using Reason = StartFailure::Reason;
    const StartFailure::Cause homeFault{
        Reason::LockFolderOfAnotherUser, homeLockFolderPath.string(), {}};
    const struct {
        const char *name;
        std::function<void()> make;
        std::function<void()> undo;
        StartFailure failure;
    } rows[] = {
        {"the lock folder is another user's",
            [&] { ASSERT_EQ(::chown(userFolder.c_str(), 65534, 65534), 0); },
            [&] { ::chown(userFolder.c_str(), 0, 0); },
            {Reason::LockFolderOfAnotherUser, userFolder.string(), {}, homeFault}},
        {"the lock folder holds another user's folder at the lock file's name",
            [&] {
                fs::remove(planted);
                fs::create_directories(planted / "kept");
                ASSERT_EQ(::chown((planted / "kept").c_str(), 65534, 65534), 0);
                ASSERT_EQ(::chown(planted.c_str(), 65534, 65534), 0);
            },
            [&] { fs::remove_all(planted); },
            {Reason::LockFileOfAnotherUser, planted.string(), {}, homeFault}},
    };
    // Started from the desktop, whose private runtime folder a copy from another session would
    // not find, and without one, as from cron or su.
    const QProcessEnvironment withRuntime = environment();
    ASSERT_FALSE(withRuntime.value(QStringLiteral("XDG_RUNTIME_DIR")).isEmpty());
    QProcessEnvironment withoutRuntime = withRuntime;
    withoutRuntime.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    const QString title = QString::fromStdString(startFailureTitle());
    for (const auto &[environmentName, startEnvironment] :
        {std::pair{"with a runtime folder", &withRuntime},
            std::pair{"without a runtime folder", &std::as_const(withoutRuntime)}}) {
        SCOPED_TRACE(environmentName);
        for (const auto &row : rows) {
            SCOPED_TRACE(row.name);
            row.make();
            const struct Undo {
                const std::function<void()> &undo;
                ~Undo() { undo(); }
            } undo{row.undo};

            start(m_second, *startEnvironment);
            std::optional<QString> window;
            ASSERT_TRUE(waitFor(
                [&] {
                    window = shownWindow(m_second.processId(), title);
                    return window || m_second.state() == QProcess::NotRunning;
                },
                kProgramDeadlineMs));
            ASSERT_TRUE(window) << "ended without a window: "
                                << m_second.readAllStandardError().toStdString();
            const std::string said = m_second.readAllStandardError().toStdString();
            EXPECT_NE(said.find(startFailureText(row.failure) + "\n"), std::string::npos) << said;

            // The window stays until it is dismissed, and the program ends with it.
            EXPECT_EQ(m_second.state(), QProcess::Running);
            // Pressed as a user would, on the focused window: keys sent to a window by id are
            // synthetic events, which left later windows of this run closing as they appeared.
            ASSERT_TRUE(xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"),
                *window, QStringLiteral("key"), QStringLiteral("Return")}));
            ASSERT_TRUE(m_second.waitForFinished(kProgramDeadlineMs));
            EXPECT_EQ(m_second.exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(m_second.exitCode(), 1);
            EXPECT_FALSE(fs::exists(m_support / "heartbeat")) << "nothing was started";
        }
    }
}

TEST_F(BrimletAgentsTest, QuittingDuringTheFirstReadOfTodaysTranscriptsEndsCleanly)
{
    // Today's transcripts, large enough that the sanitized program reads them for seconds.
    std::string lines = agentFixture("claude-code/transcript-assistant-lines.jsonl");
    if (!lines.ends_with('\n')) {
        lines += '\n';
    }
    std::string day;
    for (int copy = 0; copy < 6000; ++copy) {
        day += lines;
    }
    const auto project = m_home / ".claude/projects/-home-ann-work";
    fs::create_directories(project);
    for (const char *name : {"first.jsonl", "second.jsonl"}) {
        std::ofstream(project / name) << day;
    }

    // The monitors begin reading as they write the first heartbeat.
    start(m_brimlet);
    ASSERT_TRUE(waitFor([&] { return heartbeatExists(); }, kProgramDeadlineMs));
    m_brimlet.terminate();
    ASSERT_TRUE(m_brimlet.waitForFinished(kProgramDeadlineMs));
    EXPECT_EQ(m_brimlet.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(m_brimlet.exitCode(), 0) << m_brimlet.readAllStandardError().toStdString();
}

TEST(BrimletBuildTest, JsonValueToolIsBuiltBesideTheProgram)
{
    // Installing the Claude hooks copies it from beside the running program.
    const fs::path program = BRIMLET_BINARY_DIR "/src/app/brimlet";
    const fs::path tool = program.parent_path() / "brimlet-json-get";
    ASSERT_TRUE(fs::exists(program));
    EXPECT_TRUE(fs::exists(tool));
    EXPECT_NE(fs::status(tool).permissions() & fs::perms::owner_exec, fs::perms::none);
}

} // namespace
} // namespace brimlet
