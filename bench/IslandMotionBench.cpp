// What the island's motion costs: the island opening and closing, the approval alert while it
// waits for an answer, and the closed island's music and metronome activities. Each runs in a
// shown window on Qt's offscreen platform with the event loop making its own frames for a stretch
// of real time, and reports the process's CPU time per frame drawn and as a share of one core.
// Run from a release build: build-bench/bench/brimlet_bench_IslandMotionBench
#include "BenchAgents.h"

#include "app/IslandContentTable.h"
#include "core/metronome/MetronomeModel.h"
#include "core/metronome/MetronomePlaying.h"
#include "core/metronome/SleepNotifying.h"
#include "core/music/AdapterProcess.h"
#include "core/music/CoverImages.h"
#include "core/music/MusicModel.h"
#include "core/music/ScriptRunning.h"
#include "core/music/SpotifyApplication.h"
#include "core/settings/AccentPreviewModels.h"
#include "core/settings/MemorySettingsStore.h"
#include "core/settings/SettingsKeys.h"
#include "core/shell/LiveActivityMetrics.h"
#include "core/shell/Rect.h"
#include "platform/QtScheduler.h"
#include "platform/QtTextMeasure.h"
#include "platform/SystemClock.h"
#include "ui/agents/ApprovalAlertView.h"
#include "ui/metronome/MetronomeLiveActivityView.h"
#include "ui/music/MusicLiveActivityView.h"
#include "ui/shell/IslandPresenter.h"
#include "ui/shell/NotchView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <ctime>
#include <functional>
#include <memory>
#include <string>

namespace brimlet {
namespace {

using namespace std::chrono_literals;

constexpr QSize kPanel{1134, 248};
constexpr Size kNotch{185, 32};

QApplication &application()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    static int argc = 1;
    static char name[] = "brimlet_bench";
    static char *argv[] = {name, nullptr};
    static QApplication instance(argc, argv);
    return instance;
}

double processSeconds()
{
    timespec now{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

/// Counts the frames a window puts on screen: each repaint it flushes, whole or in part.
class FrameCounter final : public QObject
{
public:
    explicit FrameCounter(QWidget &window) { window.installEventFilter(this); }
    long frames = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::UpdateRequest) {
            ++frames;
        }
        return false;
    }
};

/// Runs the event loop for \p seconds of real time while \p window draws, each iteration after
/// \p start; \p until may end an iteration sooner by quitting the loop it is given. Reports CPU
/// per frame and the share of one core.
void measureFrames(benchmark::State &state, QWidget &window, double seconds,
    const std::function<void()> &start = {}, const std::function<void(QEventLoop &)> &until = {})
{
    FrameCounter counter(window);
    long frames = 0;
    double cpu = 0;
    double wall = 0;
    for (auto _ : state) {
        QEventLoop loop;
        QTimer::singleShot(int(seconds * 1000), &loop, &QEventLoop::quit);
        if (until) {
            until(loop);
        }
        if (start) {
            start();
        }
        counter.frames = 0;
        const double cpuBefore = processSeconds();
        QElapsedTimer clock;
        clock.start();
        loop.exec();
        const double elapsed = double(clock.nsecsElapsed()) / 1e9;
        state.SetIterationTime(elapsed);
        cpu += processSeconds() - cpuBefore;
        wall += elapsed;
        frames += counter.frames;
    }
    state.counters["frames/s"] = frames / wall;
    state.counters["cpu_us/frame"] = frames > 0 ? cpu * 1e6 / double(frames) : 0;
    state.counters["core_%"] = 100 * cpu / wall;
}

/// The island over the settings preview's models (never started, nothing to sample), with the
/// program's own content views, in a panel-sized window.
struct Island {
    Island()
        : models(settings, measure, clock, scheduler),
          contents(islandContentTable(models.contentModels()))
    {
        SettingsKeys::registerDefaults(settings);
        models.timer().cancel();
        window.resize(kPanel);
        view = new NotchView(&window);
        view->setGeometry(window.rect());
        presenter = std::make_unique<IslandPresenter>(models.viewModel(), *view, contents);
        window.show();
    }
    ~Island() { presenter.reset(); }

    MemorySettingsStore settings;
    QtTextMeasure measure;
    SystemClock clock;
    QtScheduler scheduler;
    AccentPreviewModels models;
    IslandContents contents;
    QWidget window;
    NotchView *view = nullptr;
    std::unique_ptr<IslandPresenter> presenter;
};

/// The closed island in a panel-sized window, widened by \p wing on each side of the notch,
/// showing \p activity.
struct ClosedIsland {
    ClosedIsland(double wing, QWidget *activity)
    {
        window.resize(kPanel);
        auto *island = new NotchView(&window);
        island->setGeometry(window.rect());
        island->setLook(
            {kNotch.width + 2 * wing, kNotch.height, 6, 8, false}, NotchView::Motion::Immediate);
        island->setContent(
            activity, NotchView::Transition::None, island->islandRect().toAlignedRect());
        window.show();
    }

    QWidget window;
};

/// Hover opens the island, the pointer leaves and it closes.
void BM_OpenAndClose(benchmark::State &state)
{
    application();
    Island island;
    bool open = false;
    // Each iteration is one whole motion, from the change of state until the island rests.
    QMetaObject::Connection ended;
    measureFrames(
        state, island.window, 2.0,
        [&] {
            open = !open;
            island.models.viewModel().setExpanded(open);
        },
        [&](QEventLoop &loop) {
            QObject::disconnect(ended);
            ended = QObject::connect(island.view, &NotchView::settled, &loop, &QEventLoop::quit);
        });
}
BENCHMARK(BM_OpenAndClose)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

/// The approval alert waiting for an answer: its countdown drains, and once it arms.
void BM_ApprovalAlertShown(benchmark::State &state)
{
    application();
    BenchAgents agents;
    AgentsModel &model = agents.model;
    model.start();
    QtTextMeasure measure;

    QWidget window;
    window.resize(kPanel);
    auto *island = new NotchView(&window);
    island->setGeometry(window.rect());
    island->setLook({520, kNotch.height + 104, 10, 14, true}, NotchView::Motion::Immediate);
    const QRect area = island->islandRect().toAlignedRect().adjusted(24, 38, -24, -12);
    island->setContent(
        new ApprovalAlertView(model, measure, agents.clock), NotchView::Transition::None, area);
    window.show();

    int serial = 0;
    const auto ask = [&] {
        agents.ask("bench" + std::to_string(serial++));
        QElapsedTimer waited;
        waited.start();
        while (model.pendingRequests().empty() && waited.elapsed() < 5000) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
    };
    // Each iteration: a fresh request, two seconds of it waiting (its arming included).
    measureFrames(state, window, 2.0, [&] {
        for (const auto &request : model.pendingRequests()) {
            model.answer(request.agent, request.id, ClaudeDecision::Pass);
        }
        ask();
    });
}
BENCHMARK(BM_ApprovalAlertShown)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

/// Spotify as a stand-in that reports one playing track and launches nothing.
class PlayingSpotify final : public ScriptRunning, public AdapterProcess, public SpotifyApplication
{
public:
    void run(const std::string &, std::function<void(ScriptResult)>) override {}
    bool start(std::function<void(std::string)>, std::function<void(int)>) override
    {
        return false;
    }
    void stop() override {}
    void send(int) override {}
    Connection observe(std::function<void(const SpotifyUserInfo &)> handler) override
    {
        return reports.connect(std::move(handler));
    }
    void open() override {}

    Signal<const SpotifyUserInfo &> reports;
};

/// The closed island with a track playing: five bars dancing beside the notch.
void BM_MusicActivity(benchmark::State &state)
{
    application();
    MemorySettingsStore settings;
    SettingsKeys::registerDefaults(settings);
    PlayingSpotify spotify;
    NoCoverImages covers;
    SystemClock clock;
    QtScheduler scheduler;
    MusicModel music(settings, spotify, spotify, spotify, covers, clock, scheduler);
    music.startObservingSpotify();
    spotify.reports.emit({{"Player State", std::string("Playing")}, {"Name", std::string("Song")}});

    ClosedIsland island(LiveActivityMetrics::kMusicWing,
        new MusicLiveActivityView(music, QSizeF(kNotch.width, kNotch.height)));
    measureFrames(state, island.window, 3.0);
}
BENCHMARK(BM_MusicActivity)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);

/// An audio output whose timeline follows the wall clock, as a playing sound card's does.
class WallClockOutput final : public MetronomePlaying, public SleepNotifying
{
public:
    WallClockOutput() { m_started.start(); }
    std::optional<std::int64_t> currentSample() const override
    {
        return std::int64_t(double(m_started.nsecsElapsed()) / 1e9 * sampleRate());
    }
    double sampleRate() const override { return 48000; }
    std::int64_t outputLatency() const override { return 960; }
    std::int64_t start() override { return *currentSample() + 2400; }
    void stop() override {}
    void schedule(MetronomeSound, ClickAccent, std::int64_t) override {}
    void setVolume(float) override {}
    Connection onConfigurationChange(std::function<void()>) override { return {}; }
    Connection onWillSleep(std::function<void()>) override { return {}; }

private:
    QElapsedTimer m_started;
};

/// The closed island with the metronome playing at its default 120 beats a minute.
void BM_MetronomeActivity(benchmark::State &state)
{
    application();
    MemorySettingsStore settings;
    SettingsKeys::registerDefaults(settings);
    WallClockOutput output;
    SystemClock clock;
    QtScheduler scheduler;
    QtTextMeasure measure;
    const LiveActivityMetrics metrics(measure);
    MetronomeModel metronome(settings, output, scheduler, clock, output);

    ClosedIsland island(
        metrics.metronomeWing(), new MetronomeLiveActivityView(metronome, metrics, kNotch));
    metronome.start();
    measureFrames(state, island.window, 3.0);
    metronome.stop();
}
BENCHMARK(BM_MetronomeActivity)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace brimlet
