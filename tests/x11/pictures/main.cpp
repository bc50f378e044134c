// Puts the island on an X11 screen in each of its states, over hand-set models, and saves a
// picture of the top of the screen for each: brimlet_island_pictures <folder>.
#include "app/IslandContentTable.h"
#include "core/agents/AgentsModel.h"
#include "core/agents/ClaudeMonitor.h"
#include "core/agents/CodexMonitor.h"
#include "core/agents/supportfolder/SupportDirectory.h"
#include "core/rack/RackModel.h"
#include "core/rack/SystemSampler.h"
#include "core/settings/MemorySettingsStore.h"
#include "core/settings/SettingsKeys.h"
#include "core/shell/NotchViewModel.h"
#include "platform/QtTextMeasure.h"
#include "platform/rack/LinuxSystemProbes.h"
#include "platform/shell/EwmhWindowSystem.h"
#include "platform/shell/QtScreenList.h"
#include "support/AgentMonitorHarness.h"
#include "support/IslandTestModels.h"
#include "support/QtEventLoop.h"
#include "ui/agents/SessionsWidget.h"
#include "ui/awake/KeepAwakeWidget.h"
#include "ui/metronome/MetronomeWidget.h"
#include "ui/music/MusicLiveActivityView.h"
#include "ui/music/MusicViewTestSupport.h"
#include "ui/music/MusicWidget.h"
#include "ui/shell/NotchPanel.h"
#include "ui/timer/TimerWidget.h"
#include "ui/usage/UsageWidget.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPixmap>
#include <QScreen>

#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>

using namespace brimlet;
using namespace std::chrono_literals;

namespace {

std::string fixture(const char *name)
{
    std::ifstream file(std::string(BRIMLET_TEST_FIXTURES "/") + name);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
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
    IslandTestModels models(clock, scheduler, settings);
    models.music.startObservingSpotify();
    TimerModel &timer = models.timer;
    KeepAwakeModel &keepAwake = models.keepAwake;
    FakeShellAgents &agents = models.agents;
    // The agents' views read a real agents model: one over a temporary home, never started.
    AgentMonitorHarness agentFiles;
    agentFiles.clock.setNow(
        Date(std::chrono::sys_days(std::chrono::year(2026) / 12 / 14).time_since_epoch()) + 15h);
    ClaudeMonitor claude(
        ClaudeMonitor::Locations::standard(agentFiles.home(), agentFiles.support(), {}),
        agentFiles.services);
    CodexMonitor codex(
        CodexMonitor::Locations::standard(agentFiles.home(), agentFiles.support(), {}),
        agentFiles.services);
    AgentsModel agentsModel(claude, codex);

    EwmhWindowSystem windows;
    QtScreenList screens(windows);
    const auto screen = screens.screens().at(0);
    const NotchGeometry geometry(
        ScreenMetrics{screen.frame, 0, std::nullopt, std::nullopt, screen.menuBarHeight});
    // The island and its open content read one real rack model over the same settings.
    RackModel openRack(settings, models.haptic);
    NotchViewModel model(geometry,
        IslandModels{timer, openRack, models.music, models.metronome, &agents, &keepAwake},
        settings, measure, clock);
    LinuxSystemProbes probes;
    SystemSampler sampler(probes, scheduler);
    NotchPanel panel(
        windows, islandContentTable(models.contentModels(openRack, sampler, &agentsModel)));
    panel.setContent(model);
    panel.setFrame(geometry.windowFrame());
    panel.show();

    int step = 0;
    const auto picture = [&](const char *name, const std::function<void()> &change) {
        change();
        model.setClock(clock.now() + std::chrono::seconds(++step));
        // Long enough for the done alert's fuse to finish flashing.
        settle(1300);
        const QPixmap top = QGuiApplication::primaryScreen()->grabWindow(0, 240, 0, 800, 260);
        top.save(folder + QLatin1Char('/') + QString::fromLatin1(name) + QStringLiteral(".png"));
    };

    picture("closed", [] {});
    // Mid-flight: a moment after a change, while the springs still move.
    // By default the whole width: a page on its way in or out may reach past the island at rest.
    const auto inFlight = [&](const QString &name, int milliseconds,
                              const std::function<void()> &change,
                              QRect area = QRect(0, 0, -1, 260), int zoom = 1) {
        change();
        settle(milliseconds);
        const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(
            0, area.x(), area.y(), area.width(), area.height());
        shot.scaled(shot.size() * zoom)
            .save(folder + QLatin1Char('/') + name + QStringLiteral("-%1ms.png").arg(milliseconds));
        settle(1000);
    };
    // The digits roll when a second passes, also when the text loses a digit: in the closed
    // island, and in the open island's timer widget above its meter.
    const auto rollTimer = [&](const QString &name, QRect area, int zoom) {
        for (const int minutes : {1, 10}) {
            for (const int milliseconds : {60, 160, 300}) {
                timer.cancel();
                timer.select(minutes);
                timer.start();
                settle(1000);
                inFlight(
                    name + QStringLiteral("-from-%1-00").arg(minutes), milliseconds,
                    [&] {
                        scheduler.advance(1s);
                        model.setClock(clock.now());
                    },
                    area, zoom);
            }
        }
        timer.cancel();
    };
    picture("timer", [&] {
        timer.select(25);
        timer.start();
    });
    rollTimer(QStringLiteral("timer-rolling"), QRect(480, 0, 320, 32), 3);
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
    rollTimer(QStringLiteral("open-timer-rolling"), QRect(250, 30, 280, 140), 2);
    for (const int milliseconds : {60, 160}) {
        inFlight(QStringLiteral("open-page-turning"), milliseconds, [&] { openRack.setPage(1); });
        openRack.setPage(0);
        settle(1000);
        inFlight(QStringLiteral("open-entering-edit-mode"), milliseconds,
            [&] { openRack.enterEditing(); });
        openRack.exitEditing();
        settle(1000);
    }
    openRack.enterEditing();
    picture("open-editing", [] {});
    openRack.exitEditing();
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
        settle(900);
        const QPixmap shot =
            QGuiApplication::primaryScreen()->grabWindow(0, 300, 320, tray.width(), tray.height());
        const QString suffix =
            size == WidgetSize::Small ? QStringLiteral("-small") : QStringLiteral("-wide");
        shot.save(folder + QLatin1Char('/') + QString::fromLatin1(name) + suffix
            + QStringLiteral(".png"));
    };
    for (const WidgetSize size : {WidgetSize::Small, WidgetSize::Wide}) {
        const auto timerTile = [&](QWidget *parent) -> QWidget * {
            return new TimerWidget(timer, size, parent);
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

    // Music, sessions and usage tiles over models of their own: a track with a cover, agent
    // sessions written as the agents write them, and the captured usage files.
    MusicViewHarness music;
    const auto claudeStatusLine = [&] {
        const Date now = agentFiles.clock.now();
        agentFiles.writeAt(agentFiles.support() / SupportDirectory::kStatusLine / "s.json",
            fixture("claude-code/StatusLine-with-limits.json"), now - 1min);
        claude.refresh();
    };
    const auto sessionsAndUsage = [&] {
        const Date now = agentFiles.clock.now();
        const auto millis = [](Date at) {
            return std::to_string(
                std::chrono::duration_cast<std::chrono::milliseconds>(at.time_since_epoch())
                    .count());
        };
        for (const auto &[id, status, since, pid] :
            {std::tuple{"web-shop", "busy", now - 7min, 100}, {"notes", "waiting", now, 101},
                {"infra", "idle", now - 2h, 102}}) {
            agentFiles.processes.addChild(pid, 1);
            agentFiles.writeAt(agentFiles.home() / ".claude/sessions" / (std::string(id) + ".json"),
                std::string(R"({"pid":)") + std::to_string(pid) + R"(,"sessionId":")" + id
                    + R"(","cwd":"/home/ann/)" + id + R"(","status":")" + status
                    + R"(","statusUpdatedAt":)" + millis(since) + "}",
                since);
        }
        agentFiles.processes.add(4242, {1, "/usr/local/bin/codex", "/home/ann/api"});
        agentFiles.writeAt(agentFiles.support() / "codex-spool" / "ev-4242-e1x.json",
            R"({"session_id":"api","cwd":"/home/ann/api","hook_event_name":"UserPromptSubmit"})",
            now - 3min);
        agentFiles.writeAt(agentFiles.support() / "codex-spool" / "ev-4242-e2x.json",
            R"({"session_id":"api","cwd":"/home/ann/api","hook_event_name":"PreToolUse","tool_name":"Bash","tool_input":{"command":"cargo test --workspace --all-features"}})",
            now - 1min);
        agentFiles.writeAt(agentFiles.home() / ".claude/projects/-home-ann-proj/s.jsonl",
            fixture("claude-code/transcript-assistant-lines.jsonl"), now - 17min);
        agentFiles.writeAt(agentFiles.home() / ".codex/sessions/2026/12/14/rollout-a.jsonl",
            fixture("codex-cli/rollout-usage-lines.jsonl"), now - 2min);
        claude.usage().loadToday();
        codex.usage().loadToday();
        agentFiles.scheduler.runPending();
        claude.refresh();
        codex.refresh();
    };
    const auto sessionsTile = [&](WidgetSize size) {
        return [&, size](QWidget *parent) -> QWidget * {
            return new SessionsWidget(size, agentsModel, agentFiles.clock, parent);
        };
    };
    const auto usageTile = [&](WidgetSize size) {
        return [&, size](QWidget *parent) -> QWidget * {
            return new UsageWidget(size, agentsModel, agentFiles.clock, parent);
        };
    };
    for (const WidgetSize size : {WidgetSize::Small, WidgetSize::Wide}) {
        const auto musicTile = [&](QWidget *parent) -> QWidget * {
            return new MusicWidget(size, music.model, music.clock, parent);
        };
        tile("widget-music-nothing", size, musicTile, [&] { music.stop(); });
        tile("widget-music-playing", size, musicTile, [&] {
            music.play("Harbour Lights (Extended Mix)", true, 67, 225,
                MusicViewHarness::coverBase64({64, 64}, QColor(196, 72, 140)));
        });
        tile("widget-music-paused", size, musicTile, [&] {
            music.play("Harbour Lights (Extended Mix)", false, 67, 225,
                MusicViewHarness::coverBase64({64, 64}, QColor(196, 72, 140)));
        });
        tile("widget-sessions-empty", size, sessionsTile(size), [] {});
        tile("widget-usage-empty", size, usageTile(size), [] {});
    }
    claudeStatusLine();
    for (const WidgetSize size : {WidgetSize::Small, WidgetSize::Wide}) {
        tile("widget-usage-claude", size, usageTile(size), [] {});
    }
    sessionsAndUsage();
    for (const WidgetSize size : {WidgetSize::Small, WidgetSize::Wide}) {
        tile("widget-sessions", size, sessionsTile(size), [] {});
        tile("widget-usage", size, usageTile(size), [] {});
    }

    // The music activity alone on black, as beside a notch of the screen's size.
    const auto activity = [&](const char *name, const std::function<void()> &change) {
        QWidget tray;
        tray.setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        tray.setStyleSheet(QStringLiteral("background: black"));
        auto *row = new QHBoxLayout(&tray);
        row->setContentsMargins(12, 12, 12, 12);
        auto *view = new MusicLiveActivityView(music.model, QSizeF(180, 32), &tray);
        view->setFixedSize(view->sizeHint());
        row->addWidget(view);
        tray.move(300, 320);
        tray.show();
        change();
        settle(900);
        QGuiApplication::primaryScreen()
            ->grabWindow(0, 300, 320, tray.width(), tray.height())
            .scaled(tray.width() * 3, tray.height() * 3)
            .save(folder + QLatin1Char('/') + QString::fromLatin1(name) + QStringLiteral(".png"));
    };
    activity("activity-music-nothing", [&] { music.stop(); });
    activity("activity-music-playing", [&] {
        music.play(
            "Song", true, 0, 200, MusicViewHarness::coverBase64({80, 40}, QColor(196, 72, 140)));
    });
    activity("activity-music-paused", [&] {
        music.play(
            "Song", false, 0, 200, MusicViewHarness::coverBase64({80, 40}, QColor(196, 72, 140)));
    });
    return 0;
}
