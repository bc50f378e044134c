/*
 * Tests WidgetLayout's greedy packing of unit widths into pages, its comma-separated stored form
 * and lenient reader, edits that ignore requests that don't apply, drag index clamping and the
 * width table. The stored form writes each widget's id and adds a size only when it differs from
 * that widget's default. So Timer (default Wide) is written "timer" or "timer:1", and Music
 * (default Small) is written "music" or "music:2".
 */
#include "core/rack/WidgetLayout.h"

#include <gtest/gtest.h>

namespace brimlet {
namespace {

using Pages = std::vector<std::vector<int>>;

TEST(WidgetLayoutTest, PacksWithoutSplittingWideWidgets)
{
    // Pages fill in order: 2+1+2 reaches 5, so the next 2 opens page two, where 2+1+1+1 fits
    // exactly.
    EXPECT_EQ(WidgetLayout::pack({2, 1, 2, 2, 1, 1, 1}, 5), (Pages{{0, 1, 2}, {3, 4, 5, 6}}));
    EXPECT_EQ(WidgetLayout::pack({2, 2, 2}, 5), (Pages{{0, 1}, {2}}));
    EXPECT_EQ(WidgetLayout::pack({}, 5), Pages{});
    // A widget wider than a page still gets a page of its own instead of being dropped.
    EXPECT_EQ(WidgetLayout::pack({7, 1}, 5), (Pages{{0}, {1}})); // too large: stands alone
}

TEST(WidgetLayoutTest, DefaultLayoutRoundTripsThroughItsStoredForm)
{
    const auto layout = WidgetLayout::defaultLayout();
    EXPECT_EQ(
        layout.storedValue(), "timer,music,metronome:2,claude:2,claudeUsage,meters,keepAwake");
    EXPECT_EQ(WidgetLayout::fromStoredValue(layout.storedValue()), layout);
    // Every widget not placed in the layout is available; the default layout leaves only the
    // clock.
    EXPECT_EQ(layout.available(), std::vector<WidgetID>{WidgetID::Clock});
    EXPECT_EQ(layout.pages().size(), 2u);
}

TEST(WidgetLayoutTest, ReaderSkipsWhatItCannotRead)
{
    const auto defaults = WidgetLayout::defaultLayout();
    const WidgetLayout empty;
    // An absent value means defaults, while text made only of spaces, tabs or Unicode spaces means
    // a chosen empty layout. If nothing readable remains, the reader falls back to defaults; this
    // includes a line break, which is not trimmed. An unreadable size gives the widget's default
    // size, a single-size widget stays Small, empty parts are skipped, and the first occurrence of
    // an id wins.
    const struct {
        const char *name;
        std::optional<std::string_view> text;
        WidgetLayout expected;
    } rows[] = {
        {"absent", std::nullopt, defaults},
        {"empty", "", empty},
        {"spaces and tabs", " \t ", empty},
        {"no-break space only", "\u00A0", empty},
        {"line break", "\n", defaults},
        {"lone comma", ",", defaults},
        {"unknown word", "banana", defaults},
        {"capitalised id", "Music", defaults},
        {"padded wide music", " music : 2 ", WidgetLayout({{WidgetID::Music, WidgetSize::Wide}})},
        {"unicode padding", "\u2003music\u3000:\u00A02",
            WidgetLayout({{WidgetID::Music, WidgetSize::Wide}})},
        {"wide clock is small", "clock:2", WidgetLayout({{WidgetID::Clock, WidgetSize::Small}})},
        {"size 7 is default", "timer:7", WidgetLayout({{WidgetID::Timer, WidgetSize::Wide}})},
        {"plus sign", "music:+2", WidgetLayout({{WidgetID::Music, WidgetSize::Wide}})},
        {"minus two", "music:-2", WidgetLayout({{WidgetID::Music, WidgetSize::Small}})},
        {"second colon", "music:2:1", WidgetLayout({{WidgetID::Music, WidgetSize::Small}})},
        {"decimal", "music:2.0", WidgetLayout({{WidgetID::Music, WidgetSize::Small}})},
        {"trailing colon", "metronome:", WidgetLayout({{WidgetID::Metronome, WidgetSize::Small}})},
        {"leading colon", ":2,music", WidgetLayout({{WidgetID::Music, WidgetSize::Small}})},
        {"first occurrence wins", "music:2,music:1,,timer:1",
            WidgetLayout(
                {{WidgetID::Music, WidgetSize::Wide}, {WidgetID::Timer, WidgetSize::Small}})},
        {"line break inside a part is kept", "music\n", defaults},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(WidgetLayout::fromStoredValue(row.text), row.expected);
    }
}

TEST(WidgetLayoutTest, EditsIgnoreRequestsThatDoNotApply)
{
    WidgetLayout layout;
    // The clock is stored Small whatever size is asked for. Adding a widget that is already
    // present is ignored, and add without a size uses the widget's default.
    layout.add(WidgetID::Clock, WidgetSize::Wide);
    layout.add(WidgetID::Music, WidgetSize::Wide);
    layout.add(WidgetID::Music, WidgetSize::Small);
    layout.add(WidgetID::Timer);
    EXPECT_EQ(layout.storedValue(), "clock,music:2,timer");
    layout.setSize(WidgetID::Clock, WidgetSize::Wide);
    layout.setSize(WidgetID::Meters, WidgetSize::Wide); // not in the layout
    layout.setSize(WidgetID::Timer, WidgetSize::Small);
    EXPECT_EQ(layout.storedValue(), "clock,music:2,timer:1");
    // Moves clamp to the ends: -3 from the last place lands first, and 99 lands last.
    layout.move(WidgetID::Timer, -3);
    EXPECT_EQ(layout.storedValue(), "timer:1,clock,music:2");
    layout.move(WidgetID::Timer, 99);
    EXPECT_EQ(layout.storedValue(), "clock,music:2,timer:1");
    layout.move(WidgetID::Meters, 0);
    layout.remove(WidgetID::Clock);
    layout.remove(WidgetID::Clock);
    EXPECT_EQ(layout.storedValue(), "music:2,timer:1");
    // An empty layout offers all 8 widgets as available.
    EXPECT_EQ(WidgetLayout().available().size(), 8u);
}

TEST(WidgetLayoutTest, ClampedIndexKeepsADraggedWidgetOnItsPage)
{
    const std::vector<int> units = {2, 1, 2, 2, 1, 1, 1};
    EXPECT_EQ(WidgetLayout::clampedIndex(units, 6, 0, 1), 3);
    EXPECT_EQ(WidgetLayout::clampedIndex(units, 6, 1, 0), 1);
    EXPECT_EQ(WidgetLayout::clampedIndex(units, 9, 4, 0), 4); // nothing is moving
    // A page argument that names no page returns the third argument unchanged.
    EXPECT_EQ(WidgetLayout::clampedIndex(units, 6, 2, 7), 2); // no such page
    const auto layout = WidgetLayout::defaultLayout();
    EXPECT_EQ(layout.clampedIndex(0, WidgetID::KeepAwake, 1), 3);
    EXPECT_EQ(layout.clampedIndex(5, WidgetID::Clock, 0), 5);
}

TEST(WidgetLayoutTest, WidthsFollowTheSizeTable)
{
    // Widths come from a per-widget table, not a fixed width per unit: Wide is 150 for the clock
    // but 230 for the timer.
    EXPECT_EQ(widget_id::width(WidgetID::Clock, WidgetSize::Wide), 150);
    EXPECT_EQ(widget_id::width(WidgetID::Meters, WidgetSize::Small), 130);
    EXPECT_EQ(widget_id::width(WidgetID::Timer, WidgetSize::Wide), 230);
    EXPECT_EQ(widget_id::defaultSize(WidgetID::Timer), WidgetSize::Wide);
    for (const auto id : widget_id::allCases) {
        EXPECT_EQ(widget_id::fromRawValue(widget_id::rawValue(id)), id);
    }
}

} // namespace
} // namespace brimlet
