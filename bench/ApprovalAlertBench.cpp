// Run from a release build: build-bench/bench/brimlet_bench_ApprovalAlertBench
#include "NoHostWindows.h"

#include "core/agents/AgentKind.h"
#include "core/agents/AgentsModel.h"
#include "core/agents/ClaudeMonitor.h"
#include "core/agents/CodexMonitor.h"
#include "core/agents/HostWindows.h"
#include "core/settings/MemorySettingsStore.h"
#include "core/settings/SettingsKeys.h"
#include "platform/PosixFileSystem.h"
#include "platform/QtScheduler.h"
#include "platform/QtTextMeasure.h"
#include "platform/SystemClock.h"
#include "platform/agents/InotifyDirectoryWatcher.h"
#include "platform/agents/ProcProcessTable.h"
#include "platform/usage/PosixTranscriptFiles.h"
#include "ui/agents/ApprovalAlertView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace brimlet {
namespace {

QApplication &application()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    static int argc = 1;
    static char name[] = "bench";
    static char *argv[] = {name, nullptr};
    static QApplication app(argc, argv);
    return app;
}

/// Notes when the alert paints a given request.
class PaintWatch final : public QObject
{
public:
    explicit PaintWatch(ApprovalAlertView &view) : m_view(view) { view.installEventFilter(this); }

    std::string expected;
    bool painted = false;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && m_view.request()
            && m_view.request()->requestId == expected) {
            painted = true;
        }
        return false;
    }

private:
    ApprovalAlertView &m_view;
};

// From a request file's rename into the spool (what the permission script does) to the approval
// alert painting that request: inotify, the monitor's refresh, the agents model, the view.
void BM_SpoolToAlertPainted(benchmark::State &state)
{
    application();
    char pattern[] = "/tmp/brimlet-bench.XXXXXX";
    const std::filesystem::path home = ::mkdtemp(pattern);
    const std::filesystem::path support = home / "support";
    SystemClock clock;
    QtScheduler scheduler;
    MemorySettingsStore settings;
    SettingsKeys::registerDefaults(settings);
    ProcProcessTable processes;
    NoHostWindows windows;
    InotifyDirectoryWatcher watcher;
    PosixFileSystem files;
    PosixTranscriptFiles transcripts;
    QtTextMeasure measure;
    AgentServices services{files, clock, clock, scheduler, settings, processes, windows, watcher,
        transcripts, DayCalendar::local()};
    ClaudeMonitor claude{ClaudeMonitor::Locations::standard(home, support, {}), services};
    CodexMonitor codex{CodexMonitor::Locations::standard(home, support), services};
    AgentsModel model{claude, codex};
    model.start();
    ApprovalAlertView view(model, measure, clock);
    view.resize(472, 86);
    view.show();
    PaintWatch watch(view);

    const auto spin = [](const std::function<bool()> &done) {
        QElapsedTimer timer;
        timer.start();
        while (!done() && timer.elapsed() < 5000) {
            QCoreApplication::processEvents(
                QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 2);
        }
    };
    std::vector<double> samples;
    int serial = 0;
    for (auto _ : state) {
        const std::string id = "bench" + std::to_string(serial++);
        const std::string payload = nlohmann::json{{"session_id", "s-bench"},
            {"cwd", "/home/ann/proj"}, {"hook_event_name", "PermissionRequest"},
            {"tool_name", "Bash"}, {"tool_input", {{"command", "make -j3 " + id}}}}
                                        .dump();
        const auto temporary = support / "claude-spool" / ("tmp." + id);
        std::ofstream(temporary) << payload;
        watch.expected = id;
        watch.painted = false;
        const auto start = std::chrono::steady_clock::now();
        std::filesystem::rename(temporary, support / "claude-spool" / ("perm-" + id + ".json"));
        spin([&] { return watch.painted; });
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(elapsed.count());
        samples.push_back(elapsed.count() * 1000);
        model.answer(AgentKind::Claude, id, ClaudeDecision::Allow);
        spin([&] { return !view.request(); });
    }
    model.stop();
    std::sort(samples.begin(), samples.end());
    if (!samples.empty()) {
        state.counters["median_ms"] = samples[samples.size() / 2];
        state.counters["worst_ms"] = samples.back();
    }
    std::error_code error;
    std::filesystem::remove_all(home, error);
}
BENCHMARK(BM_SpoolToAlertPainted)->UseManualTime()->Iterations(100)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace brimlet
