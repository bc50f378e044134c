/*
 * Checks SettingsKeys. Registering defaults on a fresh MemorySettingsStore must let each typed
 * getter read the expected default while nothing counts as stored. Registering must never replace
 * a value the user set. display_choice must read only the exact text main as the main display, and
 * the spacing range must clamp values edited by hand.
 */
#include "core/settings/SettingsKeys.h"

#include "core/settings/MemorySettingsStore.h"

#include <gtest/gtest.h>

namespace brimlet {
namespace {

TEST(SettingsKeysTest, FreshUserReadsEveryRegisteredDefault)
{
    MemorySettingsStore store;
    SettingsKeys::registerDefaults(store);
    // The number of defaults is pinned, so adding or removing a key means changing this count too.
    EXPECT_EQ(SettingsKeys::defaults().size(), 25u);
    EXPECT_TRUE(store.boolValue(SettingsKeys::hideInFullscreen));
    EXPECT_DOUBLE_EQ(store.doubleValue(SettingsKeys::hoverDelay), 0.1);
    EXPECT_EQ(store.textValue(SettingsKeys::displayChoice), "builtIn");
    EXPECT_EQ(store.textValue(SettingsKeys::accent), "lime");
    EXPECT_EQ(store.textValue(SettingsKeys::timerSound), "Glass");
    EXPECT_EQ(store.textValue(SettingsKeys::widgetLayout),
        "timer,music,metronome:2,claude:2,claudeUsage,meters,keepAwake");
    EXPECT_FALSE(store.boolValue(SettingsKeys::widgetSpacingAutomatic));
    EXPECT_DOUBLE_EQ(store.doubleValue(SettingsKeys::widgetSpacing), 60);
    EXPECT_EQ(store.textValue(SettingsKeys::liveActivityPriority), "music");
    EXPECT_EQ(store.intValue(SettingsKeys::metronomeBPM), 120);
    EXPECT_EQ(store.textValue(SettingsKeys::metronomeSignature), "4/4");
    EXPECT_EQ(store.textValue(SettingsKeys::metronomeSound), "click");
    EXPECT_DOUBLE_EQ(store.doubleValue(SettingsKeys::metronomeVolume), 0.8);
    EXPECT_FALSE(store.boolValue(SettingsKeys::claudeApprovalSound));
    EXPECT_FALSE(store.boolValue(SettingsKeys::keepAwakeDisplay));
    EXPECT_TRUE(store.boolValue(SettingsKeys::claudeAnswerFromIsland));
    // Defaults are read through the getters but never become stored values.
    EXPECT_TRUE(store.stored().empty());
}

TEST(SettingsKeysTest, RegisteringKeepsWhatTheUserStored)
{
    MemorySettingsStore store;
    store.set(SettingsKeys::accent, "pink");
    // Registering twice after a value was set keeps the user's value, while an unset key still
    // gets its default.
    SettingsKeys::registerDefaults(store);
    SettingsKeys::registerDefaults(store);
    EXPECT_EQ(store.textValue(SettingsKeys::accent), "pink");
    EXPECT_EQ(store.textValue(SettingsKeys::timerSound), "Glass");
}

TEST(SettingsKeysTest, OnlyExactlyMainSelectsTheMainDisplay)
{
    const struct {
        std::optional<std::string_view> text;
        DisplayChoice expected;
    } rows[] = {
        {"main", DisplayChoice::Main},
        {"Main", DisplayChoice::BuiltIn},
        {"", DisplayChoice::BuiltIn},
        {"mian", DisplayChoice::BuiltIn},
        {"builtIn", DisplayChoice::BuiltIn},
        {std::nullopt, DisplayChoice::BuiltIn},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.text.value_or("<none>"));
        // A missing value, a different case, an empty string and a misspelling all fall back to
        // the built-in display.
        EXPECT_EQ(display_choice::fromSetting(row.text), row.expected);
    }
    EXPECT_EQ(display_choice::displayName(DisplayChoice::Main), "Main display");
}

TEST(SettingsKeysTest, SpacingRangeClampsHandEditedValues)
{
    // The range is 8 to 80. A value outside it clamps to the nearer end, and NaN goes to the lower
    // end.
    EXPECT_EQ(SettingsKeys::widgetSpacingRange.clamp(3), 8);
    EXPECT_EQ(SettingsKeys::widgetSpacingRange.clamp(500), 80);
    EXPECT_EQ(SettingsKeys::widgetSpacingRange.clamp(std::numeric_limits<double>::quiet_NaN()), 8);
}

} // namespace
} // namespace brimlet
