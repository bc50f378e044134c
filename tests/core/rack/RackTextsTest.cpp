/*
 * Checks the strings RackTexts gives rack widgets, from size-key help and accessible names to
 * titles, summaries and spacing. Each expectation is a literal, so any rewording in RackTexts must
 * be mirrored here.
 */
#include "core/rack/RackTexts.h"

#include <gtest/gtest.h>

namespace brimlet {
namespace {

TEST(RackTextsTest, SizeKeyOffersTheOtherSize)
{
    using enum WidgetID;
    // The help describes the size a tap switches to, while the accessible name describes the
    // current size. For example, Timer at Wide reads "Switch to 1 unit" but "Timer size 2 units".
    const struct {
        WidgetID id;
        WidgetSize current;
        WidgetSize next;
        const char *help;
        const char *name;
    } rows[] = {
        {Timer, WidgetSize::Wide, WidgetSize::Small, "Switch to 1 unit", "Timer size 2 units"},
        {Timer, WidgetSize::Small, WidgetSize::Wide, "Switch to 2 units", "Timer size 1 unit"},
        {Meters, WidgetSize::Small, WidgetSize::Wide, "Switch to 2 units", "Meters size 1 unit"},
        // The clock has one size: its key, were it shown, would offer that size again.
        {Clock, WidgetSize::Small, WidgetSize::Small, "Switch to 1 unit", "Clock size 1 unit"},
        {Clock, WidgetSize::Wide, WidgetSize::Small, "Switch to 1 unit", "Clock size 2 units"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(RackTexts::nextSize(row.id, row.current), row.next);
        EXPECT_EQ(RackTexts::sizeKeyHelp(row.next), row.help);
        EXPECT_EQ(RackTexts::sizeKeyAccessibleName(row.id, row.current), row.name);
    }
    EXPECT_EQ(RackTexts::unitsLabel(WidgetSize::Wide), "2U");
    EXPECT_EQ(RackTexts::removeKeyAccessibleName(WidgetID::ClaudeUsage), "Remove Agent Usage");
    EXPECT_EQ(RackTexts::librarySizeHelp(WidgetSize::Small), "1 unit wide");
}

TEST(RackTextsTest, EveryWidgetHasATitleAndADescription)
{
    for (const auto id : widget_id::allCases) {
        SCOPED_TRACE(widget_id::rawValue(id));
        EXPECT_FALSE(RackTexts::title(id).empty());
        EXPECT_TRUE(RackTexts::summary(id).ends_with("."));
    }
    // Titles need not follow enum names: WidgetID::Claude shows as "Agents".
    EXPECT_EQ(RackTexts::title(WidgetID::Claude), "Agents");
}

TEST(RackTextsTest, SpacingIsTruncated)
{
    EXPECT_EQ(RackTexts::spacingText(80), "80 PT");
    // 59.9 gives "59 PT", so the value is truncated rather than rounded up to 60.
    EXPECT_EQ(RackTexts::spacingText(59.9), "59 PT");
}

} // namespace
} // namespace brimlet
