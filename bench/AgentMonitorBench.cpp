// Run from a release build: build-bench/bench/brimlet_bench_AgentMonitorBench
#include "BenchAgents.h"

#include "core/agents/ClaudeMonitor.h"
#include "core/agents/CodexMonitor.h"
#include "core/agents/Heartbeat.h"
#include "core/agents/RequestDesk.h"
#include "core/agents/supportfolder/SupportDirectory.h"
#include "core/agents/supportfolder/SupportFolderMemory.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace brimlet {
namespace {

using nlohmann::json;

QCoreApplication &application()
{
    static int argc = 1;
    static char name[] = "bench";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

/// A throwaway home folder with a running Claude monitor over the real services.
struct Bench : BenchAgentServices {
    Bench() { application(); }
    ~Bench() { monitor.stop(); }
    static void write(const std::filesystem::path &file, const std::string &text)
    {
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file) << text;
    }
    void spin(const std::function<bool()> &done)
    {
        QElapsedTimer timer;
        timer.start();
        while (!done() && timer.elapsed() < 5000) {
            QCoreApplication::processEvents(
                QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
        }
    }

    /// Runs whatever is already queued, for a few milliseconds.
    void settle()
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 20) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
    }

    ClaudeMonitor monitor{
        ClaudeMonitor::Locations::standard(home, support, BRIMLET_JSON_VALUE_TOOL), services};
};

std::string permissionPayload(const std::string &session)
{
    return json{{"session_id", session}, {"cwd", "/home/ann/proj"},
        {"hook_event_name", "PermissionRequest"}, {"tool_name", "Bash"},
        {"tool_input", {{"command", "make -j3"}, {"description", "Build"}}}}
        .dump();
}

// From a request file's rename into the spool to the monitor's change callback, driven by the
// watcher (the 2-second loop would take up to 2 s).
void BM_PermissionRenameToChange(benchmark::State &state)
{
    Bench bench;
    bench.monitor.start();
    int changes = 0;
    Connection counting = bench.monitor.onChange.connect([&] { ++changes; });
    std::vector<double> latencies;
    int index = 0;
    for (auto _ : state) {
        const std::string id = "lat" + std::to_string(100000 + index++).substr(1);
        const auto staged = bench.support / ("staged-" + id);
        Bench::write(staged, permissionPayload("s"));
        bench.settle(); // let the staging write's events pass first
        WaitingScripts script;
        script.wait(staged);
        const int before = changes;
        const auto start = std::chrono::steady_clock::now();
        std::filesystem::rename(staged, bench.support / "claude-spool" / ("perm-" + id + ".json"));
        bench.spin([&] { return changes > before; });
        const Seconds elapsed = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(elapsed.count());
        latencies.push_back(elapsed.count() * 1000);
        bench.monitor.desk().answer(id, ClaudeDecision::Allow);
    }
    std::sort(latencies.begin(), latencies.end());
    if (!latencies.empty()) {
        state.counters["median_ms"] = latencies[latencies.size() / 2];
        state.counters["p95_ms"] = latencies[latencies.size() * 95 / 100];
        state.counters["max_ms"] = latencies.back();
    }
}
BENCHMARK(BM_PermissionRenameToChange)
    ->UseManualTime()
    ->Iterations(200)
    ->Unit(benchmark::kMillisecond);

// One refresh with 50 known sessions, 20 new spool files and the usage monitor's transcripts.
void BM_RefreshFiftySessionsTwentySpoolFiles(benchmark::State &state)
{
    Bench bench;
    const auto sessions = bench.home / ".claude" / "sessions";
    for (int index = 0; index < 50; ++index) {
        const std::string id = "session-" + std::to_string(index);
        Bench::write(sessions / (id + ".json"),
            json{{"pid", ::getpid()}, {"sessionId", id}, {"cwd", "/home/ann/p" + id},
                {"status", index % 3 == 0 ? "busy" : "idle"}, {"statusUpdatedAt", 1768467600000}}
                .dump());
    }
    // Today's transcripts: a few projects with a few hundred assistant lines each.
    const std::string line =
        R"({"type":"assistant","timestamp":"2026-01-15T09:00:00.000Z","message":{"id":"m","model":"claude-sonnet-4-5","usage":{"input_tokens":10,"output_tokens":20,"cache_read_input_tokens":300}}})";
    for (int project = 0; project < 5; ++project) {
        std::string text;
        for (int index = 0; index < 400; ++index) {
            text += line + "\n";
        }
        Bench::write(
            bench.home / ".claude" / "projects" / ("p" + std::to_string(project)) / "t.jsonl",
            text);
    }
    bench.monitor.usage().loadToday();
    bench.spin([&] { return bench.monitor.usage().isLoaded(); });
    bench.monitor.refresh();
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (int index = 0; index < 20; ++index) {
            const std::string session = "session-" + std::to_string(index);
            const char *event = index % 2 == 0 ? "PreToolUse" : "PostToolUse";
            Bench::write(bench.support / "claude-spool"
                    / ("tmp." + std::to_string(round) + "x" + std::to_string(index) + ".json"),
                json{{"session_id", session}, {"hook_event_name", event}, {"tool_name", "Bash"},
                    {"tool_input", {{"command", "ls"}}}}
                    .dump());
        }
        ++round;
        state.ResumeTiming();
        bench.monitor.refresh();
    }
}
BENCHMARK(BM_RefreshFiftySessionsTwentySpoolFiles)->Unit(benchmark::kMicrosecond);

// The same monitor when nothing new has arrived: the steady cost of the 2-second loop.
void BM_RefreshFiftySessionsIdle(benchmark::State &state)
{
    Bench bench;
    const auto sessions = bench.home / ".claude" / "sessions";
    for (int index = 0; index < 50; ++index) {
        const std::string id = "session-" + std::to_string(index);
        Bench::write(sessions / (id + ".json"),
            json{{"pid", ::getpid()}, {"sessionId", id}, {"status", "busy"}}.dump());
    }
    bench.monitor.refresh();
    for (auto _ : state) {
        bench.monitor.refresh();
    }
}
BENCHMARK(BM_RefreshFiftySessionsIdle)->Unit(benchmark::kMicrosecond);

/// The support folder of both agents' installation, the user's status line saved in it, as the
/// folder check finds it at every refresh.
struct InstalledFolder : BenchAgentServices {
    InstalledFolder()
    {
        application();
        Bench::write(home / ".claude/settings.json",
            json{{"statusLine", {{"type", "command"}, {"command", "printf mine"}}}}.dump());
        claude.installHooks();
        codex.installHooks();
    }
    ClaudeMonitor claude{
        ClaudeMonitor::Locations::standard(home, support, BRIMLET_JSON_VALUE_TOOL), services};
    CodexMonitor codex{
        CodexMonitor::Locations::standard(home, support, BRIMLET_JSON_VALUE_TOOL), services};
};

// The check as every refresh runs it, nothing changed since the last look: the kernel is asked
// whether anyone holds a file open for writing, the scripts and the saved status line are read
// and compared, the tool is not.
void BM_FolderCheckNothingChanged(benchmark::State &state)
{
    InstalledFolder folder;
    SupportFolderMemory memory{folder.clock, std::nullopt};
    // The first look writes every copy afresh; once the tool's change time is more than two
    // seconds old it is remembered.
    SupportDirectory::makePrivate(folder.files, folder.support, BRIMLET_JSON_VALUE_TOOL, memory);
    std::this_thread::sleep_for(std::chrono::milliseconds(2100));
    SupportDirectory::makePrivate(folder.files, folder.support, BRIMLET_JSON_VALUE_TOOL, memory);
    for (auto _ : state) {
        benchmark::DoNotOptimize(SupportDirectory::makePrivate(
            folder.files, folder.support, BRIMLET_JSON_VALUE_TOOL, memory));
    }
}
BENCHMARK(BM_FolderCheckNothingChanged)->Unit(benchmark::kMicrosecond);

// The same with nothing remembered, as at start: every script, the tool and the saved status
// line read and compared, and every script and the tool written afresh.
void BM_FolderCheckFirstLook(benchmark::State &state)
{
    InstalledFolder folder;
    for (auto _ : state) {
        SupportFolderMemory memory{folder.clock, std::nullopt};
        benchmark::DoNotOptimize(SupportDirectory::makePrivate(
            folder.files, folder.support, BRIMLET_JSON_VALUE_TOOL, memory));
    }
}
BENCHMARK(BM_FolderCheckFirstLook)->Unit(benchmark::kMicrosecond);

/// The system clock moved on by hand, as two seconds pass between two turns of the loops.
class SteppedClock final : public Clock
{
public:
    Date now() const override { return std::chrono::system_clock::now() + m_ahead; }
    MonotonicTime monotonicNow() const override
    {
        return std::chrono::steady_clock::now() + m_ahead;
    }
    void step(std::chrono::seconds by) { m_ahead += by; }

private:
    std::chrono::seconds m_ahead{0};
};

/// The installed folder with both monitors running over it as the program runs them, sharing
/// what the check keeps between looks, with \p othersSetAside entries of another user's set
/// aside in it. The heartbeat follows a clock moved by hand, so each turn writes it as every turn
/// two seconds apart does.
struct FolderWithOthersSetAside : BenchAgentServices {
    explicit FolderWithOthersSetAside(int othersSetAside)
    {
        application();
        Bench::write(home / ".claude/settings.json",
            json{{"statusLine", {{"type", "command"}, {"command", "printf mine"}}}}.dump());
        claude.installHooks();
        codex.installHooks();
        for (int index = 0; index < othersSetAside; ++index) {
            const auto file =
                support / ("claude-hook.sh.set-aside-another-users-" + std::to_string(index));
            Bench::write(file, "theirs");
            // As another local user's: the benchmark runs as root, as the tests do.
            if (::lchown(file.c_str(), 65534, 65534) != 0) {
                ok = false;
            }
        }
    }
    ~FolderWithOthersSetAside()
    {
        claude.stop();
        codex.stop();
    }

    /// One turn of both loops, two seconds after the last: each monitor checks the folder, and
    /// the first of them writes the heartbeat.
    void turn()
    {
        beatClock.step(std::chrono::seconds(2));
        claude.desk().checkSupportFolder();
        codex.desk().checkSupportFolder();
    }

    SupportFolderMemory memory{clock, std::nullopt};
    SteppedClock beatClock;
    Heartbeat steppedHeartbeat{files, support, beatClock};
    AgentServices shared{files, clock, beatClock, steppedHeartbeat, scheduler, settings, processes,
        windows, watcher, transcripts, DayCalendar::local(), true, nullptr, &memory};
    ClaudeMonitor claude{
        ClaudeMonitor::Locations::standard(home, support, BRIMLET_JSON_VALUE_TOOL), shared};
    CodexMonitor codex{
        CodexMonitor::Locations::standard(home, support, BRIMLET_JSON_VALUE_TOOL), shared};
    bool ok = true;
};

// One turn of both loops while nothing happens. With 3,000 entries of another user's set aside
// it should cost what it costs with none.
void BM_FolderCheckIdleBothMonitors(benchmark::State &state)
{
    FolderWithOthersSetAside folder{static_cast<int>(state.range(0))};
    if (!folder.ok) {
        state.SkipWithError("another user's files can only be made as root");
        return;
    }
    // The first looks write every copy afresh and judge every entry; once the tool's change time
    // is more than two seconds old it is remembered.
    folder.claude.start();
    folder.codex.start();
    std::this_thread::sleep_for(std::chrono::milliseconds(2100));
    folder.turn();
    for (auto _ : state) {
        folder.turn();
    }
}
BENCHMARK(BM_FolderCheckIdleBothMonitors)->Arg(0)->Arg(3000)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace brimlet
