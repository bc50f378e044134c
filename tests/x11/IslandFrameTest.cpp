#include "X11TestSupport.h"
#include "app/IslandContentTable.h"
#include "core/agents/AgentsModel.h"
#include "core/agents/ApprovalAlert.h"
#include "core/agents/ClaudeMonitor.h"
#include "core/agents/CodexMonitor.h"
#include "core/rack/RackModel.h"
#include "core/rack/SystemSampler.h"
#include "core/settings/MemorySettingsStore.h"
#include "core/shell/NotchViewModel.h"
#include "platform/QtTextMeasure.h"
#include "platform/rack/LinuxSystemProbes.h"
#include "platform/shell/EwmhWindowSystem.h"
#include "platform/shell/QtScreenList.h"
#include "support/AgentFixtures.h"
#include "support/AgentMonitorHarness.h"
#include "support/IslandTestModels.h"
#include "support/QtEventLoop.h"
#include "support/RegisteredSettings.h"
#include "ui/agents/ApprovalAlertView.h"
#include "ui/controls/KeyButton.h"
#include "ui/music/MusicLiveActivityView.h"
#include "ui/rack/EditHeader.h"
#include "ui/rack/OpenIslandView.h"
#include "ui/rack/RackView.h"
#include "ui/shell/NotchPanel.h"
#include "ui/shell/NotchView.h"

#include <QDir>
#include <QPainterPath>
#include <QPalette>
#include <QWidget>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace brimlet {
namespace {

using namespace std::chrono_literals;

constexpr Seconds kFrame{1.0 / 60};
// How long a frame may take to reach the screen on a busy machine; only a frame that never
// shows waits it out.
constexpr int kFrameDeadlineMs = 15000;
// A row below the flares, where nothing but the island's black meets its sides.
constexpr int kSideRow = 14;
// How far from its left side a column of the open island meets nothing but black down to its
// bottom edge: past the bottom corner, short of the rack and its edit chrome.
constexpr int kBottomColumn = 29;

struct Compositor {
    const char *name;
    RunningCompositor::Kind kind;
};

constexpr Compositor kCompositors[] = {
    {"xcompmgr", RunningCompositor::Kind::Xcompmgr}, {"picom", RunningCompositor::Kind::Picom}};

/// The real agent monitors over a temporary home, from which the approval alert reads its
/// request.
struct AgentFiles : AgentMonitorHarness {
    /// Spools a permission request of Claude Code, as its hook script does, and reads it.
    void ask(std::string_view id, Date time)
    {
        nlohmann::json request =
            nlohmann::json::parse(agentFixture("claude-code/PermissionRequest.json"));
        request["session_id"] = "s1";
        request["tool_name"] = "Bash";
        request["tool_input"] = {{"command", "rm -rf build && cmake -S . -B build"}};
        writeAt(support() / "claude-spool" / ("perm-" + std::string(id) + ".json"), request.dump(),
            time);
        claude.refresh();
    }

    ClaudeMonitor claude{ClaudeMonitor::Locations::standard(home(), support(), {}), services};
    CodexMonitor codex{CodexMonitor::Locations::standard(home(), support(), {}), services};
    AgentsModel agents{claude, codex};
};

/// The real island panel with its real content views over test models.
struct Scene {
    explicit Scene(EwmhWindowSystem &windows)
    {
        QtScreenList screens(windows);
        const auto screen = screens.screens().at(0);
        const NotchGeometry geometry(
            ScreenMetrics{screen.frame, 0, std::nullopt, std::nullopt, screen.menuBarHeight});
        models.music.startObservingSpotify();
        island = std::make_unique<NotchViewModel>(geometry,
            IslandModels{models.timer, rack, models.music, models.metronome, &models.agents,
                &models.keepAwake},
            settings, measure, clock);
        panel = std::make_unique<NotchPanel>(
            windows, islandContentTable(models.contentModels(rack, sampler, &agentFiles.agents)));
        panel->setContent(*island);
        panel->setFrame(geometry.windowFrame());
        panel->setInputRegion({geometry.windowFrame()});
        panel->show();
        view().holdFramesForTesting();
    }

    NotchView &view() const { return *panel->view(); }
    RackView *rackView() const { return panel->findChild<RackView *>(); }
    /// The island's outline as drawn now, in screen coordinates.
    QPainterPath outline() const
    {
        return view().islandPath().translated(view().mapToGlobal(QPoint()));
    }
    /// Tells the island that its models changed.
    void refresh() { island->setClock(clock.now() + 1ms * ++ticks); }

    FakeClock clock;
    ManualScheduler scheduler{clock};
    MemorySettingsStore settings;
    QtTextMeasure measure;
    IslandTestModels models{clock, scheduler, registered(settings)};
    RackModel rack{settings, models.haptic};
    LinuxSystemProbes probes;
    SystemSampler sampler{probes, scheduler};
    AgentFiles agentFiles;
    std::unique_ptr<NotchViewModel> island;
    std::unique_ptr<NotchPanel> panel;
    int ticks = 0;
};

/// Where the screen shows the outline's edges: pixels just inside it black, just outside not.
struct Edge {
    QPoint inside;
    QPoint outside;
};

/// The outline's sides at kSideRow and, when \p bottom, its bottom edge at kBottomColumn.
std::vector<Edge> edgesOf(const QPainterPath &outline, bool bottom)
{
    QPainterPath row;
    row.addRect(QRectF(-1e4, kSideRow, 2e4, 1));
    const QRect sides = outline.intersected(row).boundingRect().toAlignedRect();
    std::vector<Edge> edges{
        {QPoint(sides.left() + 2, kSideRow), QPoint(sides.left() - 3, kSideRow)},
        {QPoint(sides.right() - 2, kSideRow), QPoint(sides.right() + 3, kSideRow)}};
    if (bottom) {
        const int x = int(outline.boundingRect().left()) + kBottomColumn;
        QPainterPath column;
        column.addRect(QRectF(x, -1e4, 1, 2e4));
        const int depth = int(std::lround(outline.intersected(column).boundingRect().bottom()));
        edges.push_back({QPoint(x, depth - 3), QPoint(x, depth + 3)});
    }
    return edges;
}

bool shows(const QImage &image, const std::vector<Edge> &edges)
{
    return std::all_of(edges.begin(), edges.end(), [&](const Edge &edge) {
        return isBlack(image.pixelColor(edge.inside)) && !isBlack(image.pixelColor(edge.outside));
    });
}

/// Frames kept for looking at by eye when BRIMLET_SAVE_FRAMES names a folder.
void keepForEyes(const QImage &frame, const QString &name)
{
    const QString folder = qEnvironmentVariable("BRIMLET_SAVE_FRAMES");
    if (!folder.isEmpty() && QDir().mkpath(folder)) {
        frame.save(QDir(folder).filePath(name + QStringLiteral(".png")));
    }
}

/// The island's motion read from the screen, one frame at a time.
struct Film {
    std::vector<QImage> frames;
    /// Frames the island drew that never reached the screen within the wait.
    int unseen = 0;
};

/// Plays the island's motion one frame at a time, each time waiting until the screen shows the
/// frame (its edges where the outline has them), and keeps \p area of every frame shown.
Film film(Scene &scene, const QRect &area, bool bottom)
{
    Film film;
    for (int frame = 0; scene.view().isAnimating() && frame < 200; ++frame) {
        scene.view().advanceForTesting(kFrame);
        const std::vector<Edge> edges = edgesOf(scene.outline(), bottom);
        QImage shown;
        if (waitFor(
                [&] {
                    shown = screenImage();
                    return shows(shown, edges);
                },
                kFrameDeadlineMs)) {
            film.frames.push_back(shown.copy(area));
        } else {
            ++film.unseen;
        }
    }
    return film;
}

/// Lets the island and the rack come to rest, and the screen show it.
QImage rest(Scene &scene, const QRect &area)
{
    for (int frame = 0; scene.view().isAnimating() && frame < 300; ++frame) {
        scene.view().advanceForTesting(kFrame);
    }
    waitFor([&] { return !scene.rackView() || !scene.rackView()->isMoving(); });
    const std::vector<Edge> edges = edgesOf(scene.outline(), false);
    QImage shown;
    waitFor([&] {
        shown = screenImage();
        return shows(shown, edges);
    });
    // A compositor may still be drawing the last change of the content.
    settle(300);
    return screenImage().copy(area);
}

int lightness(const QImage &image, const QPoint &point)
{
    return image.pixelColor(point).lightness();
}

/// A plain window of one colour beneath the island, which neither the island's black, its
/// shadow nor any text drawn in the island can match.
class Backdrop
{
public:
    static constexpr QColor kColor{40, 140, 80};

    Backdrop()
    {
        m_window.setWindowFlag(Qt::FramelessWindowHint);
        m_window.setAttribute(Qt::WA_ShowWithoutActivating);
        m_window.setAutoFillBackground(true);
        QPalette colors = m_window.palette();
        colors.setColor(QPalette::Window, kColor);
        m_window.setPalette(colors);
        m_window.setGeometry(0, 0, 1280, 400);
        m_window.show();
    }

    /// Whether \p pixel shows the backdrop itself, nothing drawn over it.
    static bool shows(QRgb pixel) { return distance(pixel) <= 3; }
    /// Whether \p pixel shows something drawn over the backdrop, more than a faint shadow.
    static bool covered(QRgb pixel) { return distance(pixel) > 30; }

private:
    static int distance(QRgb pixel)
    {
        return std::max({std::abs(qRed(pixel) - kColor.red()),
            std::abs(qGreen(pixel) - kColor.green()), std::abs(qBlue(pixel) - kColor.blue())});
    }

    QWidget m_window;
};

/// The pixels of \p region at least \p depth pixels from its edge.
QRegion inside(const QRegion &region, int depth)
{
    QRegion kept = region;
    for (const QPoint by :
        {QPoint(-depth, 0), QPoint(depth, 0), QPoint(0, -depth), QPoint(0, depth)}) {
        kept &= region.translated(by);
    }
    return kept;
}

/// Whether \p frame shows the backdrop anywhere in \p region.
bool showsBackdrop(const QImage &frame, const QRegion &region)
{
    for (const QRect &rect : region) {
        for (int y = rect.top(); y <= rect.bottom(); ++y) {
            for (int x = rect.left(); x <= rect.right(); ++x) {
                if (Backdrop::shows(frame.pixel(x, y))) {
                    return true;
                }
            }
        }
    }
    return false;
}

/// The island's outline as drawn now, as pixels of the panel.
QRegion islandPixels(const Scene &scene)
{
    return QRegion(scene.view()
                       .islandPath()
                       .translated(scene.view().mapTo(scene.panel.get(), QPoint()))
                       .toFillPolygon()
                       .toPolygon());
}

/// Thin columns, \p spacing apart, across \p width points about the middle of \p area, each
/// as tall as the area.
std::vector<QRect> columnsAcross(const QRect &area, int width, int spacing)
{
    std::vector<QRect> columns;
    for (int x = area.center().x() - width / 2; x <= area.center().x() + width / 2; x += spacing) {
        columns.emplace_back(x, area.top(), 1, area.height());
    }
    return columns;
}

/// How many columns of \p frame show, below a stretch of what lies beneath the island (\p
/// beneath), something drawn again (\p drawn): something apart from the island, which hangs
/// from the top edge in one piece.
int columnsDrawnApart(const QImage &frame, const std::function<bool(QRgb)> &beneath,
    const std::function<bool(QRgb)> &drawn)
{
    // Rows of what lies beneath, enough that a letter's stroke or the fading edge of the shadow
    // cannot pass for them.
    constexpr int kClearRows = 8;
    int columns = 0;
    for (int x = 0; x < frame.width(); ++x) {
        int clear = 0;
        for (int y = 0; y < frame.height(); ++y) {
            const QRgb pixel = frame.pixel(x, y);
            if (clear >= kClearRows && drawn(pixel)) {
                ++columns;
                break;
            }
            if (clear < kClearRows) {
                clear = beneath(pixel) ? clear + 1 : 0;
            }
        }
    }
    return columns;
}

class IslandFrameTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(movePointer(640, 700));
        m_windows = std::make_unique<EwmhWindowSystem>();
    }

    void TearDown() override { m_compositor.stop(*m_windows); }

    /// Runs \p test on a new scene under each compositor that is installed.
    void underEachCompositor(const std::function<void(Scene &, const char *)> &test)
    {
        int ran = 0;
        for (const Compositor &compositor : kCompositors) {
            SCOPED_TRACE(compositor.name);
            if (!RunningCompositor::isInstalled(compositor.kind)) {
                continue;
            }
            ASSERT_TRUE(m_compositor.start(compositor.kind, *m_windows));
            {
                Scene scene(*m_windows);
                ASSERT_TRUE(waitFor([] { return islandDepth(640) == 24; }));
                test(scene, compositor.name);
                ++ran;
            }
            m_compositor.stop(*m_windows);
        }
        if (ran == 0) {
            GTEST_SKIP() << "neither xcompmgr nor picom is installed";
        }
    }

    /// Runs \p test on a new scene with no compositor, then under each one that is installed.
    void withAndWithoutCompositor(const std::function<void(Scene &, const char *)> &test)
    {
        {
            SCOPED_TRACE("no compositor");
            Scene scene(*m_windows);
            ASSERT_TRUE(waitFor([] { return islandDepth(640) == 24; }));
            test(scene, "none");
        }
        underEachCompositor(test);
    }

    std::unique_ptr<EwmhWindowSystem> m_windows;
    RunningCompositor m_compositor;
};

TEST_F(IslandFrameTest, TheLiveActivityOnlyGrowsStrongerWhileTheIslandClosesIntoIt)
{
    const struct {
        const char *activity;
        std::function<void(Scene &)> start;
    } rows[] = {
        {"music playing", [](Scene &scene) { scene.models.playMusic(); }},
        {"timer running",
            [](Scene &scene) {
                scene.models.timer.select(5);
                scene.models.timer.start();
            }},
    };
    underEachCompositor([&](Scene &scene, const char *compositor) {
        for (const auto &row : rows) {
            SCOPED_TRACE(row.activity);
            row.start(scene);
            scene.refresh();
            scene.island->setExpanded(true);
            const QRect whole = scene.panel->geometry();
            rest(scene, whole);

            scene.island->setExpanded(false);
            ASSERT_NE(scene.view().content(), nullptr);
            const Film shown = film(scene, whole, false);
            const QImage last = rest(scene, whole);
            const QWidget *live = scene.view().content();
            ASSERT_NE(live, nullptr);
            // The live content's lit pixels as it rests, inside the island and clear of its
            // edge; the music's bars dance on their own.
            QRegion lit(QRect(live->mapTo(scene.panel.get(), QPoint()), live->size()));
            const QRegion island(scene.view()
                                     .islandPath()
                                     .translated(scene.view().mapTo(scene.panel.get(), QPoint()))
                                     .toFillPolygon()
                                     .toPolygon());
            for (const QPoint by : {QPoint(-2, 0), QPoint(2, 0), QPoint(0, -2), QPoint(0, 2)}) {
                lit &= island.translated(by);
            }
            if (const auto *music = qobject_cast<const MusicLiveActivityView *>(live)) {
                lit -= music->barsBox().toAlignedRect().translated(
                    live->mapTo(scene.panel.get(), QPoint()));
            }
            std::vector<QPoint> pixels;
            for (const QRect &rect : lit) {
                for (int y = rect.top(); y <= rect.bottom(); ++y) {
                    for (int x = rect.left(); x <= rect.right(); ++x) {
                        if (lightness(last, {x, y}) >= 48) {
                            pixels.emplace_back(x, y);
                        }
                    }
                }
            }
            ASSERT_GE(pixels.size(), 10U) << "the live content was not seen";
            EXPECT_EQ(shown.unseen, 0);
            EXPECT_GE(shown.frames.size(), 6U);
            double strongest = 0;
            for (std::size_t index = 0; index < shown.frames.size(); ++index) {
                const QImage &frame = shown.frames[index];
                keepForEyes(frame,
                    QStringLiteral("closing-%1-%2-%3")
                        .arg(QString::fromLatin1(compositor), QString::fromLatin1(row.activity))
                        .arg(index, 3, 10, QLatin1Char('0')));
                double strength = 0;
                for (const QPoint &pixel : pixels) {
                    strength += std::min(
                        1.0, double(lightness(frame, pixel)) / std::max(1, lightness(last, pixel)));
                }
                strength /= double(pixels.size());
                EXPECT_GE(strength, strongest - 0.05)
                    << "frame " << index << " of " << shown.frames.size();
                strongest = std::max(strongest, strength);
            }
            EXPECT_GT(strongest, 0.9);
            // The next row starts from a closed island without this activity.
            scene.models.pauseMusic();
            scene.models.timer.cancel();
            scene.scheduler.advance(60s);
            scene.refresh();
            rest(scene, whole);
        }
    });
}

TEST_F(IslandFrameTest, PressingDoneCoversNoneOfTheWidgetsWithBlack)
{
    underEachCompositor([&](Scene &scene, const char *compositor) {
        scene.island->setExpanded(true);
        const QRect whole = scene.panel->geometry();
        rest(scene, whole);
        scene.rack.enterEditing();
        const QImage before = rest(scene, whole);
        const KeyButton *done = scene.panel->findChild<EditHeader *>()->doneKey();
        const QPoint at = done->mapToGlobal(done->rect().center());
        ASSERT_TRUE(movePointer(at.x(), at.y()));
        ASSERT_TRUE(xdotool({QStringLiteral("click"), QStringLiteral("1")}));
        ASSERT_TRUE(waitFor([&] { return !scene.rack.isEditing(); })) << "Done did not answer";
        const Film shown = film(scene, whole, true);
        ASSERT_TRUE(movePointer(640, 700));
        const QImage after = rest(scene, whole);

        EXPECT_EQ(shown.unseen, 0);
        EXPECT_GE(shown.frames.size(), 6U);
        // Pixels of the widgets lit both in edit mode (dimmed) and after it, inside the island
        // as it rests and below the header's band, where the header gives way to the page dots.
        const QRegion outline(scene.view()
                                  .islandPath()
                                  .translated(scene.view().mapTo(scene.panel.get(), QPoint()))
                                  .toFillPolygon()
                                  .toPolygon());
        QRegion island = outline;
        for (const QPoint by : {QPoint(-2, 0), QPoint(2, 0), QPoint(0, -2), QPoint(0, 2)}) {
            island &= outline.translated(by);
        }
        const QWidget *header = scene.panel->findChild<EditHeader *>();
        const int below = header->mapTo(scene.panel.get(), QPoint(0, header->height())).y();
        std::vector<QPoint> content;
        for (int y = below; y < whole.height(); ++y) {
            for (int x = 0; x < whole.width(); ++x) {
                if (island.contains(QPoint(x, y))
                    && std::min(lightness(before, {x, y}), lightness(after, {x, y})) >= 30) {
                    content.emplace_back(x, y);
                }
            }
        }
        ASSERT_GT(content.size(), 100U) << "the widgets were not seen";
        for (std::size_t index = 0; index < shown.frames.size(); ++index) {
            const QImage &frame = shown.frames[index];
            keepForEyes(frame,
                QStringLiteral("done-%1-%2")
                    .arg(QString::fromLatin1(compositor))
                    .arg(index, 3, 10, QLatin1Char('0')));
            int covered = 0;
            for (const QPoint &pixel : content) {
                const int least = std::min(lightness(before, pixel), lightness(after, pixel));
                if (lightness(frame, pixel) < least / 2) {
                    ++covered;
                }
            }
            EXPECT_EQ(covered, 0) << "frame " << index << " of " << shown.frames.size();
        }
    });
}

TEST_F(IslandFrameTest, AnArrivingAlertShowsNothingBelowTheIsland)
{
    const Backdrop backdrop;
    underEachCompositor([&](Scene &scene, const char *compositor) {
        const QRect whole = scene.panel->geometry();
        rest(scene, whole);
        // Across the alert's width: the screen as the compositor shows it, and the panel's own
        // pixels as the program hands them over, read all the while the alert arrives.
        const std::vector<QRect> columns = columnsAcross(whole, 500, 25);
        std::vector<QRect> panelColumns;
        for (const QRect &column : columns) {
            panelColumns.push_back(column.translated(-whole.topLeft()));
        }
        FrameRecorder onScreen(columns);
        FrameRecorder inPanel(panelColumns, std::uint32_t(scene.panel->winId()));

        scene.agentFiles.ask("r1", scene.clock.now());
        scene.models.agents.ask("s1", scene.clock.now());
        scene.refresh();
        const Film shown = film(scene, whole, false);
        rest(scene, whole);
        const std::vector<QImage> screenFrames = onScreen.stop();
        const std::vector<QImage> panelFrames = inPanel.stop();

        const auto *alert = qobject_cast<const ApprovalAlertView *>(scene.view().content());
        ASSERT_NE(alert, nullptr);
        ASSERT_TRUE(alert->request().has_value());
        ASSERT_TRUE(alert->allowButton()->isVisible());
        EXPECT_EQ(shown.unseen, 0);
        EXPECT_GE(shown.frames.size(), 6U);
        ASSERT_GE(screenFrames.size(), 2U);
        ASSERT_GE(panelFrames.size(), 2U);
        // The alert reached the screen: in its margin the island reaches down to its bottom
        // edge, short of the edge's antialiased row.
        const QRect island = scene.view().islandRect().toRect();
        const int margin = scene.view().mapToGlobal(island.topLeft()).x() + 20;
        EXPECT_NEAR(islandDepth(margin), island.height(), 2);

        for (std::size_t index = 0; index < screenFrames.size(); ++index) {
            const QImage &frame = screenFrames[index];
            // Each column widened, for a picture of the panel that eyes can read.
            keepForEyes(frame.scaled(frame.width() * 25, frame.height()),
                QStringLiteral("arrival-%1-screen-%2")
                    .arg(QString::fromLatin1(compositor))
                    .arg(index, 4, 10, QLatin1Char('0')));
            EXPECT_EQ(columnsDrawnApart(frame, Backdrop::shows, Backdrop::covered), 0)
                << "shown: frame " << index << " of " << screenFrames.size();
        }
        const auto seeThrough = [](QRgb pixel) { return qAlpha(pixel) == 0; };
        const auto opaque = [](QRgb pixel) { return qAlpha(pixel) > 8; };
        for (std::size_t index = 0; index < panelFrames.size(); ++index) {
            const QImage &frame = panelFrames[index];
            // Each column widened, for a picture of the panel that eyes can read.
            keepForEyes(frame.scaled(frame.width() * 25, frame.height()),
                QStringLiteral("arrival-%1-panel-%2")
                    .arg(QString::fromLatin1(compositor))
                    .arg(index, 4, 10, QLatin1Char('0')));
            EXPECT_EQ(columnsDrawnApart(frame, seeThrough, opaque), 0)
                << "drawn: frame " << index << " of " << panelFrames.size();
        }
    });
}

TEST_F(IslandFrameTest, AnAnswerNotSentGrowsTheAlertUnderKeysThatStayWhereTheyWere)
{
    const Backdrop backdrop;
    withAndWithoutCompositor([&](Scene &scene, const char *compositor) {
        const auto name = [&](const char *moment) {
            return QStringLiteral("answer-not-sent-%1-%2")
                .arg(QString::fromLatin1(compositor), QString::fromLatin1(moment));
        };
        const QRect whole = scene.panel->geometry();
        rest(scene, whole);
        scene.agentFiles.ask("r1", scene.clock.now());
        scene.models.agents.ask("s1", scene.clock.now());
        scene.refresh();
        rest(scene, whole);
        auto *alert = scene.panel->findChild<ApprovalAlertView *>();
        ASSERT_NE(alert, nullptr);
        ASSERT_TRUE(alert->request().has_value());
        scene.clock.advance(1s);
        alert->refresh();
        ASSERT_TRUE(alert->allowButton()->isEnabled());
        const auto keysOnScreen = [&] {
            std::vector<QRect> keys;
            for (const QWidget *key :
                {alert->jumpButton(), alert->denyButton(), alert->allowButton()}) {
                keys.emplace_back(key->mapToGlobal(QPoint()), key->size());
            }
            return keys;
        };
        const std::vector<QRect> before = keysOnScreen();
        keepForEyes(rest(scene, whole), name("before"));

        // Allow is clicked, and the answer cannot be written.
        auto &files = scene.agentFiles.files;
        files.failingWrites = {scene.agentFiles.support() / "answers/r1"};
        const QPoint allow = before[2].center();
        ASSERT_TRUE(movePointer(allow.x(), allow.y()));
        ASSERT_TRUE(xdotool({QStringLiteral("click"), QStringLiteral("1")}));
        ASSERT_TRUE(waitFor([&] { return !alert->request()->answerFailure.empty(); }));
        const std::string notice = scene.agentFiles.agents.answerNotSentNotice();
        scene.models.agents.notice = notice;
        scene.refresh();

        // The island grows for the notice, its keys where they were in every frame, and nothing
        // drawn apart from it.
        int frames = 0;
        for (; scene.view().isAnimating() && frames < 200; ++frames) {
            scene.view().advanceForTesting(kFrame);
            EXPECT_EQ(keysOnScreen(), before) << "frame " << frames;
            const std::vector<Edge> edges = edgesOf(scene.outline(), true);
            QImage shown;
            ASSERT_TRUE(waitFor(
                [&] {
                    shown = screenImage();
                    return shows(shown, edges);
                },
                kFrameDeadlineMs));
            const QImage frame = shown.copy(whole);
            keepForEyes(frame,
                name("growing") + QStringLiteral("-%1").arg(frames, 4, 10, QLatin1Char('0')));
            EXPECT_EQ(columnsDrawnApart(frame, Backdrop::shows, Backdrop::covered), 0)
                << "frame " << frames;
        }
        EXPECT_GE(frames, 3);
        const QImage grown = rest(scene, whole);
        keepForEyes(grown, name("after"));
        EXPECT_EQ(keysOnScreen(), before);
        EXPECT_EQ(columnsDrawnApart(grown, Backdrop::shows, Backdrop::covered), 0);
        const double depth = 24
            + ApprovalAlert::requestAlertSize(
                ApprovalAlert::layoutNotice(notice, scene.measure).size())
                  .height;
        const int margin =
            scene.view().mapToGlobal(scene.view().islandRect().toRect().topLeft()).x() + 20;
        EXPECT_NEAR(islandDepth(margin), depth, 2);
        // The notice is drawn under the keys, inside the island.
        const QRect underKeys(before[0].left(), before[0].bottom() + 2,
            before[2].right() - before[0].left(), int(depth) - before[0].bottom() - 4);
        int lit = 0;
        for (int y = underKeys.top(); y <= underKeys.bottom(); ++y) {
            for (int x = underKeys.left(); x <= underKeys.right(); ++x) {
                lit += isBlack(grown.pixelColor(x - whole.left(), y - whole.top())) ? 0 : 1;
            }
        }
        EXPECT_GT(lit, 100) << "no notice under the keys";

        // The second click where Allow was answers, once the fault is mended.
        files.failingWrites.clear();
        ASSERT_TRUE(movePointer(allow.x(), allow.y()));
        ASSERT_TRUE(xdotool({QStringLiteral("click"), QStringLiteral("1")}));
        ASSERT_TRUE(waitFor([&] { return scene.agentFiles.answer("answers", "r1").has_value(); }));
        EXPECT_EQ(scene.agentFiles.answer("answers", "r1"), "allow");

        // The island closes and leaves nothing behind.
        scene.models.agents.notice.clear();
        scene.models.agents.answerAll();
        scene.refresh();
        const QImage closed = rest(scene, whole);
        keepForEyes(closed, name("closed"));
        EXPECT_EQ(islandDepth(640), 24);
        EXPECT_EQ(columnsDrawnApart(closed, Backdrop::shows, Backdrop::covered), 0);
        ASSERT_TRUE(movePointer(640, 700));
    });
}

TEST_F(IslandFrameTest, AGrowingIslandKeepsNothingOfItsEarlierEdgeInside)
{
    // Each row brings the island to where it starts, then sets it growing.
    const struct {
        const char *growth;
        std::function<void(Scene &)> prepare;
        std::function<void(Scene &)> grow;
    } rows[] = {
        {"alert arrives", [](Scene &) {},
            [](Scene &scene) {
                scene.agentFiles.ask("r1", scene.clock.now());
                scene.models.agents.ask("s1", scene.clock.now());
                scene.refresh();
            }},
        {"island opens", [](Scene &) {}, [](Scene &scene) { scene.island->setExpanded(true); }},
        {"answer not sent",
            [](Scene &scene) {
                scene.agentFiles.ask("r1", scene.clock.now());
                scene.models.agents.ask("s1", scene.clock.now());
                scene.refresh();
                rest(scene, scene.panel->geometry());
                auto *alert = scene.panel->findChild<ApprovalAlertView *>();
                ASSERT_NE(alert, nullptr);
                scene.clock.advance(1s);
                alert->refresh();
                rest(scene, scene.panel->geometry());
                scene.agentFiles.files.failingWrites = {scene.agentFiles.support() / "answers/r1"};
                const KeyButton *allow = alert->allowButton();
                const QPoint at = allow->mapToGlobal(allow->rect().center());
                ASSERT_TRUE(movePointer(at.x(), at.y()));
                ASSERT_TRUE(xdotool({QStringLiteral("click"), QStringLiteral("1")}));
                ASSERT_TRUE(waitFor([&] { return !alert->request()->answerFailure.empty(); }));
            },
            [](Scene &scene) {
                scene.models.agents.notice = scene.agentFiles.agents.answerNotSentNotice();
                scene.refresh();
            }},
    };
    const Backdrop backdrop;
    withAndWithoutCompositor([&](Scene &scene, const char *compositor) {
        const QRect whole = scene.panel->geometry();
        for (const auto &row : rows) {
            SCOPED_TRACE(row.growth);
            row.prepare(scene);
            if (HasFatalFailure()) {
                return;
            }
            rest(scene, whole);
            // The band along the edge drawn before the island grows: whatever of it ends up
            // inside the island must be drawn again as its black.
            const QRegion before = islandPixels(scene);
            const QRegion earlierEdge = before - inside(before, 3);
            row.grow(scene);

            struct Frame {
                QImage image;
                QRegion island;
            };
            std::vector<Frame> frames;
            for (int frame = 0; scene.view().isAnimating() && frame < 200; ++frame) {
                scene.view().advanceForTesting(kFrame);
                // The open island's content reaches close to its right side. A frame a pixel
                // deeper than the last passes the edges' test before it shows: its bottom row
                // is looked at itself, and the backdrop must show nowhere in the island.
                std::vector<Edge> edges = edgesOf(scene.outline(), true);
                edges.erase(edges.begin() + 1);
                edges.back().inside.ry() += 2;
                edges.back().outside.ry() -= 2;
                const QRegion island = islandPixels(scene);
                QImage shown;
                // A frame the screen never shows fails: a frame not seen is not a clean one.
                ASSERT_TRUE(waitFor(
                    [&] {
                        shown = screenImage();
                        return shows(shown, edges)
                            && !showsBackdrop(shown.copy(whole), inside(island, 1));
                    },
                    kFrameDeadlineMs))
                    << "frame " << frame;
                frames.push_back({shown.copy(whole), island});
            }
            const QImage grown = rest(scene, whole);
            ASSERT_GE(frames.size(), 3U);
            ASSERT_TRUE(frames.back().island.contains(before.boundingRect()))
                << "the island did not grow";

            // The earlier edge's pixels inside each frame's island, away from its own edge,
            // where the grown island rests black: what its content draws there is left out.
            std::size_t looked = 0;
            for (std::size_t index = 0; index < frames.size(); ++index) {
                const Frame &frame = frames[index];
                keepForEyes(frame.image,
                    QStringLiteral("growing-%1-%2-%3")
                        .arg(QString::fromLatin1(compositor), QString::fromLatin1(row.growth))
                        .arg(index, 3, 10, QLatin1Char('0')));
                int left = 0;
                QPoint first;
                for (const QRect &rect : earlierEdge &inside(frame.island, 3)) {
                    for (int y = rect.top(); y <= rect.bottom(); ++y) {
                        for (int x = rect.left(); x <= rect.right(); ++x) {
                            if (grown.pixel(x, y) != qRgb(0, 0, 0)) {
                                continue;
                            }
                            ++looked;
                            if (frame.image.pixel(x, y) != qRgb(0, 0, 0) && left++ == 0) {
                                first = {x, y};
                            }
                        }
                    }
                }
                EXPECT_EQ(left, 0) << "frame " << index << " of " << frames.size() << ", first at "
                                   << first.x() << "," << first.y() << ": "
                                   << qPrintable(QColor(frame.image.pixel(first)).name());
            }
            // The earlier edge was there to be looked at, in the island, in the frames.
            EXPECT_GE(looked, 100U);

            // The next row starts from a closed island.
            scene.agentFiles.files.failingWrites.clear();
            scene.models.agents.notice.clear();
            scene.models.agents.answerAll();
            scene.island->setExpanded(false);
            scene.refresh();
            ASSERT_TRUE(movePointer(640, 700));
            rest(scene, whole);
        }
    });
}

} // namespace
} // namespace brimlet
