/*
 * Checks the shared look of the small controls against fixed expectations: the level colour ramp
 * and the accent lookup, the colours and size a key takes in each state, how a segmented meter
 * lights and colours its ticks, how far a fuse fills, how a label sets its text, and how symbol
 * names map to glyphs. Most tests are tables of rows, each an input with its expected result, run
 * in a loop with SCOPED_TRACE so a failure names its row.
 */
#include "ui/controls/BrimletStyle.h"
#include "ui/controls/BrimletLabel.h"
#include "ui/controls/Fuse.h"
#include "ui/controls/KeyButton.h"
#include "ui/controls/SegmentedMeter.h"
#include "ui/controls/StatusLight.h"
#include "ui/controls/Symbols.h"

#include <QFontInfo>
#include <QWidget>

#include <gtest/gtest.h>

#include <cmath>

namespace brimlet {
namespace {

// Compares all four channels as fractions from 0 to 1 within 0.002, about half of one 8-bit step
// (1/255 ≈ 0.0039), so a colour built from floats still matches the same colour given in 8-bit
// values.
void expectColorNear(const QColor &actual, const QColor &expected)
{
    EXPECT_NEAR(actual.redF(), expected.redF(), 0.002);
    EXPECT_NEAR(actual.greenF(), expected.greenF(), 0.002);
    EXPECT_NEAR(actual.blueF(), expected.blueF(), 0.002);
    EXPECT_NEAR(actual.alphaF(), expected.alphaF(), 0.002);
}

TEST(BrimletStyleTest, LevelRampClampsAndBlends)
{
    // Below 0 and NaN fall to the low end and anything from 1 up stays at the high end; 0.25 lies
    // halfway between 0 and the midpoint 0.5, so its expected colour averages each channel of the
    // two colours spelled out in that row.
    const struct {
        double fraction;
        QColor expected;
    } rows[] = {
        {-3, BrimletStyle::levelLow()},
        {0, BrimletStyle::levelLow()},
        {std::nan(""), BrimletStyle::levelLow()},
        {0.25, QColor::fromRgbF((0.243f + 1.0f) / 2, (0.878f + 0.773f) / 2, (0.478f + 0.239f) / 2)},
        {0.5, BrimletStyle::levelMid()},
        {1, BrimletStyle::levelHigh()},
        {7, BrimletStyle::levelHigh()},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.fraction);
        expectColorNear(BrimletStyle::levelColor(row.fraction), row.expected);
    }
}

// No accent anywhere gives Lime; an accent set on a grandparent reaches the lamp, and one set on a
// nearer parent wins over it.
TEST(BrimletStyleTest, AccentTravelsDownFromTheNearestAncestor)
{
    QWidget island;
    QWidget row(&island);
    StatusLight lamp(6, std::nullopt, &row);
    lamp.setOn(true);
    EXPECT_EQ(BrimletStyle::accentOf(&lamp), Accent::Lime);
    // Each colour change below shows up in lampColor without the lamp being touched, so the accent
    // is read when the colour is asked for.
    expectColorNear(lamp.lampColor(), QColor(200, 255, 61));
    BrimletStyle::setAccent(&island, Accent::Cyan);
    expectColorNear(lamp.lampColor(), QColor(61, 224, 255));
    BrimletStyle::setAccent(&row, Accent::Amber);
    EXPECT_EQ(BrimletStyle::accentOf(&lamp), Accent::Amber);
    lamp.setOn(false);
    // An unlit lamp is drawn at 0.2 alpha.
    EXPECT_NEAR(lamp.lampColor().alphaF(), 0.2, 0.002);
    expectColorNear(BrimletStyle::urgentColor(Accent::Cyan), QColor(255, 77, 106));
}

TEST(KeyButtonTest, ColoursFollowPrimarySelectedAndPressed)
{
    const QColor lime(200, 255, 61);
    const QColor orange(215, 119, 87);
    // Selection colours the label and a half-alpha border with the accent, or with the tint
    // override when one is given; primary paints black on an accent fill with no border, and
    // pressing lowers that fill to 0.8 alpha.
    const struct {
        const char *name;
        bool primary;
        bool selected;
        bool pressed;
        std::optional<QColor> tint;
        QColor label;
        QColor fill;
        QColor border;
    } rows[] = {
        {"plain", false, false, false, {}, BrimletStyle::textPrimary(), BrimletStyle::keySurface(),
            QColor::fromRgbF(1, 1, 1, 0.06f)},
        {"plain pressed", false, false, true, {}, BrimletStyle::textPrimary(),
            BrimletStyle::keySurfacePressed(), QColor::fromRgbF(1, 1, 1, 0.06f)},
        {"primary", true, false, false, {}, Qt::black, lime, QColor::fromRgbF(1, 1, 1, 0)},
        {"primary pressed", true, false, true, {}, Qt::black,
            QColor::fromRgbF(lime.redF(), lime.greenF(), lime.blueF(), 0.8f),
            QColor::fromRgbF(1, 1, 1, 0)},
        {"selected", false, true, false, {}, lime, BrimletStyle::keySurface(),
            QColor::fromRgbF(lime.redF(), lime.greenF(), lime.blueF(), 0.5f)},
        {"selected with its own tint", false, true, false, orange, orange,
            BrimletStyle::keySurface(),
            QColor::fromRgbF(orange.redF(), orange.greenF(), orange.blueF(), 0.5f)},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        KeyButton key(QStringLiteral("Start"));
        key.setPrimary(row.primary);
        key.setSelected(row.selected);
        key.setTintOverride(row.tint);
        // Pressing goes last, so each row's down state is checked on top of its primary, selected
        // and tint settings.
        key.setDown(row.pressed);
        expectColorNear(key.labelColor(), row.label);
        expectColorNear(key.fillColor(), row.fill);
        expectColorNear(key.borderColor(), row.border);
    }
}

// "+" gets the smallest key size of 34 by 26. The long label has 27 characters, so its width must
// exceed the base width plus 5 pixels for each character, while the height stays 26.
TEST(KeyButtonTest, GrowsToFitItsLabelAndNeverShrinksBelowTheKeySize)
{
    const KeyButton shortKey(QStringLiteral("+"));
    EXPECT_EQ(shortKey.sizeHint(), QSize(34, 26));
    const KeyButton longKey(QStringLiteral("Allow once for this session"));
    EXPECT_GT(longKey.sizeHint().width(), 34 + 27 * 5);
    EXPECT_EQ(longKey.sizeHint().height(), 26);
}

TEST(SegmentedMeterTest, LightsTicksByRoundingTheLevelUp)
{
    const struct {
        double fraction;
        int segments;
        int lit;
    } rows[] = {
        {0.01, 10, 1},
        {0.0, 10, 0},
        {-0.5, 10, 0},
        {1.2, 10, 10},
        {0.5, 10, 5},
        {0.51, 10, 6},
        {std::nan(""), 10, 0},
        {0.5, 0, 0},
        {0.5, -3, 0},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(testing::Message() << row.fraction << " of " << row.segments);
        EXPECT_EQ(SegmentedMeter::litCountFor(row.fraction, row.segments), row.lit);
    }
}

// Builds meter options with ramp colours turned on and the ramp's direction chosen by reversed.
SegmentedMeter::Options levelOptions(int segments, bool reversed)
{
    SegmentedMeter::Options options;
    options.segments = segments;
    options.levelColors = true;
    options.reversedLevels = reversed;
    return options;
}

TEST(SegmentedMeterTest, LevelColoursRunAlongTheRamp)
{
    // A meter with one tick takes the ramp's low end, or its high end when the levels run
    // reversed.
    SegmentedMeter single(levelOptions(1, false));
    single.setFraction(1);
    expectColorNear(single.tickColor(0), BrimletStyle::levelLow());
    SegmentedMeter reversed(levelOptions(1, true));
    reversed.setFraction(1);
    expectColorNear(reversed.tickColor(0), BrimletStyle::levelHigh());

    SegmentedMeter meter(levelOptions(5, false));
    // At 0.6, three of the five ticks are lit. Tick 2 lies halfway along ticks 0 to 4 and takes
    // the middle colour, and tick 3, being unlit, takes the unlit colour.
    meter.setFraction(0.6);
    expectColorNear(meter.tickColor(0), BrimletStyle::levelLow());
    expectColorNear(meter.tickColor(2), BrimletStyle::levelMid());
    expectColorNear(meter.tickColor(3), BrimletStyle::unlitTick());
}

TEST(FuseTest, FillsFromTheLeftWithoutAnUpperClamp)
{
    Fuse fuse;
    // At 200 pixels wide, the filled width is the fraction times 200 with no cap: 0.5 gives 100
    // and 1.5 gives 300. Negative fractions and NaN give -1.
    fuse.resize(200, 3);
    const struct {
        double fraction;
        double width;
    } rows[] = {{-0.2, -1}, {0, 0}, {0.5, 100}, {1.5, 300}, {std::nan(""), -1}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.fraction);
        fuse.setFraction(row.fraction);
        EXPECT_DOUBLE_EQ(fuse.filledWidth(), row.width);
        fuse.grab(); // painting any of these must not fail
    }
}

TEST(BrimletLabelTest, ShowsUpperCaseMonospacedText)
{
    // The text is stored in upper case whatever the case it was given in, and is set in a
    // fixed-pitch font at 10 pixels.
    const BrimletLabel label(QStringLiteral("cpu load"), BrimletStyle::textSecondary());
    EXPECT_EQ(label.text(), QStringLiteral("CPU LOAD"));
    EXPECT_TRUE(QFontInfo(label.font()).fixedPitch());
    EXPECT_EQ(label.font().pixelSize(), 10);
}

TEST(SymbolsTest, MapsDesignNamesToIconGlyphs)
{
    EXPECT_EQ(Symbols::glyph("music.note"), QString(QChar(0xe405)));
    // A ".fill" name with no glyph of its own shares the plain name's glyph, and an unknown name
    // gives an empty string.
    EXPECT_EQ(Symbols::glyph("cup.and.saucer"), Symbols::glyph("cup.and.saucer.fill"));
    EXPECT_TRUE(Symbols::glyph("no.such.symbol").isEmpty());
}

} // namespace
} // namespace brimlet
