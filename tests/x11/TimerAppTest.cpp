#include "X11TestSupport.h"

#include "core/rack/RackGeometry.h"
#include "core/rack/RackModel.h"
#include "core/settings/MemorySettingsStore.h"
#include "core/settings/SettingsKeys.h"
#include "core/shell/NotchGeometry.h"
#include "core/shell/NotchViewModel.h"
#include "platform/QtTextMeasure.h"
#include "support/IslandTestModels.h"
#include "support/QtEventLoop.h"
#include "ui/controls/KeyButton.h"
#include "ui/controls/KeyRow.h"
#include "ui/controls/ScrollWheelCatcher.h"
#include "ui/rack/OpenIslandView.h"
#include "ui/shell/IslandPresenter.h"
#include "ui/timer/TimerDoneAlertView.h"
#include "ui/timer/TimerPickerView.h"
#include "ui/timer/TimerWidget.h"

#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QRect>
#include <QScreen>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace brimlet {
namespace {

/// Default settings, in place before the models that read them are made.
struct DefaultSettings {
    DefaultSettings() { SettingsKeys::registerDefaults(store); }
    MemorySettingsStore store;
};

/// Where the real program draws what the test hovers, clicks and measures, worked out by the
/// program's own layout rules and views over models of the test's own in the same state.
struct IslandPlaces {
    int centreX = 0;
    int notchHeight = 0;
    /// The open island's width below its flares, and a row across it under the widgets.
    int openWidth = 0;
    int openRow = 0;
    QPoint timerTime;
    QPoint startKey;
    /// The closed island with the timer's wings: its width below the flares, and each wing.
    int activityWidth = 0;
    QRect leadingWing;
    QRect trailingWing;
    int alertDepth = 0;
    int alertWidth = 0;
    QPoint restartKey;
};

/// Lays \p view out at \p size without putting it on the screen.
void layOut(QWidget &view, QSize size)
{
    view.setAttribute(Qt::WA_DontShowOnScreen);
    view.resize(size);
    view.show();
    QCoreApplication::processEvents();
}

QPoint centreIn(const QWidget &key, const QWidget &view, QPoint origin)
{
    return origin + key.mapTo(&view, key.rect().center());
}

IslandPlaces measurePlaces()
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    DefaultSettings settings;
    FakeClock clock;
    ManualScheduler scheduler{clock};
    IslandTestModels models{clock, scheduler, settings.store};
    FakeHapticFeedback haptic;
    RackModel rack{settings.store, haptic};
    QtTextMeasure measure;
    // No top panel: the island hangs from a fake notch.
    ScreenMetrics metrics;
    metrics.frame = Rect{0, 0, double(screen.width()), double(screen.height())};
    const NotchGeometry geometry(metrics);
    const Rect panel = geometry.windowFrame();

    IslandPlaces places;
    places.centreX = screen.width() / 2;
    places.notchHeight = int(geometry.notch().height);

    // The open island with the default rack; the timer is a widget of its first page.
    {
        NotchViewModel island(geometry,
            {models.timer, rack, models.music, models.metronome, &models.agents, &models.keepAwake},
            settings.store, measure, clock);
        const IslandLook look = islandLook(IslandState::Expanded, island);
        const QRect open = contentArea(IslandState::Expanded, look, island, int(panel.width))
                               .translated(int(panel.x), 0);
        places.openWidth = int(look.width - 2 * look.topRadius);
        places.openRow = int(look.height) - OpenIslandView::kBottomPadding / 2;

        const auto page = rack.layout().pages().front();
        const auto timer = std::find_if(page.begin(), page.end(),
            [](const WidgetEntry &entry) { return entry.id == WidgetID::Timer; });
        EXPECT_NE(timer, page.end()) << "the default rack's first page holds the timer";
        std::vector<double> widths;
        for (const auto &entry : page) {
            widths.push_back(entry.width());
        }
        const int rackLeft = open.left() + OpenIslandView::kSidePadding;
        const auto positions = RackGeometry::slotPositions(
            widths, open.width() - 2 * OpenIslandView::kSidePadding, rack.customSpacing());
        const QPoint tile(rackLeft + int(positions[std::size_t(timer - page.begin())]),
            places.notchHeight + OpenIslandView::kGapBelowNotch);

        TimerWidget view(models.timer, timer->size);
        layOut(view, QSize(int(timer->width()), int(WidgetLayout::widgetHeight)));
        TimerPickerView &picker = *view.picker();
        places.timerTime = centreIn(*picker.catcher(), view, tile);
        places.startKey = centreIn(*picker.keys()->buttons().back(), view, tile);
    }

    // The closed island while a one-minute countdown runs.
    models.timer.select(1);
    models.timer.start();
    {
        NotchViewModel island(geometry,
            {models.timer, rack, models.music, models.metronome, &models.agents, &models.keepAwake},
            settings.store, measure, clock);
        EXPECT_EQ(island.state(), IslandState::LiveActivity);
        const IslandLook look = islandLook(IslandState::LiveActivity, island);
        places.activityWidth = int(std::lround(look.width - 2 * look.topRadius));
        const double wing = *island.activity().wingWidth;
        const double notchLeft = places.centreX - geometry.notch().width / 2;
        places.leadingWing = QRectF(notchLeft - wing, 0, wing, places.notchHeight).toAlignedRect();
        places.trailingWing =
            QRectF(notchLeft + geometry.notch().width, 0, wing, places.notchHeight).toAlignedRect();

        // The done alert, its content placed as the island places it.
        const IslandLook alert = islandLook(IslandState::Alert, island);
        places.alertDepth = int(alert.height);
        places.alertWidth = int(alert.width - 2 * alert.topRadius);
        const QRect area = contentArea(IslandState::Alert, alert, island, int(panel.width))
                               .translated(int(panel.x), 0);
        TimerDoneAlertView done(models.timer);
        layOut(done, area.size());
        places.restartKey = centreIn(*done.restart(), done, area.topLeft());
    }
    return places;
}

/// From the first black point of row \p y to the last: the island's width there, over whatever
/// it draws inside.
int islandSpanAt(int y)
{
    const QImage screen = screenImage();
    int first = -1;
    int last = -1;
    for (int x = 0; x < screen.width(); ++x) {
        if (isBlack(screen.pixelColor(x, y))) {
            first = first < 0 ? x : first;
            last = x;
        }
    }
    return first < 0 ? 0 : last - first + 1;
}

/// Rows from the top of the screen to the island's lowest point at column \p x, over whatever
/// it draws inside.
int islandReachAt(int x)
{
    const QImage screen = screenImage();
    for (int y = screen.height() - 1; y >= 0; --y) {
        if (isBlack(screen.pixelColor(x, y))) {
            return y + 1;
        }
    }
    return 0;
}

/// How many points of \p area are lit in the accent's lime (the timer's meter segments).
int limePoints(const QImage &screen, const QRect &area)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor color = screen.pixelColor(x, y);
            count += color.green() > 150 && color.blue() < 120 ? 1 : 0;
        }
    }
    return count;
}

/// Waits until \p condition holds and still holds a moment later: the island's spring passes
/// through its end sizes on the way there.
bool waitUntilSteady(const std::function<bool()> &condition, int deadlineMs = 15000)
{
    return waitFor(
        [&] {
            if (!condition()) {
                return false;
            }
            settle(250);
            return condition();
        },
        deadlineMs);
}

class TimerAppTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QFile::remove(QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME"))
            + QStringLiteral("/Brimlet/settings.json"));
        ASSERT_EQ(QProcess::execute(QStringLiteral("xsetroot"),
                      {QStringLiteral("-solid"), QStringLiteral("#5a6e82")}),
            0);
        ASSERT_TRUE(movePointer(places.centreX, 600));
        m_brimlet.setProcessChannelMode(QProcess::ForwardedChannels);
        ASSERT_TRUE(startBrimlet(m_brimlet));
        ASSERT_TRUE(waitFor([&] { return closedDepth(); })) << "the closed island did not appear";
    }

    void TearDown() override
    {
        if (m_brimlet.state() != QProcess::NotRunning) {
            m_brimlet.terminate();
            m_brimlet.waitForFinished(kProgramDeadlineMs);
        }
    }

    bool closedDepth() const { return islandReachAt(places.centreX) == places.notchHeight; }
    bool showsActivity() const
    {
        return closedDepth() && islandSpanAt(places.notchHeight / 2) == places.activityWidth;
    }
    bool showsAlert() const
    {
        return islandReachAt(places.centreX) == places.alertDepth
            && islandSpanAt(places.notchHeight / 2) == places.alertWidth;
    }

    /// Waits until the trailing wing, where the time left is, shows another picture than now.
    bool trailingWingChanges() const
    {
        const QImage before = screenImage().copy(places.trailingWing);
        return waitFor([&] { return screenImage().copy(places.trailingWing) != before; });
    }

    const IslandPlaces places = measurePlaces();
    QProcess m_brimlet;
};

TEST_F(TimerAppTest, TimerStartedFromItsWidgetCountsDownClosedEndsInTheAlertAndRestarts)
{
    // Open the island by hovering, set the picker to its shortest length, and start.
    ASSERT_TRUE(movePointer(places.centreX, 5));
    ASSERT_TRUE(waitUntilSteady([&] {
        return islandWidthAt(places.centreX, places.openRow) == places.openWidth;
    })) << "the island did not open";
    ASSERT_TRUE(movePointer(places.timerTime.x(), places.timerTime.y()));
    for (int notch = 0; notch < 6; ++notch) {
        // Wheel down: shorter; the picker stops at its first length.
        ASSERT_TRUE(xdotool({QStringLiteral("click"), QStringLiteral("5")}));
    }
    ASSERT_TRUE(movePointer(places.startKey.x(), places.startKey.y()));
    ASSERT_TRUE(xdotool({QStringLiteral("click"), QStringLiteral("1")}));

    // Closed, the island carries the countdown in its wings.
    ASSERT_TRUE(movePointer(places.centreX, 600));
    ASSERT_TRUE(waitUntilSteady([&] { return showsActivity(); }))
        << "no live activity: " << islandSpanAt(places.notchHeight / 2);
    settle(1000); // the wings fade in
    EXPECT_TRUE(trailingWingChanges()) << "the time left stands still";
    const int litAtFirst = limePoints(screenImage(), places.leadingWing);
    EXPECT_GT(litAtFirst, 0) << "no meter in the leading wing";
    // The meter loses its segments one by one as the minute runs down.
    EXPECT_TRUE(
        waitFor([&] { return limePoints(screenImage(), places.leadingWing) < litAtFirst; }, 30000))
        << "the meter does not run down";

    // A one-minute timer ends in the done alert.
    ASSERT_TRUE(waitUntilSteady([&] { return showsAlert(); }, 90000))
        << "no done alert: " << islandReachAt(places.centreX) << " deep, "
        << islandSpanAt(places.notchHeight / 2) << " wide";
    settle(1000); // the fuse flashes as the alert comes up
    ASSERT_TRUE(movePointer(places.restartKey.x(), places.restartKey.y()));
    ASSERT_TRUE(xdotool({QStringLiteral("click"), QStringLiteral("1")}));
    ASSERT_TRUE(movePointer(places.centreX, 600));

    // Restart: the alert goes, and the same length counts down again.
    ASSERT_TRUE(waitUntilSteady([&] { return showsActivity(); }))
        << "the alert stayed: " << islandReachAt(places.centreX);
    settle(1000);
    EXPECT_TRUE(trailingWingChanges()) << "the restarted time left stands still";
    EXPECT_GT(limePoints(screenImage(), places.leadingWing), litAtFirst / 2)
        << "the restarted meter is not refilled";
}

} // namespace
} // namespace brimlet
