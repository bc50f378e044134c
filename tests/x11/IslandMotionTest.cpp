#include "X11TestSupport.h"
#include "app/IslandContentTable.h"
#include "core/rack/RackModel.h"
#include "core/rack/SystemSampler.h"
#include "core/settings/MemorySettingsStore.h"
#include "core/settings/SettingsKeys.h"
#include "core/shell/NotchViewModel.h"
#include "platform/QtTextMeasure.h"
#include "platform/rack/LinuxSystemProbes.h"
#include "platform/shell/EwmhWindowSystem.h"
#include "platform/shell/QtScreenList.h"
#include "support/IslandTestModels.h"
#include "support/QtEventLoop.h"
#include "ui/rack/RackView.h"
#include "ui/shell/NotchPanel.h"
#include "ui/shell/NotchView.h"

#include <QPainterPath>
#include <QProcess>
#include <QRegion>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>

namespace brimlet {
namespace {

using namespace std::chrono_literals;

constexpr Seconds kFrame{1.0 / 60};
constexpr int kSyncRow = 14;

/// Whether \p pixel could be the \p backdrop seen through the panel: the backdrop itself,
/// darkened by the island's shadow, or lit a little by its hairline outline.
bool isBackdropOrShade(const QColor &pixel, const QColor &backdrop)
{
    const double bg[] = {backdrop.redF(), backdrop.greenF(), backdrop.blueF()};
    const double p[] = {pixel.redF(), pixel.greenF(), pixel.blueF()};
    const double shade = std::clamp((p[0] * bg[0] + p[1] * bg[1] + p[2] * bg[2])
            / (bg[0] * bg[0] + bg[1] * bg[1] + bg[2] * bg[2]),
        0.0, 1.0);
    for (int channel = 0; channel < 3; ++channel) {
        if (std::abs(p[channel] - shade * bg[channel]) > 12.0 / 255) {
            return false;
        }
    }
    return true;
}

/// Pixels of \p area outside \p island (grown by its antialiased edge) that are not what lies
/// beneath the panel.
int pixelsOutsideTheIsland(const QImage &image, const QRect &area, const QPainterPath &island)
{
    const QRegion inside(island.toFillPolygon().toPolygon());
    QRegion grown;
    for (const QPoint by : {QPoint(-2, 0), QPoint(2, 0), QPoint(0, -2), QPoint(0, 2)}) {
        grown += inside.translated(by);
    }
    // The compositor paints its own backdrop, whatever colour the root window has.
    const QColor backdrop = image.pixelColor(20, image.height() - 20);
    int outside = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (!grown.contains(QPoint(x, y))
                && !isBackdropOrShade(image.pixelColor(x, y), backdrop)) {
                ++outside;
            }
        }
    }
    return outside;
}

/// The real island panel with its real content views over test models, on a composited screen.
class IslandMotionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(movePointer(640, 700));
        m_compositor.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_compositor.start(QStringLiteral("xcompmgr"), {});
        if (!m_compositor.waitForStarted()) {
            GTEST_SKIP() << "xcompmgr is not installed";
        }
        SettingsKeys::registerDefaults(m_settings);
        m_windows = std::make_unique<EwmhWindowSystem>();
        ASSERT_TRUE(waitFor([&] { return m_windows->hasCompositor(); }));
        QtScreenList screens(*m_windows);
        const auto screen = screens.screens().at(0);
        const NotchGeometry geometry(
            ScreenMetrics{screen.frame, 0, std::nullopt, std::nullopt, screen.menuBarHeight});
        m_island = std::make_unique<NotchViewModel>(geometry,
            IslandModels{m_models.timer, m_rack, m_models.music, m_models.metronome,
                &m_models.agents, &m_models.keepAwake},
            m_settings, m_measure, m_clock);
        m_panel = std::make_unique<NotchPanel>(
            *m_windows, islandContentTable(m_models.contentModels(m_rack, m_sampler)));
        m_panel->setContent(*m_island);
        m_panel->setFrame(geometry.windowFrame());
        m_panel->show();
        view().holdFramesForTesting();
        ASSERT_TRUE(waitFor([] { return islandDepth(640) == 24; }));
    }

    void TearDown() override
    {
        m_panel.reset();
        if (m_compositor.state() != QProcess::NotRunning) {
            m_compositor.terminate();
            m_compositor.waitForFinished(5000);
        }
    }

    NotchView &view() { return *m_panel->view(); }

    /// Plays the island's animation one frame at a time and gives the most pixels seen outside
    /// the island in one frame, once the compositor shows that frame. The frame is held while
    /// the screen is read again, so a compositor caught half-way through drawing it counts only
    /// if the frame, drawn whole, still shows them.
    int worstFrame(int &frames)
    {
        int worst = 0;
        frames = 0;
        while ((view().isAnimating() || rackIsMoving()) && frames < 200) {
            ++frames;
            if (!view().isAnimating()) {
                // The rack moves on its own clock under a still island: every look at the
                // screen is a frame of its own, not to be looked at again.
                worst = std::max(worst,
                    pixelsOutsideTheIsland(screenImage(), m_panel->geometry(),
                        view().islandPath().translated(view().mapToGlobal(QPoint()))));
                continue;
            }
            view().advanceForTesting(kFrame);
            // The frame is on screen once a row just below the flares is as wide as the island.
            // (Its black cannot tell where the island ends further down, where the content may
            // reach its edge.)
            QPainterPath band;
            band.addRect(QRectF(-1e4, kSyncRow, 2e4, 1));
            const QRectF row = view().islandPath().intersected(band).boundingRect().translated(
                view().mapToGlobal(QPoint()));
            int outside = 0;
            waitFor(
                [&] {
                    const QImage image = screenImage();
                    if (std::abs(
                            islandWidthAt(image, int(row.center().x()), kSyncRow) - row.width())
                        > 2) {
                        return false;
                    }
                    outside = pixelsOutsideTheIsland(image, m_panel->geometry(),
                        view().islandPath().translated(view().mapToGlobal(QPoint())));
                    return outside == 0;
                },
                3000);
            worst = std::max(worst, outside);
        }
        return worst;
    }

    bool rackIsMoving() const
    {
        const auto *rack = m_panel->findChild<RackView *>();
        return rack && rack->isMoving();
    }

    FakeClock m_clock;
    ManualScheduler m_scheduler{m_clock};
    MemorySettingsStore m_settings;
    QtTextMeasure m_measure;
    IslandTestModels m_models{m_clock, m_scheduler, m_settings};
    RackModel m_rack{m_settings, m_models.haptic};
    LinuxSystemProbes m_probes;
    SystemSampler m_sampler{m_probes, m_scheduler};
    QProcess m_compositor;
    std::unique_ptr<EwmhWindowSystem> m_windows;
    std::unique_ptr<NotchViewModel> m_island;
    std::unique_ptr<NotchPanel> m_panel;
};

TEST_F(IslandMotionTest, NothingIsDrawnOutsideTheIslandWhileItSprings)
{
    const struct {
        const char *change;
        std::function<void()> make;
        int fewestFrames = 6;
    } rows[] = {
        {"opening", [this] { m_island->setExpanded(true); }},
        {"entering edit mode", [this] { m_rack.enterEditing(); }},
        {"leaving edit mode", [this] { m_rack.exitEditing(); }},
        // The pages slide across the whole island, under its edges: the screen is read as fast
        // as it can be, which may be only once or twice while they move on a busy machine.
        {"turning the page",
            [this] {
                EXPECT_GT(m_rack.layout().pages().size(), 1U);
                m_rack.setPage(1);
            },
            1},
        {"closing", [this] { m_island->setExpanded(false); }},
        {"the timer's done alert dropping down",
            [this] {
                m_models.timer.select(1);
                m_models.timer.start();
                m_scheduler.advance(61s);
                m_island->setClock(m_clock.now());
            }},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.change);
        row.make();
        int frames = 0;
        EXPECT_EQ(worstFrame(frames), 0);
        EXPECT_GE(frames, row.fewestFrames); // the island did move
    }
}

} // namespace
} // namespace brimlet
