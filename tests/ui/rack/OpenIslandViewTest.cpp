#include "ui/rack/OpenIslandView.h"

#include "core/rack/RackModel.h"
#include "core/settings/MemorySettingsStore.h"
#include "core/settings/SettingsKeys.h"
#include "support/FakeHapticFeedback.h"
#include "support/ManualScheduler.h"
#include "ui/rack/WidgetViewFactory.h"
#include "ui/shell/EditHeader.h"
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

} // namespace
} // namespace brimlet
