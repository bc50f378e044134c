// Run from a release build: build-bench/bench/brimlet_bench_ApprovalAlertBench
#include "BenchAgents.h"

#include "core/agents/AgentKind.h"
#include "platform/QtTextMeasure.h"
#include "ui/agents/ApprovalAlertView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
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
    BenchAgents agents;
    AgentsModel &model = agents.model;
    model.start();
    QtTextMeasure measure;
    ApprovalAlertView view(model, measure, agents.clock);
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
        watch.expected = id;
        watch.painted = false;
        const auto start = std::chrono::steady_clock::now();
        agents.ask(id);
        spin([&] { return watch.painted; });
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(elapsed.count());
        samples.push_back(elapsed.count() * 1000);
        model.answer(AgentKind::Claude, id, ClaudeDecision::Allow);
        spin([&] { return !view.request(); });
    }
    std::sort(samples.begin(), samples.end());
    if (!samples.empty()) {
        state.counters["median_ms"] = samples[samples.size() / 2];
        state.counters["worst_ms"] = samples.back();
    }
}
BENCHMARK(BM_SpoolToAlertPainted)->UseManualTime()->Iterations(100)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace brimlet
