/*
 * Tests the open island view, which holds the rack, its edit header and its edit tray below a
 * notch of a given height. The OpenIsland fixture gives the rack two widgets drawn as LitKeys, a
 * light grey band along their bottom, and places the view on a black surface tall enough to hold
 * the tray too. The tests check that the header's keys sit between the screen's top and the rack,
 * that header and tray appear and vanish with edit mode, and, frame by frame, that leaving edit
 * mode never darkens the widgets' lit pixels.
 */
#include "ui/rack/OpenIslandView.h"

#include "../rack/RackTestSupport.h"
#include "core/rack/RackModel.h"
#include "core/settings/MemorySettingsStore.h"
#include "core/settings/SettingsKeys.h"
#include "core/shell/NotchGeometry.h"
#include "support/FakeHapticFeedback.h"
#include "support/ManualScheduler.h"
#include "support/QtEventLoop.h"
#include "support/RegisteredSettings.h"
#include "ui/controls/BrimletStyle.h"
#include "ui/controls/KeyButton.h"
#include "ui/rack/EditHeader.h"
#include "ui/rack/EditTrayView.h"
#include "ui/rack/RackView.h"
#include "ui/rack/WidgetViewFactory.h"

#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QPalette>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace brimlet {
namespace {

/// A widget with a lit row of keys along its bottom, as the rack's widgets have.
class LitKeys final : public QWidget
{
public:
    // Height of the grey band standing in for a row of keys.
    static constexpr int kKeyRow = 26;

    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        // A grey of 200 is well above the lightness of 40 that the last test uses to pick out lit
        // pixels.
        QPainter(this).fillRect(0, height() - kKeyRow, width(), kKeyRow, QColor(200, 200, 200));
    }
};

WidgetViewFactory litWidgets()
{
    WidgetViewFactory views;
    for (const WidgetID id : {WidgetID::Clock, WidgetID::Timer}) {
        // Only Clock and Timer get views, and they are the only widgets in the fixture's layout.
        views.add(id, [](WidgetSize, QWidget *parent) { return new LitKeys(parent); });
    }
    return views;
}

/// The open island over a rack of two widgets, below a notch \p notch points high.
struct OpenIsland {
    static constexpr int kWidth = 794;

    /// As tall as the open island below that notch, the rack's widgets filling its rack.
    explicit OpenIsland(double notch)
        : height(int(std::ceil(NotchGeometry::expandedHeight(notch)))),
          view(rack, views, scheduler, settings, notch, height)
    {
        // The island's black beneath the content.
        QPalette black;
        black.setColor(QPalette::Window, Qt::black);
        surface.setPalette(black);
        surface.setAutoFillBackground(true);
        // The surface is taller by the edit tray's height so the tray has room below the view.
        surface.resize(kWidth, height + int(NotchGeometry::kEditTrayHeight));
        view.setParent(&surface);
        view.resize(kWidth, height);
        surface.show();
        view.show();
    }

    // Registers the defaults and stores the layout before the RackModel is built, since it runs
    // inside rack's initialiser. It relies on settings being declared before rack.
    static MemorySettingsStore &twoWidgets(MemorySettingsStore &settings)
    {
        registered(settings).set(SettingsKeys::widgetLayout, "clock,timer");
        return settings;
    }

    MemorySettingsStore settings;
    FakeHapticFeedback haptic;
    RackModel rack{twoWidgets(settings), haptic};
    FakeClock clock;
    ManualScheduler scheduler{clock};
    int height;
    WidgetViewFactory views = litWidgets();
    QWidget surface;
    OpenIslandView view;
};

TEST(OpenIslandViewTest, TheEditHeadersKeysAreFullSizeAndClearOfTheScreensTopAndTheRack)
{
    for (const double notch : {24.0, 32.0, 37.5}) {
        SCOPED_TRACE(notch);
        OpenIsland island(notch);
        island.rack.enterEditing();
        const OpenIslandView &view = island.view;
        // The rack's top is the notch rounded up plus the gap below it; a notch of 37.5 gives 38
        // plus kGapBelowNotch.
        const int rackTop = int(std::ceil(notch)) + OpenIslandView::kGapBelowNotch;
        for (const KeyButton *key : {view.header()->addKey(), view.header()->doneKey()}) {
            SCOPED_TRACE(key->text().toStdString());
            ASSERT_TRUE(key->isVisible());
            const QRect place(key->mapTo(&view, QPoint()), key->size());
            EXPECT_GE(place.height(), KeyButton::kHeight);
            // The key's top must sit at least 2 points below the top of the view.
            EXPECT_GE(place.top(), 2) << "the key touches the top of the screen";
            EXPECT_LE(place.bottom(), rackTop);
        }
    }
}

TEST(OpenIslandViewTest, TheEditHeaderAndTrayFadeInAndOutWithEditMode)
{
    OpenIsland island(24);
    OpenIslandView &view = island.view;
    EXPECT_FALSE(view.header()->isVisible());
    EXPECT_FALSE(view.tray()->isVisible());
    // What a press at the Add key's place reaches.
    const auto atAdd = [&] {
        const KeyButton *add = view.header()->addKey();
        return view.childAt(add->mapTo(&view, add->rect().center()));
    };

    island.rack.enterEditing();
    EXPECT_TRUE(view.header()->isVisible());
    EXPECT_TRUE(view.tray()->isVisible());
    EXPECT_LT(view.rackView()->editAmount(), 1); // coming in, not there yet
    EXPECT_EQ(atAdd(), view.header()->addKey()) << "the keys answer while they come in";
    // waitFor polls for up to 5000 ms while the fade into edit mode finishes.
    EXPECT_TRUE(waitFor([&] { return view.rackView()->editAmount() == 1; }, 5000));

    island.rack.exitEditing();
    // Still drawn while they fade, but their keys no longer answer.
    EXPECT_TRUE(view.header()->isVisible());
    EXPECT_NE(atAdd(), view.header()->addKey());
    EXPECT_TRUE(waitFor([&] { return !view.header()->isVisible(); }, 5000));
    EXPECT_FALSE(view.tray()->isVisible());
}

/// The island as shown: its black, and the content over it.
QImage picture(OpenIsland &island)
{
    // Grabs the surface with its children and converts it to RGB32 so the comparisons see only
    // colour.
    return island.surface.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

TEST(OpenIslandViewTest, PressingDoneCoversNoneOfTheWidgetsWhileTheTrayLeaves)
{
    // The island gives its content either its new size at once or a size that follows its
    // outline on the spring; the widgets must stay uncovered either way.
    const struct {
        const char *sizing;
        bool followsOutline;
    } rows[] = {{"sized at once", false}, {"sized with the outline", true}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.sizing);
        OpenIsland island(24);
        OpenIslandView &view = island.view;
        const int tall = island.height + int(NotchGeometry::kEditTrayHeight);
        island.rack.enterEditing();
        view.resize(OpenIsland::kWidth, tall);
        ASSERT_TRUE(waitFor([&] { return view.rackView()->editAmount() == 1; }, 5000));
        const QImage before = picture(island);

        rack_test::click(view.header()->doneKey());
        ASSERT_FALSE(island.rack.isEditing());
        // The outline is a spring from the tall edit height to the closed height, advanced by real
        // elapsed time. For the "sized at once" row it is reset to the closed height, so it is
        // already settled and the view takes its final size on the first frame.
        SpringValue outline(tall);
        outline.setTarget(island.height);
        if (!row.followsOutline) {
            outline.reset(island.height);
        }
        std::vector<QImage> frames;
        QElapsedTimer clock;
        clock.start();
        qint64 last = 0;
        // The loop runs until both the edit fade and the spring have ended, for at most 5 seconds.
        // Each pass resizes the view to the outline, grabs a frame and lets 5 ms of events run.
        while (
            (view.rackView()->editAmount() > 0 || !outline.isSettled()) && clock.elapsed() < 5000) {
            const qint64 now = clock.elapsed();
            outline.advance(BrimletStyle::motion, Seconds((now - last) / 1000.0));
            last = now;
            view.resize(OpenIsland::kWidth, int(std::lround(outline.value())));
            frames.push_back(picture(island));
            settle(5);
        }
        // Six frames or more make sure the in-between states were seen, not only the start and the
        // end.
        ASSERT_GE(frames.size(), 6U);
        ASSERT_FALSE(view.tray()->isVisible());
        const QImage after = picture(island);

        // Pixels lit both in edit mode, where the widgets are dimmed, and after it.
        std::vector<QPoint> lit;
        for (int y = 0; y < after.height(); ++y) {
            for (int x = 0; x < after.width(); ++x) {
                if (std::min(
                        before.pixelColor(x, y).lightness(), after.pixelColor(x, y).lightness())
                    >= 40) {
                    lit.emplace_back(x, y);
                }
            }
        }
        ASSERT_GT(lit.size(), 1000U) << "the widgets' keys were not drawn";
        for (std::size_t index = 0; index < frames.size(); ++index) {
            int covered = 0;
            for (const QPoint &pixel : lit) {
                const int least = std::min(
                    before.pixelColor(pixel).lightness(), after.pixelColor(pixel).lightness());
                // A frame covers a pixel when its lightness falls below half the dimmer of its
                // before and after values. For example, a pixel of 80 in edit mode and 200
                // afterwards counts as covered below 40.
                if (frames[index].pixelColor(pixel).lightness() < least / 2) {
                    ++covered;
                }
            }
            EXPECT_EQ(covered, 0) << "frame " << index << " of " << frames.size();
        }
    }
}

} // namespace
} // namespace brimlet
