#include "ui/rack/OpenIslandView.h"

#include "core/rack/RackModel.h"
#include "core/settings/MemorySettingsStore.h"
#include "core/settings/SettingsKeys.h"
#include "support/FakeHapticFeedback.h"
#include "support/ManualScheduler.h"
#include "support/QtEventLoop.h"
#include "support/RegisteredSettings.h"
#include "ui/controls/KeyButton.h"
#include "ui/rack/EditHeader.h"
#include "ui/rack/EditTrayView.h"
#include "ui/rack/RackView.h"
#include "ui/rack/WidgetViewFactory.h"

#include <gtest/gtest.h>

#include <cmath>

namespace brimlet {
namespace {

/// The open island over a rack of two widgets, below a notch \p notch points high.
struct OpenIsland {
    explicit OpenIsland(double notch) : view(rack, views, scheduler, settings, notch)
    {
        view.resize(794, 250);
        view.show();
    }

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
    WidgetViewFactory views;
    OpenIslandView view;
};

TEST(OpenIslandViewTest, TheEditHeadersKeysAreFullSizeAndClearOfTheScreensTopAndTheRack)
{
    for (const double notch : {24.0, 32.0, 37.5}) {
        SCOPED_TRACE(notch);
        OpenIsland island(notch);
        island.rack.enterEditing();
        const OpenIslandView &view = island.view;
        const int rackTop = int(std::ceil(notch)) + OpenIslandView::kGapBelowNotch;
        for (const KeyButton *key : {view.header()->addKey(), view.header()->doneKey()}) {
            SCOPED_TRACE(key->text().toStdString());
            ASSERT_TRUE(key->isVisible());
            const QRect place(key->mapTo(&view, QPoint()), key->size());
            EXPECT_GE(place.height(), KeyButton::kHeight);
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
    EXPECT_TRUE(waitFor([&] { return view.rackView()->editAmount() == 1; }, 5000));

    island.rack.exitEditing();
    // Still drawn while they fade, but their keys no longer answer.
    EXPECT_TRUE(view.header()->isVisible());
    EXPECT_NE(atAdd(), view.header()->addKey());
    EXPECT_TRUE(waitFor([&] { return !view.header()->isVisible(); }, 5000));
    EXPECT_FALSE(view.tray()->isVisible());
}

} // namespace
} // namespace brimlet
