/*
 * Checks that each accent's raw value parses back to the same accent, that parsing accepts only
 * exact raw text, and that reading the stored accent from settings falls back to Lime whenever the
 * value is missing, is not a raw value or is not a string.
 */
#include "core/shell/Accent.h"

#include "core/settings/MemorySettingsStore.h"
#include "core/settings/SettingsKeys.h"

#include <gtest/gtest.h>

namespace brimlet {
namespace {

TEST(AccentTest, RoundTripsRawValuesAndRejectsAnythingInexact)
{
    for (const Accent value : accent::allCases) {
        EXPECT_EQ(accent::fromRawValue(accent::rawValue(value)), value);
    }
    EXPECT_EQ(accent::displayName(Accent::Amber), "Amber");
    // Changed case, padding, empty text and unknown names all give no accent, so fromRawValue
    // neither trims nor folds case.
    for (const char *text : {"Lime", "LIME", " lime", "", "green"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(accent::fromRawValue(text), std::nullopt);
    }
}

TEST(AccentTest, StoredAccentFallsBackToLimeForAnythingUnreadable)
{
    struct Case {
        const char *name;
        std::optional<SettingValue> stored;
        Accent expected;
    };
    // "Amber" is the display name, not the raw value "amber", so it reads as Lime just like a
    // number, a flag or an empty store.
    const Case cases[] = {
        {"nothing stored", std::nullopt, Accent::Lime},
        {"an accent", SettingValue(std::string("amber")), Accent::Amber},
        {"no accent's name", SettingValue(std::string("Amber")), Accent::Lime},
        {"a number", SettingValue(2.0), Accent::Lime},
        {"a flag", SettingValue(true), Accent::Lime},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.name);
        // Each row gets a fresh store so a value set by one row cannot leak into the next.
        MemorySettingsStore settings;
        if (row.stored) {
            settings.setValue(SettingsKeys::accent, *row.stored);
        }
        EXPECT_EQ(accent::stored(settings), row.expected);
    }
}

} // namespace
} // namespace brimlet
