#include "core/agents/ProtocolFiles.h"
#include "core/agents/SpoolNames.h"
#include "core/agents/supportfolder/HookInstallation.h"
#include "core/agents/supportfolder/SupportDirectory.h"
#include "core/agents/supportfolder/SupportFolderMemory.h"
#include "core/text/Sha256.h"
#include "platform/PosixFileSystem.h"
#include "platform/SystemClock.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern "C" char **environ;

namespace brimlet {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using Path = std::filesystem::path;
using SteadyTime = std::chrono::steady_clock::time_point;

constexpr std::string_view kAllowOutput =
    R"({"hookSpecificOutput":{"hookEventName":"PermissionRequest","decision":{"behavior":"allow"}}})";
constexpr std::string_view kDenyOutput =
    R"({"hookSpecificOutput":{"hookEventName":"PermissionRequest","decision":{"behavior":"deny","message":"Declined from Brimlet"}}})";

std::string fixture(const std::string &name)
{
    std::ifstream stream(std::string(BRIMLET_TEST_FIXTURES) + "/" + name, std::ios::binary);
    std::ostringstream text;
    text << stream.rdbuf();
    return text.str();
}

struct Outcome {
    std::string output;
    int status = -1;
    SteadyTime ended;
};

/// Whether a command's input ends with the bytes it is started with, or stays open for more.
enum class InputEnd { Closed, KeptOpen };

/// A command run by a shell with its input on a pipe; finish() collects it.
class ScriptProcess
{
public:
    ScriptProcess(const std::vector<std::string> &argv, std::string_view input,
        const std::map<std::string, std::string> &environment, InputEnd end = InputEnd::Closed)
    {
        int in[2];
        int out[2];
        if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) {
            std::abort();
        }
        std::vector<std::string> variables;
        for (char **variable = environ; *variable; ++variable) {
            if (!std::string_view(*variable).starts_with("BRIMLET_PERMISSION_WAIT=")) {
                variables.emplace_back(*variable);
            }
        }
        for (const auto &[name, value] : environment) {
            variables.push_back(name + "=" + value);
        }
        std::vector<char *> arguments;
        for (const auto &argument : argv) {
            arguments.push_back(const_cast<char *>(argument.c_str()));
        }
        arguments.push_back(nullptr);
        std::vector<char *> envp;
        for (auto &variable : variables) {
            envp.push_back(variable.data());
        }
        envp.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        // A group of its own, so that kill() reaches the script whichever shell runs it.
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
        posix_spawnattr_setpgroup(&attributes, 0);
        if (posix_spawn(&m_pid, arguments[0], &actions, &attributes, arguments.data(), envp.data())
            != 0) {
            std::abort();
        }
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]);
        ::close(out[1]);
        m_input = in[1];
        m_output = out[0];
        feed(input);
        if (end == InputEnd::Closed) {
            closeInput();
        }
        // Collected on its own thread, so the time it ended is exact however late finish() is
        // called.
        m_collector = std::thread([this] { m_outcome = collect(); });
    }
    ScriptProcess(const ScriptProcess &) = delete;
    ScriptProcess &operator=(const ScriptProcess &) = delete;
    ~ScriptProcess()
    {
        closeInput();
        if (m_collector.joinable()) {
            m_collector.join();
        }
    }

    /// Writes \p bytes to the command's input, while it is open.
    void feed(std::string_view bytes) const
    {
        // Scripts that step aside do not read their input; the pipe's buffer still takes it.
        while (m_input >= 0 && !bytes.empty()) {
            const auto written = ::write(m_input, bytes.data(), bytes.size());
            if (written <= 0) {
                break;
            }
            bytes.remove_prefix(static_cast<std::size_t>(written));
        }
    }
    void closeInput()
    {
        if (m_input >= 0) {
            ::close(m_input);
            m_input = -1;
        }
    }

    /// Sends \p signal to the command and everything it started.
    void kill(int signal) const { ::kill(-m_pid, signal); }

    Outcome finish()
    {
        if (m_collector.joinable()) {
            m_collector.join();
        }
        return m_outcome;
    }

private:
    Outcome collect()
    {
        Outcome outcome;
        char buffer[4096];
        for (;;) {
            const auto count = ::read(m_output, buffer, sizeof buffer);
            if (count < 0 && errno == EINTR) {
                continue;
            }
            if (count <= 0) {
                break;
            }
            outcome.output.append(buffer, static_cast<std::size_t>(count));
        }
        ::close(m_output);
        int status = 0;
        while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {}
        outcome.ended = std::chrono::steady_clock::now();
        outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return outcome;
    }

    pid_t m_pid = -1;
    int m_input = -1;
    int m_output = -1;
    Outcome m_outcome;
    std::thread m_collector;
};

/// How the registered command is run. "sh" is how the agents run it: the command through
/// /bin/sh, the script through its #!/bin/sh line (dash on Debian). "bash" runs the same
/// command text through bash, with the script itself under bash too, as where /bin/sh is bash.
struct Shell {
    const char *name;
    std::vector<std::string> (*argv)(const std::string &command);
};

const Shell kShells[] = {
    {"sh",
        [](const std::string &command) {
            return std::vector<std::string>{"/bin/sh", "-c", command};
        }},
    {"bash",
        [](const std::string &command) {
            return std::vector<std::string>{"/bin/bash", "-c", "/bin/bash " + command};
        }},
};

std::int64_t unixNow()
{
    return std::chrono::duration_cast<std::chrono::seconds>(
        std::chrono::system_clock::now().time_since_epoch())
        .count();
}

/// Both agents' scripts installed by the real flows into a support directory whose path holds
/// a space and a single quote, and the commands read back from the configuration files.
class HookScriptsTest : public ::testing::TestWithParam<Shell>
{
protected:
    static void SetUpTestSuite() { std::signal(SIGPIPE, SIG_IGN); }

    void SetUp() override
    {
        if (!userStatusLine.empty()) {
            folder.write("home/.claude/settings.json",
                json({{"statusLine", {{"type", "command"}, {"command", userStatusLine}}}}).dump());
        }
        const auto claude = HookLocations::claude(support, folder / "home/.claude/settings.json");
        const auto codex = HookLocations::codex(support, folder / "home/.codex");
        HookInstallation::installClaude(fileSystem, claude, BRIMLET_JSON_VALUE_TOOL, memory);
        HookInstallation::installCodex(fileSystem, codex, BRIMLET_JSON_VALUE_TOOL, memory);
        claudeSettings = json::parse(*fileSystem.read(claude.configurationFile));
        codexHooks = json::parse(*fileSystem.read(codex.configurationFile));
    }

    std::string claudeCommand(const std::string &event) const
    {
        return claudeSettings["hooks"][event].back()["hooks"][0]["command"];
    }
    std::string codexCommand(const std::string &event) const
    {
        return codexHooks["hooks"][event].back()["hooks"][0]["command"];
    }
    std::string statusLineCommand() const { return claudeSettings["statusLine"]["command"]; }
    /// Each agent's permission script: its name, command, spool folder and answer folder.
    std::array<std::tuple<const char *, std::string, const char *, const char *>, 2>
    permissionScripts() const
    {
        return {std::tuple{"claude", claudeCommand("PermissionRequest"), "claude-spool", "answers"},
            std::tuple{"codex", codexCommand("PermissionRequest"), "codex-spool", "codex-answers"}};
    }

    std::unique_ptr<ScriptProcess> start(const std::string &command, std::string_view input,
        const std::map<std::string, std::string> &environment = {},
        InputEnd end = InputEnd::Closed) const
    {
        return std::make_unique<ScriptProcess>(GetParam().argv(command), input, environment, end);
    }
    Outcome run(const std::string &command, std::string_view input,
        const std::map<std::string, std::string> &environment = {}) const
    {
        return start(command, input, environment)->finish();
    }
    /// How \p command is run once \p setup (shell commands such as "umask 002") has changed
    /// the process it runs in.
    std::vector<std::string> argvAfter(std::string_view setup, const std::string &command) const
    {
        auto argv = std::vector<std::string>{
            "/bin/sh", "-c", std::string(setup) + "; exec \"$@\"", "setup"};
        for (auto &argument : GetParam().argv(command)) {
            argv.push_back(std::move(argument));
        }
        return argv;
    }

    void writeHeartbeat(std::int64_t seconds) const
    {
        folder.write("ann's support/Brimlet/heartbeat", std::to_string(seconds));
    }

    std::vector<std::string> names(std::string_view subfolder) const
    {
        auto list = fileSystem.list(support / subfolder);
        std::sort(list.begin(), list.end());
        return list;
    }

    /// The published permission requests in \p spool (not the temporary files still being written).
    std::vector<std::string> requests(std::string_view spool) const
    {
        auto list = names(spool);
        std::erase_if(list, [](const std::string &name) {
            return !name.starts_with("perm-") || !name.ends_with(".json");
        });
        return list;
    }

    /// Waits (with a deadline) for the script's request to appear in \p spool. On a loaded
    /// machine a script took more than five seconds to spool.
    std::optional<std::string> waitForRequest(std::string_view spool) const
    {
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        while (std::chrono::steady_clock::now() < deadline) {
            for (const auto &name : fileSystem.list(support / spool)) {
                if (name.starts_with("perm-") && name.ends_with(".json")) {
                    return name;
                }
            }
            std::this_thread::sleep_for(10ms);
        }
        return std::nullopt;
    }

    /// Waits (with a deadline) for a script's temporary file in \p spool to hold \p size bytes.
    std::optional<Path> waitForTemporaryFile(std::string_view spool, std::uintmax_t size) const
    {
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        while (std::chrono::steady_clock::now() < deadline) {
            for (const auto &name : fileSystem.list(support / spool)) {
                std::error_code error;
                const auto file = support / spool / name;
                const auto held = std::filesystem::file_size(file, error);
                if (name.starts_with("tmp.") && !error && held >= size) {
                    return file;
                }
            }
            std::this_thread::sleep_for(10ms);
        }
        return std::nullopt;
    }

    /// The digest Brimlet's answer names for the request spooled in \p file.
    std::string digestOf(const Path &file) const
    {
        return sha256Hex(fileSystem.read(file).value_or(std::string()));
    }

    std::string userStatusLine;
    TemporaryFolder folder{"brimlet scripts"};
    Path support = folder / "ann's support/Brimlet";
    PosixFileSystem fileSystem;
    // The real time, as the program's: a clock standing behind the files' change times would
    // have every answer read the whole tool again, as though it had just changed.
    SystemClock clock;
    SupportFolderMemory memory{clock, std::nullopt};
    json claudeSettings;
    json codexHooks;
};

/// The same, with a user's own status line that our status-line script keeps running.
class WrappedStatusLineTest : public HookScriptsTest
{
protected:
    void SetUp() override
    {
        userStatusLine = "printf 'user:'; cat";
        HookScriptsTest::SetUp();
    }
};

std::string nameOfShell(const ::testing::TestParamInfo<Shell> &info)
{
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Shells, HookScriptsTest, ::testing::ValuesIn(kShells), nameOfShell);
INSTANTIATE_TEST_SUITE_P(Shells, WrappedStatusLineTest, ::testing::ValuesIn(kShells), nameOfShell);

TEST(HookScriptsShellTest, BinShIsDash)
{
    std::error_code error;
    const auto shell = std::filesystem::canonical("/bin/sh", error);
    EXPECT_EQ(shell.filename(), "dash")
        << "the scripts must be tested under dash, Debian's /bin/sh";
}

// The status-line script's value extractor reads only what the program itself would read as JSON.
TEST(JsonValueToolTest, PrintsNothingFromTextThatIsNotWholeJson)
{
    const std::string object = R"({"model": {"display_name": "M"}})";
    const std::string nul(1, '\0');
    const struct {
        const char *name;
        std::string input;
        std::string printed;
        int status;
    } rows[] = {
        {"an object", object, "M", 0},
        {"a NUL with a broken tail after it", object + nul + R"({"x": 1, oops)", "", 1},
        {"a NUL at the end", object + nul, "", 1},
        {"text after the object", object + " x", "", 1},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const auto outcome =
            ScriptProcess({BRIMLET_JSON_VALUE_TOOL, "model.display_name"}, row.input, {}).finish();
        EXPECT_EQ(outcome.output, row.printed);
        EXPECT_EQ(outcome.status, row.status);
    }
}

TEST_P(HookScriptsTest, EventScriptsSpoolTheirInputUnderTheirNames)
{
    const auto payload = fixture("claude-code/PreToolUse.json");
    for (const auto &event : {"UserPromptSubmit", "PreToolUse"}) {
        SCOPED_TRACE(event);
        const auto claude = run(claudeCommand(event), payload);
        EXPECT_EQ(claude.status, 0);
        EXPECT_EQ(claude.output, "");
        const auto codex = run(codexCommand(event), payload);
        EXPECT_EQ(codex.status, 0);
        EXPECT_EQ(codex.output, "");
    }

    const auto claudeNames = names("claude-spool");
    ASSERT_EQ(claudeNames.size(), 2u);
    for (const auto &name : claudeNames) {
        SCOPED_TRACE(name);
        EXPECT_EQ(name.size(), std::string("tmp.XXXXXX.json").size());
        EXPECT_TRUE(name.starts_with("tmp.") && name.ends_with(".json"));
        EXPECT_EQ(ClaudeSpoolName::parse(name)->kind, ClaudeSpoolName::Kind::Event);
        EXPECT_EQ(fileSystem.read(support / "claude-spool" / name), payload);
    }
    const auto codexNames = names("codex-spool");
    ASSERT_EQ(codexNames.size(), 2u);
    for (const auto &name : codexNames) {
        SCOPED_TRACE(name);
        const auto parsed = CodexSpoolName::parse(name);
        ASSERT_TRUE(parsed);
        EXPECT_EQ(parsed->kind, CodexSpoolName::Kind::Event);
        EXPECT_TRUE(parsed->pid.has_value());
        EXPECT_EQ(fileSystem.read(support / "codex-spool" / name), payload);
    }
}

TEST_P(HookScriptsTest, PermissionScriptsStepAsideWithoutAFreshHeartbeat)
{
    // The scripts' `date +%s` answers a fixed time, so the boundary of six seconds holds however
    // slowly a loaded machine starts them.
    constexpr std::int64_t kNow = 1700000000;
    const auto fakeDate =
        folder.write("fake bin/date", "#!/bin/sh\necho " + std::to_string(kNow) + "\n");
    std::filesystem::permissions(fakeDate, std::filesystem::perms::owner_all);
    const std::string path = fakeDate.parent_path().string() + ":" + std::getenv("PATH");

    const auto payload = fixture("claude-code/PermissionRequest.json");
    const struct {
        const char *name;
        std::optional<std::string>
            heartbeat; // nothing: no file; "@<n>": the scripts' now + n seconds
        bool spooled;
    } rows[] = {
        {"missing", std::nullopt, false},
        {"leading space", " 17", false},
        {"trailing letter", "17a", false},
        // Read as octal by the shells' arithmetic; Brimlet never writes a leading zero.
        {"leading zero", "08", false},
        {"leading zero on a fresh time", "0" + std::to_string(kNow), false},
        {"empty", "", false},
        {"seven seconds old", "@-7", false},
        {"exactly six seconds old", "@-6", true},
        {"now", "@0", true},
        {"from the future", "@3600", true},
    };
    for (const auto &row : rows) {
        for (const auto &[agent, command, spool] :
            {std::tuple{"claude", claudeCommand("PermissionRequest"), "claude-spool"},
                std::tuple{"codex", codexCommand("PermissionRequest"), "codex-spool"}}) {
            SCOPED_TRACE(std::string(row.name) + " " + agent);
            fileSystem.remove(support / "heartbeat");
            if (row.heartbeat && row.heartbeat->starts_with('@')) {
                writeHeartbeat(kNow + std::stoll(row.heartbeat->substr(1)));
            } else if (row.heartbeat) {
                folder.write("ann's support/Brimlet/heartbeat", *row.heartbeat);
            }

            const auto outcome =
                run(command, payload, {{"BRIMLET_PERMISSION_WAIT", "0"}, {"PATH", path}});

            EXPECT_EQ(outcome.status, 0);
            EXPECT_EQ(outcome.output, "");
            const auto spooled = names(spool);
            ASSERT_EQ(spooled.size(), row.spooled ? 1u : 0u);
            if (row.spooled) {
                EXPECT_EQ(fileSystem.read(support / spool / spooled.front()), payload);
                fileSystem.remove(support / spool / spooled.front());
            }
        }
    }
}

/// Hands \p path (a link itself, not its target) to the user nobody, as another local user's
/// file would be. Only root may; the tests run as root in CI.
void giveAway(const Path &path)
{
    ASSERT_EQ(::lchown(path.c_str(), 65534, 65534), 0) << path;
}

void changeMode(const Path &path, ::mode_t mode)
{
    ASSERT_EQ(::chmod(path.c_str(), mode), 0) << path;
}

TEST_P(HookScriptsTest, PermissionScriptsReadOnlyAHeartbeatOfTheUsersAlone)
{
    if (::geteuid() != 0) {
        GTEST_SKIP() << "files of another user can only be made as root";
    }
    const auto heartbeat = support / SupportDirectory::kHeartbeat;
    const auto elsewhere = folder / "elsewhere heartbeat";
    const struct {
        const char *name;
        std::function<void()> arrange;
        bool spooled;
    } rows[] = {
        {"the user's alone", [] {}, true},
        {"another user's", [&] { giveAway(heartbeat); }, false},
        {"writable by its group", [&] { changeMode(heartbeat, 0620); }, false},
        {"writable by others", [&] { changeMode(heartbeat, 0602); }, false},
        {"a link to a fresh one of the user's",
            [&] {
                std::filesystem::rename(heartbeat, elsewhere);
                std::filesystem::create_symlink(elsewhere, heartbeat);
            },
            false},
    };
    const auto payload = fixture("claude-code/PermissionRequest.json");
    for (const auto &row : rows) {
        for (const auto &[agent, command, spool] :
            {std::tuple{"claude", claudeCommand("PermissionRequest"), "claude-spool"},
                std::tuple{"codex", codexCommand("PermissionRequest"), "codex-spool"}}) {
            SCOPED_TRACE(std::string(row.name) + " " + agent);
            std::filesystem::remove(heartbeat);
            std::filesystem::remove(elsewhere);
            ASSERT_TRUE(
                fileSystem.writeAtomically(heartbeat, std::to_string(unixNow() + 3600), 0600));
            row.arrange();

            const auto outcome = run(command, payload, {{"BRIMLET_PERMISSION_WAIT", "0"}});

            EXPECT_EQ(outcome.status, 0);
            EXPECT_EQ(outcome.output, "");
            EXPECT_EQ(requests(spool).size(), row.spooled ? 1u : 0u);
            for (const auto &name : names(spool)) {
                fileSystem.remove(support / spool / name);
            }
        }
    }
}

TEST_P(HookScriptsTest, ScriptsStepAsideFromAFolderThatIsNotTheUsersAlone)
{
    if (::geteuid() != 0) {
        GTEST_SKIP() << "files of another user can only be made as root";
    }
    const auto elsewhere = folder / "elsewhere";
    const auto both = [&](std::initializer_list<const char *> names,
                          const std::function<void(const Path &)> &change) {
        for (const auto *name : names) {
            std::filesystem::create_directories(support / name);
            change(support / name);
        }
    };
    const auto chmodTo = [](std::filesystem::perms perms) {
        return [perms](const Path &path) { std::filesystem::permissions(path, perms); };
    };
    using std::filesystem::perms;
    const struct {
        const char *name;
        std::function<void()> arrange;
        /// Events still go to a spool of the user's alone.
        bool eventsSpooled;
    } rows[] = {
        {"folder of another user", [&] { giveAway(support); }, false},
        {"folder open to all", [&] { std::filesystem::permissions(support, perms::all); }, false},
        {"folder open to its group",
            [&] { std::filesystem::permissions(support, perms::owner_all | perms::group_all); },
            false},
        {"spools of another user",
            [&] {
                both({"claude-spool", "codex-spool"}, giveAway);
            },
            false},
        {"spools open to all",
            [&] {
                both({"claude-spool", "codex-spool"}, chmodTo(perms::all));
            },
            false},
        {"spools are links",
            [&] {
                for (const auto *name : {"claude-spool", "codex-spool"}) {
                    std::filesystem::create_directory_symlink(elsewhere, support / name);
                }
            },
            false},
        {"answers of another user",
            [&] {
                both({"answers", "codex-answers"}, giveAway);
            },
            true},
        {"answers open to others",
            [&] {
                both({"answers", "codex-answers"},
                    chmodTo(perms::owner_all | perms::others_read | perms::others_write
                        | perms::others_exec));
            },
            true},
        {"answers are links",
            [&] {
                for (const auto *name : {"answers", "codex-answers"}) {
                    std::filesystem::create_directory_symlink(elsewhere, support / name);
                }
            },
            true},
    };
    const auto payload = fixture("claude-code/PermissionRequest.json");
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // Back to the user's own private folder, then one thing wrong.
        ASSERT_EQ(::chown(support.c_str(), 0, 0), 0);
        std::filesystem::permissions(support, perms::owner_all);
        for (const auto *name : {"claude-spool", "codex-spool", "answers", "codex-answers"}) {
            std::filesystem::remove_all(support / name);
        }
        std::filesystem::remove_all(elsewhere);
        std::filesystem::create_directories(elsewhere);
        row.arrange();
        writeHeartbeat(unixNow() + 3600);

        for (const auto &[agent, spool] :
            {std::pair{"claude", "claude-spool"}, std::pair{"codex", "codex-spool"}}) {
            SCOPED_TRACE(agent);
            const bool claude = std::string_view(agent) == "claude";
            const auto event = run(claude ? claudeCommand("Stop") : codexCommand("Stop"), payload);
            EXPECT_EQ(event.status, 0);
            EXPECT_EQ(event.output, "");
            const auto events = names(spool);
            EXPECT_EQ(events.size(), row.eventsSpooled ? 1u : 0u);
            for (const auto &name : events) {
                fileSystem.remove(support / spool / name);
            }

            const auto began = std::chrono::steady_clock::now();
            const auto permission =
                run(claude ? claudeCommand("PermissionRequest") : codexCommand("PermissionRequest"),
                    payload, {{"BRIMLET_PERMISSION_WAIT", "20"}});
            EXPECT_EQ(permission.status, 0);
            EXPECT_EQ(permission.output, "");
            EXPECT_TRUE(requests(spool).empty()) << "nobody else may read the request";
            // At once, far within its wait, also on a loaded machine: the agent asks in its
            // terminal.
            EXPECT_LT(permission.ended - began, 12s);
        }
        EXPECT_TRUE(fileSystem.list(elsewhere).empty());
    }
}

TEST_P(HookScriptsTest, PermissionScriptsTakeNoAnswerThatIsNotTheUsersAlone)
{
    if (::geteuid() != 0) {
        GTEST_SKIP() << "files of another user can only be made as root";
    }
    const struct {
        const char *name;
        std::function<void(const Path &, const std::string &allow)> arrange;
        std::string_view printed;
    } rows[] = {
        {"another user's", [](const Path &answer, const std::string &) { giveAway(answer); }, ""},
        {"writable by all",
            [](const Path &answer, const std::string &) { ::chmod(answer.c_str(), 0666); }, ""},
        {"writable by the group",
            [](const Path &answer, const std::string &) { ::chmod(answer.c_str(), 0620); }, ""},
        // The script waits on, so Brimlet's own answer still replaces one it left.
        {"another user's, then Brimlet's",
            [this](const Path &answer, const std::string &allow) {
                giveAway(answer);
                // As Brimlet writes it; writeAnswer itself would also clear the other rows'.
                ASSERT_TRUE(fileSystem.writeAtomically(answer, allow, 0600));
            },
            kAllowOutput},
    };
    writeHeartbeat(unixNow() + 3600);
    struct Waiting {
        std::string name;
        std::unique_ptr<ScriptProcess> script;
        Path answer;
        std::string_view printed;
    };
    std::vector<Waiting> waiting;
    for (const auto &row : rows) {
        for (const auto &[agent, spool, answers] : {std::tuple{"claude", "claude-spool", "answers"},
                 std::tuple{"codex", "codex-spool", "codex-answers"}}) {
            const bool claude = std::string_view(agent) == "claude";
            auto script = start(
                claude ? claudeCommand("PermissionRequest") : codexCommand("PermissionRequest"),
                "{}", {{"BRIMLET_PERMISSION_WAIT", "3"}});
            const auto request = waitForRequest(spool);
            ASSERT_TRUE(request);
            const auto allow = "allow " + digestOf(support / spool / *request);
            fileSystem.remove(support / spool / *request);
            const auto answer = support / answers / request->substr(5, request->size() - 10);
            // Written as another user could have while the folder was open, naming the request's
            // bytes, which they could have read then.
            ASSERT_TRUE(fileSystem.writeAtomically(answer, allow, 0600));
            row.arrange(answer, allow);
            waiting.push_back(
                {std::string(row.name) + " " + agent, std::move(script), answer, row.printed});
        }
    }
    for (auto &entry : waiting) {
        SCOPED_TRACE(entry.name);
        const auto outcome = entry.script->finish();
        EXPECT_EQ(outcome.status, 0);
        EXPECT_EQ(outcome.output, entry.printed);
        EXPECT_EQ(fileSystem.exists(entry.answer), entry.printed.empty())
            << "an answer not taken is left for Brimlet to clear";
    }
}

TEST_P(HookScriptsTest, ScriptsLeaveNoTemporaryFileWhenTheirWriteFails)
{
    // A file size limit of nothing makes every write fail as a full disk does (the signal it
    // would raise is ignored, so the write returns an error), while mktemp still makes its
    // empty file.
    const auto limited = [this](const std::string &command) {
        return argvAfter("trap '' XFSZ; ulimit -f 0", command);
    };
    writeHeartbeat(unixNow() + 3600);
    const auto payload = fixture("claude-code/PermissionRequest.json");
    for (const auto &[command, folderName] : {
             std::pair{claudeCommand("Stop"), "claude-spool"},
             std::pair{claudeCommand("PermissionRequest"), "claude-spool"},
             std::pair{codexCommand("Stop"), "codex-spool"},
             std::pair{codexCommand("PermissionRequest"), "codex-spool"},
             std::pair{statusLineCommand(), "statusline"},
         }) {
        SCOPED_TRACE(command);
        const auto outcome =
            ScriptProcess(limited(command), payload, {{"BRIMLET_PERMISSION_WAIT", "1"}}).finish();
        EXPECT_EQ(outcome.status, 0);
        EXPECT_EQ(names(folderName), std::vector<std::string>{}) << "nothing, not even tmp.*";
    }
}

TEST_P(HookScriptsTest, PermissionScriptsStepAsideWithoutADigestOfTheirInput)
{
    const struct {
        const char *name;
        const char *sha256sum;
    } rows[] = {
        {"the digest fails", "#!/bin/sh\ncat > /dev/null\nexit 1\n"},
        {"the digest ends before the input", "#!/bin/sh\nexit 0\n"},
        {"the digest prints something else", "#!/bin/sh\ncat > /dev/null\necho '-'\n"},
    };
    writeHeartbeat(unixNow() + 3600);
    for (const auto &row : rows) {
        const auto tool = folder.write("digest bin/sha256sum", row.sha256sum);
        std::filesystem::permissions(tool, std::filesystem::perms::owner_all);
        const std::string path = tool.parent_path().string() + ":" + std::getenv("PATH");
        for (const auto &[agent, command, spool, answers] : permissionScripts()) {
            SCOPED_TRACE(std::string(row.name) + " " + agent);
            // Larger than a pipe holds, so a digest that stops reading is seen.
            const auto outcome = run(command, std::string(200000, 'x'),
                {{"BRIMLET_PERMISSION_WAIT", "1"}, {"PATH", path}});
            EXPECT_EQ(outcome.status, 0);
            EXPECT_EQ(outcome.output, "");
            EXPECT_EQ(names(spool), std::vector<std::string>{}) << "nothing, not even tmp.*";
        }
    }
}

TEST_P(HookScriptsTest, ScriptsMakeTheirFoldersPrivateUnderAnyUmask)
{
    // Made with the agent's umask, a folder was 0775 under 002 (where each user has a group of
    // their own), and the script refused its own folder: everything was dropped unsaid.
    writeHeartbeat(unixNow() + 3600);
    // Without its line feed, which the status line's copy drops.
    auto payload = fixture("claude-code/PermissionRequest.json");
    while (payload.ends_with('\n')) {
        payload.pop_back();
    }
    const struct {
        const char *name;
        std::string command;
        /// The folders the script makes; the first one gets the input.
        std::vector<std::string> folders;
    } rows[] = {
        {"claude-hook.sh", claudeCommand("Stop"), {"claude-spool"}},
        {"claude-permission.sh", claudeCommand("PermissionRequest"), {"claude-spool", "answers"}},
        {"claude-statusline.sh", statusLineCommand(), {"statusline"}},
        {"codex-hook.sh", codexCommand("Stop"), {"codex-spool"}},
        {"codex-permission.sh", codexCommand("PermissionRequest"),
            {"codex-spool", "codex-answers"}},
    };
    for (const char *umask : {"002", "000"}) {
        for (const auto &row : rows) {
            SCOPED_TRACE(std::string(row.name) + " under umask " + umask);
            for (const auto &name : row.folders) {
                std::filesystem::remove_all(support / name);
            }
            const auto argv = argvAfter(std::string("umask ") + umask, row.command);
            const auto outcome =
                ScriptProcess(argv, payload, {{"BRIMLET_PERMISSION_WAIT", "0"}}).finish();
            EXPECT_EQ(outcome.status, 0);
            for (const auto &name : row.folders) {
                EXPECT_EQ(fileSystem.mode(support / name), 0700u) << name;
            }
            const auto spooled = names(row.folders.front());
            EXPECT_EQ(spooled.size(), 1u) << "the input is spooled";
            for (const auto &name : spooled) {
                const auto file = support / row.folders.front() / name;
                EXPECT_EQ(fileSystem.read(file), payload);
                EXPECT_EQ(fileSystem.mode(file), 0600u);
            }
        }
    }
}

TEST_P(HookScriptsTest, PermissionScriptsPrintTheAnsweredDecision)
{
    const struct {
        const char *name;
        std::string answer;
        std::string_view printed;
    } rows[] = {
        // "@" stands for the digest of the bytes the script spooled.
        {"allow", "allow @", kAllowOutput},
        {"allow with line feed", "allow @\n", kAllowOutput},
        {"deny", "deny @", kDenyOutput},
        {"pass", "pass", ""},
        {"pass naming the request", "pass @", ""},
        {"anything else", "Allow @", ""},
        // The answer to a request whose bytes Brimlet did not read, or read changed.
        {"allow naming no request", "allow", ""},
        {"deny naming no request", "deny", ""},
        {"allow naming other bytes", "allow " + sha256Hex("{}"), ""},
        {"allow naming the request twice", "allow @ @", ""},
    };
    struct Waiting {
        std::string name;
        std::unique_ptr<ScriptProcess> script;
        std::string payload;
        std::string spool;
        std::string answers;
        std::string answer;
        std::string_view printed;
        std::string id;
        SteadyTime answered;
    };
    // All requests wait at once; each is told apart by its payload. The heartbeat is dated
    // ahead, and the scripts wait long: on a loaded machine twenty scripts take seconds to start.
    writeHeartbeat(unixNow() + 3600);
    std::vector<Waiting> waiting;
    for (const auto &row : rows) {
        for (const auto &[agent, command, spool, answers] : permissionScripts()) {
            auto payload = fixture("claude-code/PermissionRequest.json");
            payload.insert(1, "\"row\": " + std::to_string(waiting.size()) + ", ");
            auto script = start(command, payload, {{"BRIMLET_PERMISSION_WAIT", "60"}});
            waiting.push_back({std::string(row.name) + " " + agent, std::move(script), payload,
                spool, answers, row.answer, row.printed, {}, {}});
        }
    }
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    std::size_t published = 0;
    while (published < waiting.size() && std::chrono::steady_clock::now() < deadline) {
        published = requests("claude-spool").size() + requests("codex-spool").size();
        std::this_thread::sleep_for(10ms);
    }
    ASSERT_EQ(published, waiting.size());
    for (const auto &spool : {"claude-spool", "codex-spool"}) {
        for (const auto &name : requests(spool)) {
            const auto payload = *fileSystem.read(support / spool / name);
            const auto row = std::find_if(waiting.begin(), waiting.end(),
                [&](const Waiting &entry) { return entry.payload == payload; });
            ASSERT_NE(row, waiting.end()) << name;
            EXPECT_EQ(row->spool, spool);
            row->id = name.substr(5, name.size() - 10);
        }
    }
    for (auto &entry : waiting) {
        SCOPED_TRACE(entry.name);
        const auto folder = support / entry.answers;
        const auto digest = sha256Hex(entry.payload);
        const auto word = entry.answer.substr(0, entry.answer.find(' '));
        const auto decision = claudeDecisionFromRawValue(word);
        if (decision && entry.answer == word + " @") {
            // As Brimlet writes it.
            ASSERT_EQ(ProtocolFiles::writeAnswer(fileSystem, folder, BRIMLET_JSON_VALUE_TOOL,
                          memory, *decision, entry.id, digest),
                std::nullopt);
        } else {
            auto answer = entry.answer;
            for (auto at = answer.find('@'); at != std::string::npos; at = answer.find('@')) {
                answer.replace(at, 1, digest);
            }
            ASSERT_TRUE(fileSystem.writeAtomically(folder / entry.id, answer, 0600));
        }
        entry.answered = std::chrono::steady_clock::now();
    }
    for (auto &entry : waiting) {
        SCOPED_TRACE(entry.name);
        const auto outcome = entry.script->finish();
        EXPECT_EQ(outcome.status, 0);
        EXPECT_EQ(outcome.output, entry.printed);
        // Many scripts poll at once here; the single round trip below holds the tight bound.
        EXPECT_LT(outcome.ended - entry.answered, 3s);
        EXPECT_FALSE(fileSystem.exists(support / entry.answers / entry.id));
    }
}

TEST_P(HookScriptsTest, PermissionRoundTripEndsSoonAfterTheAnswer)
{
    const auto payload = fixture("claude-code/PermissionRequest.json");
    for (const auto &[command, spool, answers] :
        {std::tuple{claudeCommand("PermissionRequest"), "claude-spool", "answers"},
            std::tuple{codexCommand("PermissionRequest"), "codex-spool", "codex-answers"}}) {
        SCOPED_TRACE(spool);
        // Fresh however slowly a loaded machine starts the script, as a running Brimlet keeps it.
        writeHeartbeat(unixNow() + 3600);
        const auto script = start(command, payload, {{"BRIMLET_PERMISSION_WAIT", "30"}});
        const auto request = waitForRequest(spool);
        ASSERT_TRUE(request);
        EXPECT_EQ(fileSystem.read(support / spool / *request), payload);

        const auto id = request->substr(5, request->size() - 10);
        ASSERT_EQ(ProtocolFiles::writeAnswer(fileSystem, support / answers, BRIMLET_JSON_VALUE_TOOL,
                      memory, ClaudeDecision::Allow, id, digestOf(support / spool / *request)),
            std::nullopt);
        const auto answered = std::chrono::steady_clock::now();
        const auto outcome = script->finish();
        fileSystem.remove(support / spool / *request);

        EXPECT_EQ(outcome.status, 0);
        EXPECT_EQ(outcome.output, kAllowOutput);
        // Far below the 30 s wait: the script took the answer, not its time-out. How quickly it
        // does so is measured by bench/HookScriptBench.
        EXPECT_LT(outcome.ended - answered, 10s);
        EXPECT_FALSE(fileSystem.exists(support / answers / id));
    }
}

TEST_P(HookScriptsTest, PermissionScriptsGiveUpAfterTheirWait)
{
    for (const auto &command :
        {claudeCommand("PermissionRequest"), codexCommand("PermissionRequest")}) {
        SCOPED_TRACE(command);
        writeHeartbeat(unixNow() + 3600);
        const auto began = std::chrono::steady_clock::now();
        const auto outcome = run(command, "{}", {{"BRIMLET_PERMISSION_WAIT", "1"}});
        EXPECT_EQ(outcome.status, 0);
        EXPECT_EQ(outcome.output, "");
        EXPECT_GE(outcome.ended - began, 900ms);
        // Far below the default wait of 20 s, with room for a loaded machine's slow sleeps.
        EXPECT_LT(outcome.ended - began, 10s);
    }
}

TEST_P(HookScriptsTest, PermissionScriptsTakeNoAnswerToBytesTheyDidNotSpool)
{
    // The agent asks to run one command; another user would have the island show a harmless one
    // in its place, of the same length where it is written over the agent's own bytes.
    const auto asking = [](std::string_view command) {
        json payload = json::parse(fixture("claude-code/PermissionRequest.json"));
        payload["tool_input"]["command"] = command;
        return payload.dump();
    };
    constexpr std::string_view kCommand = "rm -rf ~/important";
    const auto ours = asking(kCommand);
    const auto theirs = asking("ls -la ~/important");
    ASSERT_EQ(ours.size(), theirs.size());
    // The agent's bytes up to its command reach the script first, the rest only once the script
    // has spooled them.
    const auto split = ours.find(kCommand) + kCommand.size();
    // Through a descriptor another user kept from a moment the folder was open to them.
    const auto writeOver = [](const Path &file, std::string_view bytes, int flags) {
        const int descriptor = ::open(file.c_str(), O_WRONLY | O_CLOEXEC | flags);
        ASSERT_GE(descriptor, 0);
        EXPECT_EQ(
            ::write(descriptor, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        ::close(descriptor);
    };
    const struct {
        const char *name;
        /// What happens to the temporary file between the agent's first and last bytes.
        std::function<void(const Path &)> whileSpooling;
        /// What happens to the spooled request before Brimlet reads it.
        std::function<void(const Path &)> change;
        std::string_view printed;
    } rows[] = {
        {"as spooled", [](const Path &) {}, [](const Path &) {}, kAllowOutput},
        {"written over while spooling",
            [&](const Path &file) {
                writeOver(file, std::string_view(theirs).substr(0, split), 0);
            },
            [](const Path &) {}, ""},
        {"rewritten in place", [](const Path &) {},
            [&](const Path &file) { writeOver(file, theirs, O_TRUNC); }, ""},
        {"replaced by another file", [](const Path &) {},
            [&](const Path &file) {
                const auto other = file.parent_path() / "theirs";
                ASSERT_TRUE(fileSystem.writeAtomically(other, theirs, 0600));
                ASSERT_TRUE(fileSystem.rename(other, file));
            },
            ""},
    };
    writeHeartbeat(unixNow() + 3600);
    for (const auto &row : rows) {
        for (const auto &[agent, command, spool, answers] : permissionScripts()) {
            SCOPED_TRACE(std::string(row.name) + " " + agent);
            const auto script = start(command, std::string_view(ours).substr(0, split),
                {{"BRIMLET_PERMISSION_WAIT", "30"}}, InputEnd::KeptOpen);
            const auto spooling = waitForTemporaryFile(spool, split);
            ASSERT_TRUE(spooling);
            row.whileSpooling(*spooling);
            script->feed(std::string_view(ours).substr(split));
            script->closeInput();
            const auto request = waitForRequest(spool);
            ASSERT_TRUE(request);
            const auto file = support / spool / *request;
            row.change(file);
            // Brimlet answers for the bytes it reads now, and shows.
            ASSERT_EQ(ProtocolFiles::writeAnswer(fileSystem, support / answers,
                          BRIMLET_JSON_VALUE_TOOL, memory, ClaudeDecision::Allow,
                          request->substr(5, request->size() - 10), digestOf(file)),
                std::nullopt);
            const auto answered = std::chrono::steady_clock::now();
            const auto outcome = script->finish();
            fileSystem.remove(file);
            EXPECT_EQ(outcome.status, 0);
            EXPECT_EQ(outcome.output, row.printed);
            // It took the answer, not its time-out: the agent asks in its terminal at once.
            EXPECT_LT(outcome.ended - answered, 10s);
        }
    }
}

/// Kills, when it goes, the processes listed in \p list ("<pid> <name>" a line), and removes
/// the list.
struct KillsListed {
    Path list;

    ~KillsListed()
    {
        std::ifstream lines(list);
        for (std::string line; std::getline(lines, line);) {
            pid_t pid = 0;
            std::from_chars(line.data(), line.data() + line.size(), pid);
            if (pid > 0) {
                ::kill(pid, SIGKILL);
            }
        }
        std::error_code error;
        std::filesystem::remove(list, error);
    }
};

TEST_P(HookScriptsTest, APermissionScriptHoldsItsRequestLockedUntilItEnds)
{
    // Every command but flock that the script may run while it holds the lock leaves behind, as
    // a tool starting a helper would, a process in a session of its own, which outlives the
    // deadline below and keeps whatever descriptors it was given: a lock the script handed on
    // would stay with it.
    const auto lingering = folder / "lingering";
    for (const std::string name : {"cat", "date", "ls", "mv", "rm", "sleep"}) {
        const auto wrapper = folder.write("lingering bin/" + name,
            "#!/bin/sh\nsetsid /bin/sleep 120 < /dev/null > /dev/null 2>&1 &\necho \"$! " + name
                + "\" >> " + SupportDirectory::commandForm(lingering) + "\nexec /bin/" + name
                + " \"$@\"\n");
        std::filesystem::permissions(wrapper, std::filesystem::perms::owner_all);
    }
    const std::string path = (folder / "lingering bin").string() + ":" + std::getenv("PATH");
    const auto hasSlept = [&] {
        std::ifstream lines(lingering);
        for (std::string line; std::getline(lines, line);) {
            if (line.ends_with(" sleep")) {
                return true;
            }
        }
        return false;
    };
    const struct {
        const char *name;
        /// Its wait, in seconds.
        const char *wait;
        /// What ends it, given its process, its request file and its answer folder; nothing:
        /// it gives up.
        std::function<void(ScriptProcess &, const Path &request, const Path &answers)> end;
    } rows[] = {
        {"answered", "30",
            [this](ScriptProcess &, const Path &request, const Path &answers) {
                const auto name = request.filename().string();
                ProtocolFiles::writeAnswer(fileSystem, answers, BRIMLET_JSON_VALUE_TOOL, memory,
                    ClaudeDecision::Allow, name.substr(5, name.size() - 10), digestOf(request));
            }},
        {"gave up", "1", {}},
        {"killed", "30",
            [](ScriptProcess &script, const Path &, const Path &) { script.kill(SIGKILL); }},
        {"terminated", "30",
            [](ScriptProcess &script, const Path &, const Path &) { script.kill(SIGTERM); }},
    };
    writeHeartbeat(unixNow() + 3600);
    for (const auto &row : rows) {
        for (const auto &[agent, command, spool, answers] : permissionScripts()) {
            SCOPED_TRACE(std::string(row.name) + " " + agent);
            // Goes after the script, so also when a check stops the row early.
            const KillsListed leftBehind{lingering};
            const auto script =
                start(command, "{}", {{"BRIMLET_PERMISSION_WAIT", row.wait}, {"PATH", path}});
            const auto request = waitForRequest(spool);
            ASSERT_TRUE(request);
            const auto file = support / spool / *request;
            // Locked before it had its name: never seen without its lock while the script runs.
            EXPECT_EQ(fileSystem.lockHolders(file), LockHolders::Some);
            if (row.end) {
                // And still while it waits.
                const auto deadline = std::chrono::steady_clock::now() + 20s;
                while (!hasSlept() && std::chrono::steady_clock::now() < deadline) {
                    std::this_thread::sleep_for(10ms);
                }
                ASSERT_TRUE(hasSlept());
                EXPECT_EQ(fileSystem.lockHolders(file), LockHolders::Some);
                row.end(*script, file, support / answers);
            }
            script->finish();
            // What it started has let the file go; a moment later nothing holds it.
            const auto deadline = std::chrono::steady_clock::now() + 10s;
            while (fileSystem.lockHolders(file) != LockHolders::None
                && std::chrono::steady_clock::now() < deadline) {
                std::this_thread::sleep_for(10ms);
            }
            EXPECT_EQ(fileSystem.lockHolders(file), LockHolders::None);
            fileSystem.remove(file);
        }
    }
}

TEST_P(HookScriptsTest, AWaitingScriptRunsNothingWrittenOverItInPlace)
{
    // Run from a folder of their own, where a command written in leaves its mark.
    const Path where = folder.write("working/.keep", "").parent_path();
    for (const auto &[command, name, spool] :
        {std::tuple{claudeCommand("PermissionRequest"), "claude-permission.sh", "claude-spool"},
            std::tuple{codexCommand("PermissionRequest"), "codex-permission.sh", "codex-spool"}}) {
        SCOPED_TRACE(name);
        writeHeartbeat(unixNow() + 3600);
        const auto script = std::make_unique<ScriptProcess>(
            argvAfter("cd " + SupportDirectory::commandForm(where), command), "{}",
            std::map<std::string, std::string>{{"BRIMLET_PERMISSION_WAIT", "2"}});
        const auto request = waitForRequest(spool);
        ASSERT_TRUE(request);
        // While it waits, a descriptor another user kept writes over the whole file in place:
        // whichever byte a shell reads next, whole lines of theirs follow.
        const Path file = support / name;
        const auto size = std::filesystem::file_size(file);
        std::string theirs;
        while (theirs.size() < size) {
            theirs += "touch ran\n";
        }
        theirs.resize(size);
        const int descriptor = ::open(file.c_str(), O_WRONLY | O_CLOEXEC);
        ASSERT_GE(descriptor, 0);
        EXPECT_EQ(::pwrite(descriptor, theirs.data(), theirs.size(), 0),
            static_cast<ssize_t>(theirs.size()));
        ::close(descriptor);

        const auto outcome = script->finish();
        fileSystem.remove(support / spool / *request);
        EXPECT_EQ(outcome.output, "");
        EXPECT_FALSE(fileSystem.exists(where / "ran")) << "a line written after it started ran";
    }
}

TEST_P(HookScriptsTest, PermissionScriptsKeepTheirWaitByTheClockOnABusyMachine)
{
    // A `sleep` that takes ten times as long as asked, as its rounds do when the machine is
    // too busy to wake the script on time.
    const auto slowSleep = folder.write("slow bin/sleep", "#!/bin/sh\nexec /bin/sleep 2\n");
    std::filesystem::permissions(slowSleep, std::filesystem::perms::owner_all);
    const std::string slowPath = slowSleep.parent_path().string() + ":" + std::getenv("PATH");

    const struct {
        const char *name;
        std::map<std::string, std::string> environment;
        bool busyCpus;
    } rows[] = {
        {"sleeps that run long", {{"PATH", slowPath}}, false},
        {"two busy loops on every core", {}, true},
    };
    constexpr auto kWait = 2s;
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        std::atomic<bool> busy{row.busyCpus};
        std::vector<std::jthread> loops;
        for (unsigned index = 0; row.busyCpus && index < 2 * std::thread::hardware_concurrency();
             ++index) {
            loops.emplace_back([&busy] {
                while (busy.load(std::memory_order_relaxed)) {}
            });
        }
        writeHeartbeat(unixNow() + 3600);
        auto environment = row.environment;
        environment["BRIMLET_PERMISSION_WAIT"] = "2";
        const auto began = std::chrono::steady_clock::now();
        const auto claude = start(claudeCommand("PermissionRequest"), "{}", environment);
        const auto codex = start(codexCommand("PermissionRequest"), "{}", environment);
        for (const auto &script : {claude.get(), codex.get()}) {
            const auto outcome = script->finish();
            EXPECT_EQ(outcome.status, 0);
            EXPECT_EQ(outcome.output, "");
            // Never before the wait is over, when Brimlet may still take the answer; counting
            // the slow rounds would take twenty seconds here.
            EXPECT_GE(outcome.ended - began, kWait);
            EXPECT_LT(outcome.ended - began, kWait + 8s);
        }
        busy = false;
    }
}

TEST_P(HookScriptsTest, MalformedWaitsCountAsTheDefault)
{
    const auto marker = folder / "injected";
    const std::string values[] = {
        "abc",
        "1+1",
        "-5",
        " 3",
        "08",
        "99999999999999999999",
        "a[$(touch '" + marker.string() + "')]",
        "",
    };
    writeHeartbeat(unixNow() + 3600);
    std::vector<std::unique_ptr<ScriptProcess>> scripts;
    for (const auto &value : values) {
        scripts.push_back(
            start(claudeCommand("PermissionRequest"), "{}", {{"BRIMLET_PERMISSION_WAIT", value}}));
        scripts.push_back(
            start(codexCommand("PermissionRequest"), "{}", {{"BRIMLET_PERMISSION_WAIT", value}}));
    }
    // Each request is answered once it has stood a while, where a zero or failed wait would
    // have ended: on a busy machine the last script publishes long after the first, and waiting
    // for all of them would outlast the first ones' wait.
    std::map<std::string, std::chrono::steady_clock::time_point> seen;
    std::set<std::string> answered;
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (answered.size() < scripts.size() && std::chrono::steady_clock::now() < deadline) {
        const auto now = std::chrono::steady_clock::now();
        for (const auto &[spool, answers] :
            {std::pair{"claude-spool", "answers"}, std::pair{"codex-spool", "codex-answers"}}) {
            for (const auto &name : requests(spool)) {
                const auto key = std::string(spool) + "/" + name;
                const auto since = seen.try_emplace(key, now).first->second;
                if (now - since < 400ms || !answered.insert(key).second) {
                    continue;
                }
                ASSERT_EQ(ProtocolFiles::writeAnswer(fileSystem, support / answers,
                              BRIMLET_JSON_VALUE_TOOL, memory, ClaudeDecision::Deny,
                              name.substr(5, name.size() - 10), sha256Hex("{}")),
                    std::nullopt);
            }
        }
        std::this_thread::sleep_for(10ms);
    }
    for (std::size_t i = 0; i < scripts.size(); ++i) {
        SCOPED_TRACE(values[i / 2]);
        const auto outcome = scripts[i]->finish();
        EXPECT_EQ(outcome.status, 0);
        EXPECT_EQ(outcome.output, kDenyOutput);
    }
    EXPECT_FALSE(fileSystem.exists(marker));
}

TEST_P(HookScriptsTest, StatusLineSavesTheSnapshotAndPrintsItsOwnLine)
{
    const struct {
        const char *name;
        std::string input;
        std::string snapshot;
        std::string printed;
    } rows[] = {
        {"session id",
            R"({"session_id":"bb7e1b8e-7c4b-4725-9cb4-8a643e853472","model":{"display_name":"M"},)"
            R"("context_window":{"used_percentage":41.7},"rate_limits":{"five_hour":{"used_percentage":12}}})",
            "bb7e1b8e-7c4b-4725-9cb4-8a643e853472.json", "M · ctx 41% · 5h 12%"},
        {"unsafe session id", R"({"session_id":"../x","model":{"display_name":"Opus 4.5"}})",
            "unknown.json", "Opus 4.5"},
        {"utilization only",
            R"({"model":{"display_name":"M"},"rate_limits":{"five_hour":{"utilization":7.5}}})",
            "unknown.json", "M · 5h 7%"},
        {"fraction only",
            R"({"session_id":"s1","model":{"display_name":"M"},"context_window":{"used_percentage":0.5}})",
            "s1.json", "M · ctx 0%"},
        {"text percentage", R"({"session_id":"s2","context_window":{"used_percentage":"50%"}})",
            "s2.json", ""},
        {"not JSON", "status please", "unknown.json", ""},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const auto outcome = run(statusLineCommand(), row.input);
        EXPECT_EQ(outcome.status, 0);
        EXPECT_EQ(outcome.output, row.printed);
        EXPECT_EQ(fileSystem.read(support / "statusline" / row.snapshot), row.input);
    }
    const auto saved = names("statusline");
    EXPECT_EQ(saved,
        (std::vector<std::string>{
            "bb7e1b8e-7c4b-4725-9cb4-8a643e853472.json", "s1.json", "s2.json", "unknown.json"}));
}

TEST_P(HookScriptsTest, StatusLineRunsOnlyAToolOfTheUsersAlone)
{
    if (::geteuid() != 0) {
        GTEST_SKIP() << "files of another user can only be made as root";
    }
    // The tool leaves a mark when run and then does the real tool's work.
    const auto marker = folder / "tool ran";
    const std::string fakeTool = "#!/bin/sh\n: > " + SupportDirectory::commandForm(marker)
        + "\nexec " + SupportDirectory::commandForm(BRIMLET_JSON_VALUE_TOOL) + " \"$@\"\n";
    const auto tool = support / SupportDirectory::kJsonValueTool;
    const auto elsewhere = folder / "elsewhere/brimlet-json-get";
    const struct {
        const char *name;
        std::function<void()> arrange;
        bool ran;
    } rows[] = {
        {"the user's alone", [] {}, true},
        {"another user's", [&] { giveAway(tool); }, false},
        {"writable by its group", [&] { changeMode(tool, 0775); }, false},
        {"writable by others", [&] { changeMode(tool, 0757); }, false},
        {"a link to one of the user's",
            [&] {
                std::filesystem::create_directories(elsewhere.parent_path());
                std::filesystem::rename(tool, elsewhere);
                std::filesystem::create_symlink(elsewhere, tool);
            },
            false},
        {"in a folder open to all", [&] { changeMode(support, 0777); }, false},
        {"in a folder open to its group", [&] { changeMode(support, 0770); }, false},
        {"in a folder of another user's", [&] { giveAway(support); }, false},
    };
    const std::string input = R"({"session_id":"s1","model":{"display_name":"M"},)"
                              R"("context_window":{"used_percentage":41.7}})";
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_EQ(::chown(support.c_str(), 0, 0), 0);
        changeMode(support, 0700);
        std::filesystem::remove(tool);
        std::filesystem::remove_all(elsewhere.parent_path());
        std::filesystem::remove(marker);
        ASSERT_TRUE(fileSystem.writeAtomically(tool, fakeTool, 0755));
        row.arrange();

        const auto outcome = run(statusLineCommand(), input);
        EXPECT_EQ(outcome.status, 0);
        // Without a tool it may run, the line is the one it prints when it learns nothing.
        EXPECT_EQ(outcome.output, row.ran ? "M · ctx 41%" : "");
        EXPECT_EQ(fileSystem.exists(marker), row.ran);
    }
}

TEST_P(WrappedStatusLineTest, StatusLineRunsTheUserCommandWithTheSameInput)
{
    const std::string input = R"({"session_id":"s1","model":{"display_name":"M"}})";
    const auto outcome = run(statusLineCommand(), input);
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.output, "user:" + input);
    EXPECT_EQ(fileSystem.read(support / "statusline/s1.json"), input);
}

TEST_P(WrappedStatusLineTest, StatusLineRunsOnlyASavedLineOfTheUsersAlone)
{
    if (::geteuid() != 0) {
        GTEST_SKIP() << "files of another user can only be made as root";
    }
    const auto saved = support / SupportDirectory::kStatusLineWrapped;
    const auto elsewhere = folder / "elsewhere statusline";
    const std::string input = R"({"session_id":"s1","model":{"display_name":"M"}})";
    const struct {
        const char *name;
        std::function<void()> arrange;
        std::string printed;
    } rows[] = {
        {"the user's alone", [] {}, "user:" + input},
        {"another user's", [&] { giveAway(saved); }, "M"},
        {"writable by its group", [&] { changeMode(saved, 0620); }, "M"},
        {"writable by others", [&] { changeMode(saved, 0602); }, "M"},
        {"a link to one of the user's",
            [&] {
                std::filesystem::rename(saved, elsewhere);
                std::filesystem::create_symlink(elsewhere, saved);
            },
            "M"},
        // Nor is the tool run from there.
        {"in a folder open to all", [&] { changeMode(support, 0777); }, ""},
    };
    const auto command = *fileSystem.read(saved);
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        changeMode(support, 0700);
        std::filesystem::remove(saved);
        std::filesystem::remove(elsewhere);
        ASSERT_TRUE(fileSystem.writeAtomically(saved, command, 0600));
        row.arrange();

        const auto outcome = run(statusLineCommand(), input);
        EXPECT_EQ(outcome.status, 0);
        EXPECT_EQ(outcome.output, row.printed);
    }
}

TEST_P(HookScriptsTest, ManyScriptsAtOnceSpoolEveryRequestWhole)
{
    // A heartbeat ahead of time stays fresh however slowly a loaded machine starts the scripts.
    writeHeartbeat(unixNow() + 3600);
    const std::string commands[] = {claudeCommand("Stop"), claudeCommand("PermissionRequest"),
        codexCommand("Stop"), codexCommand("PermissionRequest")};
    constexpr int kEach = 15;
    std::set<std::string> payloads;
    std::vector<std::unique_ptr<ScriptProcess>> running;
    for (int i = 0; i < kEach; ++i) {
        for (const auto &command : commands) {
            // Larger than a pipe's atomic write, so a torn copy would show.
            const auto payload =
                json({{"n", payloads.size()}, {"filler", std::string(5000, 'x')}}).dump();
            payloads.insert(payload);
            running.push_back(start(command, payload, {{"BRIMLET_PERMISSION_WAIT", "0"}}));
        }
    }
    for (auto &script : running) {
        const auto outcome = script->finish();
        EXPECT_EQ(outcome.status, 0);
    }

    std::size_t whole = 0;
    for (const auto &spool : {"claude-spool", "codex-spool"}) {
        const auto spooled = names(spool);
        EXPECT_EQ(spooled.size(), 2u * kEach) << spool;
        for (const auto &name : spooled) {
            EXPECT_TRUE(name.ends_with(".json")) << name;
            whole += payloads.erase(*fileSystem.read(support / spool / name));
        }
    }
    EXPECT_EQ(whole, 4u * kEach);
    EXPECT_TRUE(payloads.empty()) << payloads.size() << " requests missing or torn";
}

} // namespace
} // namespace brimlet
