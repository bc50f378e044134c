/*
 * Checks the settings form built from kSettingsTabs and settingsSections. Every key with a default
 * must be edited by exactly one row, except keys handled elsewhere. Each control must suit the
 * type of its default, and no visible text may contain any word from a given list. The helpers the
 * rows use are checked too: SliderScale maps stored values to positions and text, shownChoice
 * picks a picker's index, isRowEnabled greys rows out, and a few text rules.
 */
#include "core/settings/SettingsForm.h"

#include "core/settings/MemorySettingsStore.h"
#include "core/settings/SettingsKeys.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

namespace brimlet {
namespace {

// Finds the row that edits a key across all tabs. The sections are gathered once into a
// function-local static that is never changed afterwards, so the returned reference stays valid
// for the rest of the run. A key that no row edits throws.
const SettingRow &rowFor(std::string_view key)
{
    static std::vector<SettingsSection> all = [] {
        std::vector<SettingsSection> sections;
        for (const auto &item : kSettingsTabs) {
            for (auto &section : settingsSections(item.tab)) {
                sections.push_back(std::move(section));
            }
        }
        return sections;
    }();
    for (const auto &section : all) {
        for (const auto &row : section.rows) {
            if (row.key == key) {
                return row;
            }
        }
    }
    throw std::logic_error("no row for " + std::string(key));
}

TEST(SettingsFormTest, EditsEverySettingButThoseTheModelsAndTheAgentsPageOwn)
{
    // A multiset, so a key edited by two rows appears twice and fails the comparison.
    std::multiset<std::string> edited;
    for (const auto &item : kSettingsTabs) {
        for (const auto &section : settingsSections(item.tab)) {
            for (const auto &row : section.rows) {
                // A row with an empty key stores no setting and is left out.
                if (!row.key.empty()) {
                    edited.emplace(row.key);
                }
            }
        }
    }
    std::multiset<std::string> expected;
    for (const auto &[key, value] : SettingsKeys::defaults()) {
        expected.insert(key);
    }
    // These keys have defaults but no row on this form, so they are removed from the expected set.
    for (const std::string_view owned : {SettingsKeys::widgetLayout, SettingsKeys::metronomeBPM,
             SettingsKeys::metronomeSignature, SettingsKeys::claudeApprovalAlerts,
             SettingsKeys::claudeApprovalSound, SettingsKeys::claudeFinishedActivity,
             SettingsKeys::claudeWorkingActivity, SettingsKeys::claudeAnswerFromIsland}) {
        expected.erase(std::string(owned));
    }
    // Each once, none unknown.
    EXPECT_EQ(edited, expected);
}

TEST(SettingsFormTest, EveryControlMatchesTheTypeOfItsSetting)
{
    const auto defaults = SettingsKeys::defaults();
    for (const auto &item : kSettingsTabs) {
        for (const auto &section : settingsSections(item.tab)) {
            for (const auto &row : section.rows) {
                if (row.key.empty()) {
                    continue;
                }
                SCOPED_TRACE(std::string(row.key));
                const SettingValue &fallback = defaults.find(row.key)->second;
                switch (row.control) {
                case RowControl::Switch:
                    EXPECT_TRUE(std::holds_alternative<bool>(fallback));
                    break;
                case RowControl::Slider:
                    EXPECT_TRUE(std::holds_alternative<double>(fallback));
                    // A slider needs at least two positions, so its last one must be above 0.
                    EXPECT_GT(row.slider.lastPosition(), 0);
                    break;
                case RowControl::MenuPicker:
                case RowControl::SegmentedPicker:
                case RowControl::AccentSwatches: {
                    ASSERT_TRUE(std::holds_alternative<std::string>(fallback));
                    // A fresh store shows one of the choices.
                    MemorySettingsStore store;
                    SettingsKeys::registerDefaults(store);
                    // For accent swatches only the string type of the default is checked, not
                    // shownChoice.
                    if (row.control != RowControl::AccentSwatches) {
                        EXPECT_TRUE(shownChoice(row, store).has_value());
                    }
                    break;
                }
                case RowControl::LaunchAtLogin:
                case RowControl::Updates:
                case RowControl::VersionAndCheck:
                case RowControl::AccentPreview:
                case RowControl::SpotifyControl:
                    // These controls store nothing, so reaching one with a non-empty key means the
                    // row is wrong.
                    ADD_FAILURE() << "a row that stores nothing names a key";
                }
            }
        }
    }
}

TEST(SettingsFormTest, TextsSayNothingUntrueOnThisSystem)
{
    // Gathers every text the form shows, including both Spotify control details, which are not
    // part of any row.
    std::vector<std::string> texts;
    for (const auto &item : kSettingsTabs) {
        texts.emplace_back(item.title);
        for (const auto &section : settingsSections(item.tab)) {
            texts.emplace_back(section.footer);
            for (const auto &row : section.rows) {
                texts.emplace_back(row.title);
                texts.emplace_back(row.detail);
                for (const auto &choice : row.choices) {
                    texts.emplace_back(choice.label);
                }
            }
        }
    }
    texts.emplace_back(spotifyControlDetail(SpotifyControl::Allowed));
    texts.emplace_back(spotifyControlDetail(SpotifyControl::NotRunning));
    for (const auto &text : texts) {
        SCOPED_TRACE(text);
        // A plain substring search, so a listed word inside a longer word also fails.
        for (const std::string_view word :
            {"Mac", "macOS", "System Settings", "Apple", "notch", "Privacy & Security"}) {
            EXPECT_EQ(text.find(word), std::string::npos);
        }
    }
}

TEST(SliderScaleTest, PositionsStandForExactStepsAndStoredValuesShowAsTheyAre)
{
    const SliderScale spacing = rowFor(SettingsKeys::widgetSpacing).slider;
    const SliderScale hover = rowFor(SettingsKeys::hoverDelay).slider;
    const SliderScale volume = rowFor(SettingsKeys::metronomeVolume).slider;
    // Spacing runs from 8 to 80 in steps of 4, so (80 − 8) / 4 = 18. Hover runs from 0 to 0.5 in
    // steps of 0.05, so 10 positions past the start.
    EXPECT_EQ(spacing.lastPosition(), 18);
    EXPECT_EQ(hover.lastPosition(), 10);
    EXPECT_EQ(volume.lastPosition(), 1000);

    // Positions round to the nearest step and clamp to the ends. Spacing 61.9 gives (61.9 − 8) / 4
    // = 13.475, so 13, and hover 0.33 gives 0.33 / 0.05 = 6.6, so 7. The text shows the stored
    // value itself rather than the step: 61.9 reads 61 pt and −1 reads -1.00 s. A value that is
    // not finite shows as 0 at position 0, and volume has no text.
    const struct {
        const char *name;
        SliderScale scale;
        double stored;
        int position;
        std::string text;
    } rows[] = {
        {"spacing default", spacing, 60, 13, "60 pt"},
        {"spacing written elsewhere", spacing, 61.9, 13, "61 pt"},
        {"spacing below range", spacing, 2, 0, "2 pt"},
        {"spacing above range", spacing, 500, 18, "500 pt"},
        {"spacing not a number", spacing, NAN, 0, "0 pt"},
        {"hover default", hover, 0.1, 2, "0.10 s"},
        {"hover quarter", hover, 0.25, 5, "0.25 s"},
        {"hover between steps", hover, 0.33, 7, "0.33 s"},
        {"hover negative", hover, -1, 0, "-1.00 s"},
        {"hover infinite", hover, INFINITY, 0, "0.00 s"},
        {"volume", volume, 0.8, 800, ""},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.scale.position(row.stored), row.position);
        EXPECT_EQ(row.scale.text(row.stored), row.text);
    }
}

TEST(SliderScaleTest, MovingTheSliderOnlyYieldsWholeSteps)
{
    const SliderScale spacing = rowFor(SettingsKeys::widgetSpacing).slider;
    for (int position = 0; position <= spacing.lastPosition(); ++position) {
        // Each position gives exactly 8 + 4 × position, from 8 at position 0 to 80 at position 18.
        EXPECT_DOUBLE_EQ(spacing.value(position), 8 + 4 * position);
    }
    const SliderScale hover = rowFor(SettingsKeys::hoverDelay).slider;
    // The expected decimal is built from text: 100 + 5 × position with its leading 1 dropped, so
    // position 3 gives 115, then 15, then 0.15.
    for (int position = 0; position <= hover.lastPosition(); ++position) {
        // Exactly the decimal, as a person would type it: 0.15, not 0.15000000000000002.
        EXPECT_EQ(
            hover.value(position), std::stod("0." + std::to_string(100 + 5 * position).substr(1)));
    }
    // Positions outside 0 to lastPosition clamp to the range's ends, 0 and 0.5.
    EXPECT_EQ(hover.value(-3), 0);
    EXPECT_EQ(hover.value(99), 0.5);
    // A range that is no whole number of steps still reaches its end.
    const SliderScale uneven{0, 1, 0.3, SliderFormat::None};
    // 1 / 0.3 ≈ 3.33 steps round up to 4 positions, and position 4 gives the end, 1, rather than 4
    // × 0.3 = 1.2.
    EXPECT_EQ(uneven.lastPosition(), 4);
    EXPECT_EQ(uneven.value(4), 1);
}

TEST(SettingsFormTest, PickersShowTheChoiceTheirReadersUse)
{
    // The store has no defaults registered here. Display choice shows index 1 only for exactly
    // main; other text, an empty string or no value shows 0. Unknown priority and metronome sound
    // names fall back to index 0, but an unknown timer sound shows no choice.
    const struct {
        std::string_view key;
        std::optional<std::string> stored;
        std::optional<std::size_t> shown;
    } rows[] = {
        {SettingsKeys::displayChoice, std::nullopt, 0},
        {SettingsKeys::displayChoice, "main", 1},
        {SettingsKeys::displayChoice, "Main", 0},
        {SettingsKeys::displayChoice, "", 0},
        {SettingsKeys::liveActivityPriority, "timer", 1},
        {SettingsKeys::liveActivityPriority, "radio", 0},
        {SettingsKeys::metronomeSound, "hihat", 2},
        {SettingsKeys::metronomeSound, "cowbell", 0},
        {SettingsKeys::timerSound, "Submarine", 3},
        // A name the list does not offer shows no choice rather than a wrong one.
        {SettingsKeys::timerSound, "Basso", std::nullopt},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(std::string(row.key) + " " + row.stored.value_or("(none)"));
        MemorySettingsStore store;
        if (row.stored) {
            store.set(row.key, *row.stored);
        }
        EXPECT_EQ(shownChoice(rowFor(row.key), store), row.shown);
    }
}

TEST(SettingsFormTest, SpacingIsGreyedOutOnlyWhileAutomatic)
{
    MemorySettingsStore store;
    SettingsKeys::registerDefaults(store);
    const SettingRow &spacing = rowFor(SettingsKeys::widgetSpacing);
    // With defaults registered, automatic spacing is off and the spacing slider is enabled;
    // switching automatic on disables that row only.
    EXPECT_TRUE(isRowEnabled(spacing, store));
    store.set(SettingsKeys::widgetSpacingAutomatic, true);
    EXPECT_FALSE(isRowEnabled(spacing, store));
    EXPECT_TRUE(isRowEnabled(rowFor(SettingsKeys::hoverDelay), store));
}

TEST(SettingsFormTest, SmallRules)
{
    // The sound named None gives no preview, and a missing or empty version reads as dev.
    EXPECT_EQ(timerSoundPreview("Submarine"), "Submarine");
    EXPECT_EQ(timerSoundPreview("None"), std::nullopt);
    EXPECT_EQ(versionText("1.4.2"), "Version 1.4.2");
    EXPECT_EQ(versionText(std::nullopt), "Version dev");
    EXPECT_EQ(versionText(""), "Version dev");
    EXPECT_EQ(spotifyControl(true), SpotifyControl::Allowed);
    EXPECT_EQ(spotifyControl(false), SpotifyControl::NotRunning);
    EXPECT_EQ(spotifyControlDetail(SpotifyControl::NotRunning), "Open Spotify to check.");
}

} // namespace
} // namespace brimlet
