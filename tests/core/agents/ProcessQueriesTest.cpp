#include "core/agents/ProcessQueries.h"

#include "support/FakeHostWindows.h"
#include "support/FakeProcessTable.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace brimlet {
namespace {

using namespace std::chrono_literals;

/// What a listing says of each client: its pid, its folder and its start in ticks.
std::vector<std::tuple<ProcessId, std::string, std::optional<std::uint64_t>>> described(
    const std::vector<CodexClient> &clients)
{
    std::vector<std::tuple<ProcessId, std::string, std::optional<std::uint64_t>>> described;
    for (const auto &client : clients) {
        described.emplace_back(client.pid, client.cwd, client.startTicks);
    }
    return described;
}

// A chain 100 -> 99 -> ... -> 2 -> 1, each process the parent of the one above it.
void addChainOfProcesses(FakeProcessTable &processes)
{
    processes.addChild(1, 0);
    for (ProcessId pid = 2; pid <= 100; ++pid) {
        processes.addChild(pid, pid - 1);
    }
}

TEST(ProcessQueriesTest, HostIsTheNearestAncestorWithAWindow)
{
    FakeProcessTable processes;
    addChainOfProcesses(processes);
    const struct {
        const char *name;
        std::vector<ProcessId> owners; // processes that own a window
        std::optional<HostApp> host; // host of process 100
    } rows[] = {
        {"own window, zero steps up", {100, 95}, HostApp{100, 100}},
        {"parent", {99, 95}, HostApp{99, 99}},
        {"ninth ancestor is the last examined", {91}, HostApp{91, 91}},
        {"tenth ancestor is too far", {90}, std::nullopt},
        {"no window anywhere", {}, std::nullopt},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        FakeHostWindows windows;
        for (const ProcessId owner : row.owners) {
            windows.setWindow(owner, static_cast<WindowId>(owner));
        }
        EXPECT_EQ(ProcessQueries::hostApp(100, processes, windows), row.host);
    }
}

TEST(ProcessQueriesTest, WalkStopsAtInitAndAtUnreadableParents)
{
    FakeProcessTable processes;
    processes.addChild(1, 0);
    processes.addChild(40, 1);
    processes.addChild(41, 40);
    processes.addProgram(50, std::nullopt, std::nullopt); // parent cannot be read
    FakeHostWindows windows;
    windows.setWindow(1, 7); // init never hosts, even if something claims a window for it

    EXPECT_EQ(ProcessQueries::hostApp(41, processes, windows), std::nullopt);
    EXPECT_EQ(windows.lookups(), 2) << "init must not be examined";
    EXPECT_EQ(ProcessQueries::hostApp(50, processes, windows), std::nullopt);
    EXPECT_EQ(ProcessQueries::hostApp(0, processes, windows), std::nullopt);
    EXPECT_EQ(ProcessQueries::hostApp(-1, processes, windows), std::nullopt);
    EXPECT_EQ(ProcessQueries::hostApp(12345, processes, windows), std::nullopt) << "gone";
}

TEST(ProcessQueriesTest, FrontmostComparesTheHostWithTheActiveWindowsOwner)
{
    FakeProcessTable processes;
    processes.addChild(10, 1); // terminal
    processes.addChild(11, 10); // shell
    processes.addChild(12, 11); // agent
    processes.addChild(20, 1); // editor
    FakeHostWindows windows;
    windows.setWindow(10, 1000);
    windows.setWindow(20, 2000);

    windows.setActiveProcess(10);
    EXPECT_TRUE(ProcessQueries::hostIsFrontmost(12, processes, windows));
    windows.setActiveProcess(20);
    EXPECT_FALSE(ProcessQueries::hostIsFrontmost(12, processes, windows));
    windows.setActiveProcess(std::nullopt);
    EXPECT_FALSE(ProcessQueries::hostIsFrontmost(12, processes, windows));
    // Without a host there is nothing to be frontmost, even when the owner is unknown too.
    windows.removeWindow(10);
    EXPECT_FALSE(ProcessQueries::hostIsFrontmost(12, processes, windows));
}

TEST(ProcessQueriesTest, ActivatesTheHostsWindowOnly)
{
    FakeProcessTable processes;
    processes.addChild(10, 1);
    processes.addChild(12, 10);
    processes.addChild(30, 1);
    FakeHostWindows windows;
    windows.setWindow(10, 1000);

    EXPECT_TRUE(ProcessQueries::activateHost(12, processes, windows));
    EXPECT_FALSE(ProcessQueries::activateHost(30, processes, windows));
    EXPECT_EQ(windows.activations(), std::vector<WindowId>{1000});
}

TEST(ProcessQueriesTest, RecognisesCodexExecutablesByExactName)
{
    const struct {
        std::string_view path;
        bool isCodex;
    } rows[] = {
        {"/usr/local/bin/codex", true},
        {"/home/ann/.npm/lib/node_modules/@openai/codex/vendor/x86_64/codex/codex", true},
        {"/usr/local/bin/codex (deleted)", true},
        {"codex", true},
        {"/usr/local/bin/Codex", false},
        {"/usr/local/bin/codex-tui", false},
        {"/usr/local/bin/mycodex", false},
        {"/usr/local/bin/codex.js", false},
        {"/usr/local/bin/codex (deleted) (deleted)", false},
        {"/opt/app-server/bin/codex", false},
        {"/opt/codex-app-server-1/codex", false},
        {"/usr/local/bin/codex/", false},
        {"", false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.path);
        EXPECT_EQ(ProcessQueries::isCodexExecutable(row.path), row.isCodex);
    }
}

TEST(ProcessQueriesTest, ListsClientsInTableOrderAndSkipsUnreadableOnes)
{
    FakeProcessTable processes;
    processes.addProgram(5, "/usr/bin/codex", "/home/ann/b");
    processes.addProgram(7, "/usr/bin/bash", "/home/ann");
    processes.addProgram(8, "/usr/bin/codex", std::nullopt); // working folder unreadable
    processes.addProgram(9, std::nullopt, "/home/ann/c"); // executable unreadable
    processes.addProgram(11, "/usr/bin/codex (deleted)", "/home/ann/a");
    processes.addProgram(12, "/usr/bin/codex", "");
    const Date started = Date(std::chrono::seconds(1768467600));
    processes.add(14, {1, "/usr/bin/codex", "/home/ann/d", true, started});

    const auto clients = ProcessQueries::runningClients(processes);
    ASSERT_EQ(clients.size(), 4u);
    // Its start in ticks as fixed, its wall-clock start worked out of those: up to a tick
    // early, then a little late.
    ASSERT_TRUE(clients[3].startedAt);
    EXPECT_GT(*clients[3].startedAt, started - FakeProcessTable::kTick);
    EXPECT_LE(*clients[3].startedAt, started + FakeProcessTable::kStartReadLateness);
    EXPECT_EQ(described(clients),
        (decltype(described(clients)){{5, "/home/ann/b", std::nullopt},
            {11, "/home/ann/a", std::nullopt}, {12, "", std::nullopt},
            {14, "/home/ann/d", FakeProcessTable::ticksOf(started)}}));
}

TEST(ProcessQueriesTest, AClientReadAgainIsTheSameClientAndALaterOneOfItsPidIsNot)
{
    // Its wall-clock start is worked out again at every read and comes out a little different
    // each time; the start the kernel fixed does not.
    FakeProcessTable processes;
    const Date started = Date(std::chrono::seconds(1768467600));
    processes.add(5, {1, "/usr/bin/codex", "/home/ann/api", true, started});
    const auto first = ProcessQueries::runningClients(processes);
    const auto again = ProcessQueries::runningClients(processes);
    ASSERT_EQ(first.size(), 1u);
    ASSERT_EQ(again.size(), 1u);
    ASSERT_NE(first[0].startedAt, again[0].startedAt) << "read twice, two wall-clock starts";
    EXPECT_EQ(again[0], first[0]);

    processes.add(5, {1, "/usr/bin/codex", "/home/ann/api", true, started + 30s});
    EXPECT_NE(ProcessQueries::runningClients(processes)[0], first[0]);
}

TEST(ProcessQueriesTest, AClientThatEndsWhileItIsListedHasItsWholeStartOrNone)
{
    // It may end between any two reads of its facts. Its start on the wall clock and in ticks
    // come from one read, so that neither is taken without the other.
    const Date started = Date(std::chrono::seconds(1768467600));
    int whole = 0;
    int none = 0;
    for (int reads = 0; reads <= 5; ++reads) {
        SCOPED_TRACE(reads);
        FakeProcessTable processes;
        processes.add(5,
            {1, "/usr/bin/codex", "/home/ann/api", true, started, std::vector<std::string>{"codex"},
                reads});
        const auto clients = ProcessQueries::runningClients(processes);
        if (clients.empty()) {
            continue;
        }
        ASSERT_EQ(clients[0].startedAt.has_value(), clients[0].startTicks.has_value());
        ++(clients[0].startTicks ? whole : none);
    }
    EXPECT_GT(whole, 0) << "listed with its start";
    EXPECT_GT(none, 0) << "listed as it ended, before its start was read";
}

TEST(ProcessQueriesTest, ACodexClientWorksWhereItsLastCdArgumentSays)
{
    // The forms the CLI accepts, as it reads them: "." and ".." worked out in the text, links
    // left as they are.
    const struct {
        std::vector<std::string> arguments;
        std::string folder;
    } rows[] = {
        {{}, "/home/ann"},
        {{"--cd", "/srv/api"}, "/srv/api"},
        {{"--cd=/srv/api"}, "/srv/api"},
        {{"-C", "/srv/api"}, "/srv/api"},
        {{"-C/srv/api"}, "/srv/api"},
        {{"-C=/srv/api"}, "/srv/api"},
        {{"-C", "api"}, "/home/ann/api"},
        {{"--cd=../bob/./api/"}, "/home/bob/api"},
        {{"-C", "/srv/link/../api//"}, "/srv/api"},
        {{"-C", "."}, "/home/ann"},
        {{"-C", "/"}, "/"},
        {{"-m", "gpt-5", "--cd", "/a", "exec", "-C", "/b", "fix it"}, "/b"},
        {{"fix -C /etc", "--cd", "/a"}, "/a"},
        {{"--", "-C", "/a"}, "/home/ann"},
        {{"-C"}, "/home/ann"},
        {{"--cd="}, "/home/ann"},
        {{"--cdx", "/a", "-Cx"}, "/home/ann/x"},
    };
    for (const auto &row : rows) {
        std::string trace;
        for (const auto &argument : row.arguments) {
            trace += " '" + argument + "'";
        }
        SCOPED_TRACE(trace);
        std::vector<std::string> arguments = row.arguments;
        arguments.insert(arguments.begin(), "/usr/bin/codex");
        EXPECT_EQ(ProcessQueries::codexFolder("/home/ann", arguments), row.folder);
    }
}

TEST(ProcessQueriesTest, ClientsStartedWithCdWorkInThatFolder)
{
    FakeProcessTable processes;
    processes.add(5,
        {1, "/usr/bin/codex", "/home/ann", true, std::nullopt,
            std::vector<std::string>{"codex", "--cd", "api"}});
    // Its command line cannot be read: it works where it runs.
    processes.add(6, {1, "/usr/bin/codex", "/home/ann/web"});
    const auto clients = ProcessQueries::runningClients(processes);
    EXPECT_EQ(described(clients),
        (decltype(described(clients)){
            {5, "/home/ann/api", std::nullopt}, {6, "/home/ann/web", std::nullopt}}));
}

} // namespace
} // namespace brimlet
