#include "platform/agents/ProcProcessTable.h"

#include "core/agents/ProcessQueries.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <spawn.h>
#include <string>
#include <string_view>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace brimlet {
namespace {

/// A process started for the test, killed and reaped at the end.
class Child
{
public:
    /// Runs \p program with \p arguments in \p folder; with \p output, its standard output goes
    /// to a pipe that readLine() reads.
    Child(const std::string &program, std::vector<std::string> arguments,
        const std::filesystem::path &folder = std::filesystem::current_path(), bool output = false)
    {
        int pipeEnds[2] = {-1, -1};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
        if (output && ::pipe(pipeEnds) == 0) {
            posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
            posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
        }
        std::vector<char *> argv;
        arguments.insert(arguments.begin(), program);
        for (auto &argument : arguments) {
            argv.push_back(argument.data());
        }
        argv.push_back(nullptr);
        if (::posix_spawn(&m_pid, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) {
            m_pid = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        if (pipeEnds[1] >= 0) {
            ::close(pipeEnds[1]);
            m_output = ::fdopen(pipeEnds[0], "r");
        }
    }
    Child(const Child &) = delete;
    Child &operator=(const Child &) = delete;
    ~Child()
    {
        end();
        if (m_output) {
            std::fclose(m_output);
        }
    }

    ProcessId pid() const { return m_pid; }
    std::string readLine()
    {
        char line[64] = {};
        if (!m_output || !std::fgets(line, sizeof line, m_output)) {
            return {};
        }
        std::string text(line);
        while (!text.empty() && text.back() == '\n') {
            text.pop_back();
        }
        return text;
    }
    void end()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
            m_pid = -1;
        }
    }

private:
    pid_t m_pid = -1;
    std::FILE *m_output = nullptr;
};

/// Waits until \p pid has a command line: a process being started has none until its new program
/// has set up its arguments, which may be after its starter went on.
bool hasCommandLine(const ProcessTable &table, ProcessId pid)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
        const auto arguments = table.commandLine(pid);
        if (arguments && !arguments->empty()) {
            return true;
        }
        ::usleep(1000);
    }
    return false;
}

TEST(ProcProcessTableTest, ReadsParentsOfAChildAndAGrandchild)
{
    const ProcProcessTable table;
    Child shell(
        "/bin/sh", {"-c", "sleep 60 & echo $!; wait"}, std::filesystem::current_path(), true);
    ASSERT_GT(shell.pid(), 0);
    const std::string grandchildText = shell.readLine();
    ASSERT_FALSE(grandchildText.empty());
    const ProcessId grandchild = std::stoi(grandchildText);

    EXPECT_EQ(table.parentOf(shell.pid()), ::getpid());
    EXPECT_EQ(table.parentOf(grandchild), shell.pid());
    EXPECT_TRUE(table.isAlive(grandchild));
    const auto ids = table.processIds();
    EXPECT_NE(std::find(ids.begin(), ids.end(), grandchild), ids.end());
    EXPECT_NE(std::find(ids.begin(), ids.end(), ::getpid()), ids.end());

    ::kill(grandchild, SIGKILL);
}

TEST(ProcProcessTableTest, LivenessNeverAddressesGroupsOrEveryone)
{
    const ProcProcessTable table;
    EXPECT_TRUE(table.isAlive(::getpid()));
    EXPECT_FALSE(table.isAlive(0));
    EXPECT_FALSE(table.isAlive(-1));
    EXPECT_FALSE(table.isAlive(-::getpid()));
    EXPECT_FALSE(table.parentOf(0));
    EXPECT_FALSE(table.executablePath(-1));
    if (::geteuid() != 0) {
        // init belongs to root: it exists but we may not signal it.
        EXPECT_FALSE(table.isAlive(1));
    }

    Child child("/bin/sleep", {"60"});
    const ProcessId pid = child.pid();
    ASSERT_TRUE(table.isAlive(pid));
    child.end();
    EXPECT_FALSE(table.isAlive(pid));
    EXPECT_FALSE(table.parentOf(pid));
    EXPECT_FALSE(table.workingFolder(pid));
}

TEST(ProcProcessTableTest, FindsCodexClientsWithTheirWorkingFolders)
{
    const TemporaryFolder folder("brimlet proc 'test'");
    const auto bin = folder.path() / "bin";
    const auto work = folder.path() / "my project";
    std::filesystem::create_directories(bin);
    std::filesystem::create_directories(work);
    std::filesystem::create_directories(folder.path() / "app-server");
    const auto copy = [](const std::filesystem::path &to) {
        std::filesystem::copy_file("/bin/sleep", to);
        std::filesystem::permissions(to, std::filesystem::perms::owner_all);
        return to.string();
    };
    const std::string codex = copy(bin / "codex");
    const std::string upgraded = copy(bin / "codex-old");
    const std::string helper = copy(bin / "codex-helper");
    const std::string server = copy(folder.path() / "app-server" / "codex");

    Child client(codex, {"60"}, work);
    // Started elsewhere, it names its folder with --cd. A shell stands in, as sleep takes no
    // options; it waits for its sleep rather than becoming it.
    std::filesystem::create_directories(bin / "shell");
    std::filesystem::copy_file("/bin/sh", bin / "shell/codex");
    std::filesystem::permissions(bin / "shell/codex", std::filesystem::perms::owner_all);
    Child cdClient((bin / "shell/codex").string(), {"-c", "sleep 60; true", "--cd", "my project"},
        folder.path());
    Child helperProcess(helper, {"60"}, work);
    Child serverProcess(server, {"60"}, work);
    // A client whose binary was replaced while it ran, as an upgrade does.
    std::filesystem::rename(upgraded, bin / "codex");
    Child oldClient(codex, {"60"}, folder.path());
    std::filesystem::remove(bin / "codex");
    ASSERT_GT(client.pid(), 0);

    const ProcProcessTable table;
    ASSERT_TRUE(hasCommandLine(table, cdClient.pid()));
    EXPECT_EQ(table.workingFolder(client.pid()), work.string());
    EXPECT_EQ(table.executablePath(oldClient.pid()), codex + " (deleted)");

    const auto clients = ProcessQueries::runningClients(table);
    const auto has = [&](ProcessId pid, const std::filesystem::path &cwd) {
        return std::find_if(clients.begin(), clients.end(), [&](const CodexClient &each) {
            return each.pid == pid && each.cwd == cwd.string() && each.startedAt;
        }) != clients.end();
    };
    EXPECT_TRUE(has(client.pid(), work));
    EXPECT_TRUE(has(oldClient.pid(), folder.path()));
    EXPECT_TRUE(has(cdClient.pid(), work));
    for (const auto &each : clients) {
        EXPECT_NE(each.pid, helperProcess.pid());
        EXPECT_NE(each.pid, serverProcess.pid());
    }
}

TEST(ProcProcessTableTest, AClientReadAgainIsTheSameClient)
{
    // Its wall-clock start is worked out again at every read, from two clocks read one after
    // the other, and differs by some nanoseconds from read to read; what the kernel fixed at its
    // start does not.
    const TemporaryFolder folder("brimlet-proc-same");
    std::filesystem::create_directories(folder / "bin");
    const auto codex = folder / "bin" / "codex";
    std::filesystem::copy_file("/bin/sleep", codex);
    std::filesystem::permissions(codex, std::filesystem::perms::owner_all);
    Child client(codex.string(), {"60"}, folder.path());
    Child other(codex.string(), {"60"}, folder.path());
    ASSERT_GT(client.pid(), 0);
    ASSERT_GT(other.pid(), 0);

    const ProcProcessTable table;
    const auto find = [&](ProcessId pid) {
        std::optional<CodexClient> found;
        for (const auto &each : ProcessQueries::runningClients(table)) {
            if (each.pid == pid) {
                found = each;
            }
        }
        return found;
    };
    const auto first = find(client.pid());
    ASSERT_TRUE(first && first->startTicks && first->startedAt);
    for (int read = 0; read < 50; ++read) {
        SCOPED_TRACE(read);
        const auto again = find(client.pid());
        const auto another = find(other.pid());
        ASSERT_TRUE(again && again->startedAt && another);
        EXPECT_EQ(*again, *first);
        EXPECT_NE(*another, *first);
        EXPECT_LT(std::chrono::abs(*again->startedAt - *first->startedAt), std::chrono::seconds(1));
    }
    const auto start = table.start(client.pid());
    ASSERT_TRUE(start);
    EXPECT_EQ(start->ticks, first->startTicks);
    client.end();
    EXPECT_FALSE(table.start(client.pid()));
    EXPECT_FALSE(table.start(0));
}

TEST(ProcProcessTableTest, TellsWhenAProcessStartedOnTheWallClock)
{
    const ProcProcessTable table;
    const auto before = std::chrono::system_clock::now();
    Child child("/bin/sleep", {"60"});
    ASSERT_GT(child.pid(), 0);
    const auto start = table.start(child.pid());
    const auto after = std::chrono::system_clock::now();
    ASSERT_TRUE(start && start->time);
    const Date started = *start->time;
    // The kernel counts in ticks of 10 ms; a second either way allows for a busy machine's reads.
    EXPECT_GT(started, before - std::chrono::seconds(1));
    EXPECT_LT(started, after + std::chrono::seconds(1));
    const auto own = table.start(::getpid());
    ASSERT_TRUE(own && own->time);
    EXPECT_LE(*own->time, started) << "this test started before its child";
    child.end();
    EXPECT_FALSE(table.start(child.pid()));
    EXPECT_FALSE(table.start(0));
}

TEST(ProcProcessTableTest, AStartAfterNowIsUnknownToTheNanosecond)
{
    using std::chrono::nanoseconds;
    using std::chrono::seconds;
    const Date wallNow = Date(seconds(1768467600));
    // 100 ticks a second; the system booted 1000.5 s ago.
    const nanoseconds sinceBoot = seconds(1000) + nanoseconds(500'000'000);
    const struct {
        const char *name;
        std::uint64_t ticks;
        std::optional<Date> started;
    } rows[] = {
        {"at boot", 0, wallNow - sinceBoot},
        {"a second ago", 99'950, wallNow - seconds(1)},
        {"at this moment", 100'050, wallNow},
        {"10 ms from now, in the same whole second", 100'051, std::nullopt},
        {"in the next second", 100'100, std::nullopt},
        {"more ticks than nanoseconds can count", 18446744073709551615u, std::nullopt},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(
            ProcProcessTable::wallClockOfStart(row.ticks, 100, sinceBoot, wallNow), row.started);
    }
    EXPECT_EQ(ProcProcessTable::wallClockOfStart(0, 0, sinceBoot, wallNow), std::nullopt);

    // However many ticks a second, the part of a second is worked out without overflowing.
    constexpr std::uint64_t kTrillion = 1'000'000'000'000;
    constexpr std::uint64_t kMost = 18446744073709551615u;
    const struct {
        const char *name;
        std::uint64_t ticksPerSecond;
        std::uint64_t ticks;
        std::optional<Date> started;
    } rates[] = {
        {"a trillion a second, a second ago", kTrillion, 999'500'000'000'000, wallNow - seconds(1)},
        {"a trillion a second, at this moment", kTrillion, 1'000'500'000'000'000, wallNow},
        {"a trillion a second, a nanosecond from now", kTrillion, 1'000'500'000'001'000,
            std::nullopt},
        {"the most a second, just before a second after boot", kMost, kMost - 1,
            wallNow - sinceBoot + nanoseconds(999'999'999)},
        {"the most a second, half a second after boot", kMost, kMost / 2,
            wallNow - sinceBoot + nanoseconds(499'999'999)},
    };
    for (const auto &row : rates) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(
            ProcProcessTable::wallClockOfStart(row.ticks, row.ticksPerSecond, sinceBoot, wallNow),
            row.started);
    }
}

TEST(ProcProcessTableTest, AProcessTheTableSaysStartsAfterNowHasNoStart)
{
    // A process table under another root, whose stat says the process starts a day from now.
    const TemporaryFolder root("brimlet-proc");
    const auto stat = [&](ProcessId pid, std::uint64_t ticks) {
        std::filesystem::create_directories(root / std::to_string(pid));
        std::ofstream(root / std::to_string(pid) / "stat")
            << pid << " (codex) S 1 1 1 0 -1 4194304 0 0 0 0 0 0 0 0 20 0 1 0 " << ticks
            << " 9076736 1024 18446744073709551615\n";
    };
    timespec sinceBoot{};
    ASSERT_EQ(::clock_gettime(CLOCK_BOOTTIME, &sinceBoot), 0);
    const auto ticksPerSecond = static_cast<std::uint64_t>(::sysconf(_SC_CLK_TCK));
    stat(10, 0);
    stat(11, (static_cast<std::uint64_t>(sinceBoot.tv_sec) + 86400) * ticksPerSecond);
    const ProcProcessTable table(root.path());
    const auto booted = table.start(10);
    ASSERT_TRUE(booted && booted->time) << "the kernel's own start";
    EXPECT_LT(*booted->time, std::chrono::system_clock::now());
    const auto later = table.start(11);
    ASSERT_TRUE(later);
    EXPECT_EQ(later->time, std::nullopt);
    EXPECT_EQ(later->ticks, (static_cast<std::uint64_t>(sinceBoot.tv_sec) + 86400) * ticksPerSecond)
        << "what the kernel wrote, to tell the process by";
}

TEST(ProcProcessTableTest, ReadsACommandLineArgumentByArgument)
{
    const ProcProcessTable table;
    // A shell waiting for its sleep keeps its own command line, empty and spaced arguments too.
    Child child("/bin/sh", {"-c", "sleep 60; true", "", "a b"});
    ASSERT_GT(child.pid(), 0);
    ASSERT_TRUE(hasCommandLine(table, child.pid()));
    EXPECT_EQ(table.commandLine(child.pid()),
        (std::vector<std::string>{"/bin/sh", "-c", "sleep 60; true", "", "a b"}));
    child.end();
    EXPECT_FALSE(table.commandLine(child.pid()));
    EXPECT_FALSE(table.commandLine(0));

    const struct {
        std::string_view text;
        std::vector<std::string> arguments;
    } rows[] = {
        {std::string_view("codex\0--cd\0/srv/api\0", 20), {"codex", "--cd", "/srv/api"}},
        {std::string_view("codex\0\0x\0", 9), {"codex", "", "x"}},
        {"codex", {"codex"}},
        {"", {}},
    };
    for (const auto &row : rows) {
        EXPECT_EQ(ProcProcessTable::argumentsFromCommandLine(row.text), row.arguments);
    }
}

TEST(ProcProcessTableTest, ReadsTheStartAsTheTwentySecondField)
{
    const std::string tail = " 0 0 0 0 0 0 0 0 0 0 0 0 0 0 20 0 1 0 ";
    const struct {
        std::string stat;
        std::optional<std::uint64_t> ticks;
    } rows[] = {
        {"1234 (bash) S 1200 1234 1234 34816 1300 4194304 843 0 0 0 1 0 0 0 20 0 1 0 48197 "
         "9076736 1024 18446744073709551615",
            48197},
        {"1234 (a) b) c) R" + tail + "77 100 200", 77},
        {"1234 (x) S" + tail + "18446744073709551615 0", 18446744073709551615u},
        {"1234 (x) S" + tail + "77\n", 77},
        {"1234 (x) S" + tail, std::nullopt},
        {"1234 (x) S" + tail + "-5 0", std::nullopt},
        {"1234 (x) S" + tail + "5x 0", std::nullopt},
        {"1234 x S" + tail + "77 0", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.stat);
        EXPECT_EQ(ProcProcessTable::startTicksFromStat(row.stat), row.ticks);
    }
}

TEST(ProcProcessTableTest, ReadsTheParentAfterTheLastParenthesis)
{
    const struct {
        std::string_view stat;
        std::optional<ProcessId> parent;
    } rows[] = {
        {"1234 (bash) S 1200 1234 1234 34816 1300 4194304", 1200},
        {"1234 (a) b) R 77 1 1", 77},
        {"1234 (name with spaces) S 9 9", 9},
        {"1234 ()) S 5", 5},
        {"1234 (x) Z 0 0", 0},
        {"1234 (x) S", std::nullopt},
        {"1234 (x) S notanumber", std::nullopt},
        {"1234 x S 5", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.stat);
        EXPECT_EQ(ProcProcessTable::parentFromStat(row.stat), row.parent);
    }
}

} // namespace
} // namespace brimlet
