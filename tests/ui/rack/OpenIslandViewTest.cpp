#include "ui/rack/OpenIslandView.h"

#include "core/rack/RackModel.h"
#include "core/settings/MemorySettingsStore.h"
#include "core/settings/SettingsKeys.h"
#include "support/FakeHapticFeedback.h"
#include "support/ManualScheduler.h"
#include "support/QtEventLoop.h"
#include "ui/rack/RackView.h"
#include "ui/rack/WidgetViewFactory.h"
#include "ui/shell/EditHeader.h"
#include "ui/shell/EditTrayView.h"
#include "ui/shell/KeyButton.h"

#include <gtest/gtest.h>

#include <cmath>

namespace brimlet {
namespace {

TEST(OpenIslandViewTest, TheEditHeadersKeysAreFullSizeAndClearOfTheScreensTopAndTheRack)
{
    for (const double notch : {24.0, 32.0, 37.5}) {
        SCOPED_TRACE(notch);
        MemorySettingsStore settings;
        SettingsKeys::registerDefaults(settings);
        settings.set(SettingsKeys::widgetLayout, "clock,timer");
        FakeHapticFeedback haptic;
        RackModel rack(settings, haptic);
        rack.enterEditing();
        FakeClock clock;
        ManualScheduler scheduler(clock);
        WidgetViewFactory views;
        OpenIslandView view(rack, views, scheduler, settings, notch);
        view.resize(794, 250);
        view.show();
        const auto *header = view.findChild<EditHeader *>();
        ASSERT_TRUE(header);
        const int rackTop = int(std::ceil(notch)) + OpenIslandView::kGapBelowNotch;
        for (const KeyButton *key : {header->addKey(), header->doneKey()}) {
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
    FakeClock clock;
    ManualScheduler scheduler(clock);
    MemorySettingsStore settings;
    SettingsKeys::registerDefaults(settings);
    settings.set(SettingsKeys::widgetLayout, "clock,timer");
    FakeHapticFeedback haptic;
    RackModel rack(settings, haptic);
    WidgetViewFactory views;
    OpenIslandView view(rack, views, scheduler, settings, 24);
    view.resize(794, 224);
    view.show();
    EXPECT_FALSE(view.header()->isVisible());
    EXPECT_FALSE(view.tray()->isVisible());
    // What a press at the Add key's place reaches.
    const auto atAdd = [&] {
        const KeyButton *add = view.header()->addKey();
        return view.childAt(add->mapTo(&view, add->rect().center()));
    };

    rack.enterEditing();
    EXPECT_TRUE(view.header()->isVisible());
    EXPECT_TRUE(view.tray()->isVisible());
    EXPECT_LT(view.rackView()->editAmount(), 1); // coming in, not there yet
    EXPECT_EQ(atAdd(), view.header()->addKey()) << "the keys answer while they come in";
    EXPECT_TRUE(waitFor([&] { return view.rackView()->editAmount() == 1; }, 5000));

    rack.exitEditing();
    // Still drawn while they fade, but their keys no longer answer.
    EXPECT_TRUE(view.header()->isVisible());
    EXPECT_NE(atAdd(), view.header()->addKey());
    EXPECT_TRUE(waitFor([&] { return !view.header()->isVisible(); }, 5000));
    EXPECT_FALSE(view.tray()->isVisible());
}

} // namespace
} // namespace brimlet
