// Puts the island on an X11 screen in each of its states, over hand-set models, and saves a
// picture of the top of the screen for each: brimlet_island_pictures <folder>.
#include "app/IslandContentTable.h"
#include "core/settings/MemorySettingsStore.h"
#include "core/settings/SettingsKeys.h"
#include "core/shell/IslandTestModels.h"
#include "core/shell/NotchViewModel.h"
#include "platform/QtTextMeasure.h"
#include "platform/shell/EwmhWindowSystem.h"
#include "platform/shell/QtScreenList.h"
#include "ui/awake/KeepAwakeWidget.h"
#include "ui/metronome/MetronomeWidget.h"
#include "ui/shell/NotchPanel.h"
#include "ui/timer/TimerWidgetView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QPixmap>
#include <QScreen>
#include <QThread>

#include <chrono>
#include <functional>

using namespace brimlet;
using namespace std::chrono_literals;

namespace {

void pump(int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < milliseconds) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    if (argc < 2) {
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    FakeClock clock;
    ManualScheduler scheduler(clock);
    MemorySettingsStore settings;
    SettingsKeys::registerDefaults(settings);
    QtTextMeasure measure;
    island_test::IslandTestModels models(clock, scheduler, settings);
    models.music.startObservingSpotify();
    TimerModel &timer = models.timer;
    KeepAwakeModel &keepAwake = models.keepAwake;
    FakeShellRack &rack = models.rack;
    FakeShellAgents &agents = models.agents;

    EwmhWindowSystem windows;
    QtScreenList screens(windows);
    const auto screen = screens.screens().at(0);
    const NotchGeometry geometry(
        ScreenMetrics{screen.frame, 0, std::nullopt, std::nullopt, screen.menuBarHeight});
    NotchViewModel model(geometry, models.models(), settings, measure, clock);
    NotchPanel panel(windows,
        islandContentTable(
            {timer, models.music, models.metronome, keepAwake, rack, settings, clock, scheduler}));
    panel.setContent(model);
    panel.setFrame(geometry.windowFrame());
    panel.show();

    int step = 0;
    const auto picture = [&](const char *name, const std::function<void()> &change) {
        change();
        model.setClock(clock.now() + std::chrono::seconds(++step));
        // Long enough for the done alert's fuse to finish flashing.
        pump(1300);
        const QPixmap top = QGuiApplication::primaryScreen()->grabWindow(0, 240, 0, 800, 260);
        top.save(folder + QLatin1Char('/') + QString::fromLatin1(name) + QStringLiteral(".png"));
    };

    picture("closed", [] {});
    picture("timer", [&] {
        timer.select(25);
        timer.start();
    });
    picture("music", [&] {
        timer.cancel();
        models.playMusic();
    });
    picture("metronome", [&] { models.metronome.start(); });
    picture("agent-finished", [&] {
        models.metronome.stop();
        models.pauseMusic();
        scheduler.advance(30s);
        agents.finished = true;
    });
    picture("agent-working", [&] {
        agents.finished = false;
        agents.working = true;
    });
    picture("keep-awake", [&] {
        agents.working = false;
        keepAwake.start(std::nullopt);
    });
    picture("approval-alert", [&] { agents.ask("session", clock.now()); });
    picture("timer-done-alert", [&] {
        agents.answerAll();
        keepAwake.stop();
        timer.select(1);
        timer.start();
        scheduler.advance(61s);
    });
    picture("open", [&] {
        timer.dismissDone();
        model.setExpanded(true);
    });
    picture("open-editing", [&] { rack.setEditing(true); });
    rack.setEditing(false);
    model.setExpanded(false);
    timer.cancel();

    // The rack's tiles, each alone on a black tray below the island, in both sizes.
    const auto tile = [&](const char *name, WidgetSize size,
                          const std::function<QWidget *(QWidget *)> &make,
                          const std::function<void()> &change) {
        QWidget tray;
        tray.setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        tray.setStyleSheet(QStringLiteral("background: black"));
        auto *row = new QHBoxLayout(&tray);
        row->setContentsMargins(12, 12, 12, 12);
        QWidget *view = make(&tray);
        view->setStyleSheet({});
        view->setFixedHeight(int(WidgetLayout::widgetHeight));
        row->addWidget(view);
        tray.move(300, 320);
        tray.show();
        change();
        pump(900);
        const QPixmap shot =
            QGuiApplication::primaryScreen()->grabWindow(0, 300, 320, tray.width(), tray.height());
        const QString suffix =
            size == WidgetSize::Small ? QStringLiteral("-small") : QStringLiteral("-wide");
        shot.save(folder + QLatin1Char('/') + QString::fromLatin1(name) + suffix
            + QStringLiteral(".png"));
    };
    for (const WidgetSize size : {WidgetSize::Small, WidgetSize::Wide}) {
        const auto timerTile = [&](QWidget *parent) -> QWidget * {
            return new TimerWidgetView(timer, size, parent);
        };
        tile("widget-timer-picker", size, timerTile, [&] { timer.select(25); });
        tile("widget-timer-running", size, timerTile, [&] {
            timer.start();
            scheduler.advance(std::chrono::seconds(83));
        });
        tile("widget-timer-paused", size, timerTile, [&] { timer.pause(); });
        timer.cancel();
        const auto metronomeTile = [&](QWidget *parent) -> QWidget * {
            return new MetronomeWidget(models.metronome, models.haptic, size, parent);
        };
        tile("widget-metronome", size, metronomeTile, [&] {
            models.metronomePlayer.followClock();
            models.metronome.start();
            scheduler.advance(std::chrono::milliseconds(650));
        });
        models.metronome.stop();
        const auto keepAwakeTile = [&](QWidget *parent) -> QWidget * {
            return new KeepAwakeWidget(keepAwake, models.haptic, size, parent);
        };
        tile("widget-keep-awake-off", size, keepAwakeTile, [&] { keepAwake.stop(); });
        tile("widget-keep-awake-timed", size, keepAwakeTile,
            [&] { keepAwake.start(Seconds(3600)); });
        tile("widget-keep-awake-until-stopped", size, keepAwakeTile,
            [&] { keepAwake.start(std::nullopt); });
        keepAwake.stop();
    }
    return 0;
}
