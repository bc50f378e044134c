/*
 * Checks that AccentPreviewModels runs a timer and notch view model against a private settings
 * store. The 25-minute countdown alerts once it ends and closes after the alert duration, while
 * the user's store receives no write.
 */
#include "core/settings/AccentPreviewModels.h"

#include "core/settings/SettingsKeys.h"
#include "support/FakeClock.h"
#include "support/FakeTextMeasure.h"
#include "support/ManualScheduler.h"

#include <gtest/gtest.h>

namespace brimlet {
namespace {

using namespace std::chrono_literals;

TEST(AccentPreviewModelsTest, RunsATimerToItsSilentEndWithoutTouchingTheUsersSettings)
{
    FakeClock clock;
    ManualScheduler scheduler(clock);
    FakeTextMeasure measure;
    MemorySettingsStore settings;
    SettingsKeys::registerDefaults(settings);
    int writes = 0;
    const Connection connection = settings.onChange([&](const std::string &) { ++writes; });

    AccentPreviewModels preview(settings, measure, clock, scheduler);
    NotchViewModel &model = preview.viewModel();
    EXPECT_EQ(model.state(), IslandState::LiveActivity);
    EXPECT_EQ(model.notchSize(), (Size{185, 32}));
    ASSERT_TRUE(preview.timer().countdown().has_value());

    // The extra second makes sure the countdown has passed its end before the state is checked.
    scheduler.advance(25min + 1s);
    EXPECT_EQ(model.state(), IslandState::Alert);
    scheduler.advance(TimerModel::kDoneAlertDuration + 1s);
    EXPECT_EQ(model.state(), IslandState::Closed);

    // The write counter and an empty stored() together show that the user's store was left alone.
    EXPECT_EQ(writes, 0);
    EXPECT_TRUE(settings.stored().empty());
    // The private store holds the silence as defaults, and nothing stored.
    const SettingsStore &privateSettings = preview.privateSettings();
    EXPECT_EQ(privateSettings.textValue(SettingsKeys::timerSound), "None");
    EXPECT_FALSE(privateSettings.boolValue(SettingsKeys::timerNotifications));
    EXPECT_FALSE(privateSettings.storedValue(SettingsKeys::timerSound));
    EXPECT_EQ(privateSettings.textValue(SettingsKeys::accent), "lime");
}

} // namespace
} // namespace brimlet
