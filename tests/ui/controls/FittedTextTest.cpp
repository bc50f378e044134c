/*
 * Tests text that shrinks its font to fit its width and can roll each change in. Fitting is
 * measured as the ratio of the fitted font's advance to the font's natural advance for the same
 * text; it never drops below half, even when far less room is given. Rolling starts only while the
 * widget is shown, runs for each new text whatever its length, settles on its own as frames are
 * advanced, and stops on hiding or when the roll is removed.
 */
#include "ui/controls/FittedText.h"

#include "ui/controls/BrimletStyle.h"

#include <QFontMetricsF>

#include <gtest/gtest.h>

namespace brimlet {
namespace {

TEST(FittedTextTest, ShrinksToFitItsWidthButNoFurtherThanTheFloor)
{
    const QFont font = BrimletStyle::monospacedFont(30, QFont::DemiBold);
    const double natural = QFontMetricsF(font).horizontalAdvance(QStringLiteral("1:30:00"));
    // Each row bounds the fitted scale: with spare room it stays 1, and at 0.3 of the room the
    // floor keeps it at 0.5 or more.
    const struct {
        const char *name;
        double width;
        double smallest; // lower bound of the fitted size, as a share of the natural size
        double largest;
    } rows[] = {
        {"room to spare", natural + 20, 1.0, 1.0},
        {"three quarters of the room", natural * 0.75, 0.6, 0.75},
        {"far too narrow", natural * 0.3, 0.5, 0.65},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        FittedText text(font, Qt::white);
        text.setText(QStringLiteral("1:30:00"));
        // Resizing alone makes the text fit, since the scale is read right after this without any
        // other call.
        text.resize(int(row.width), 40);
        const double scale =
            QFontMetricsF(text.fittedFont()).horizontalAdvance(text.text()) / natural;
        EXPECT_GE(scale, row.smallest - 1e-6);
        EXPECT_LE(scale, row.largest + 1e-6);
    }
}

TEST(FittedTextTest, RollsEveryChangeWhileShownWhateverItsLength)
{
    FittedText text(BrimletStyle::monospacedFont(12, QFont::DemiBold), Qt::white);
    text.setRoll(TextRoll{RollDirection::Down, {0.5, 0.85}});
    text.resize(100, 20);
    text.setText(QStringLiteral("5:00"));
    text.setText(QStringLiteral("4:59"));
    // Both changes came while the widget was never shown, so no roll has started.
    EXPECT_FALSE(text.isRolling()); // hidden

    text.show();
    text.setText(QStringLiteral("4:58"));
    EXPECT_TRUE(text.isRolling());
    text.hide();
    // Hiding ends a roll that is still running.
    EXPECT_FALSE(text.isRolling());

    text.show();
    for (const char *next : {"10:00", "9:59", "59:59", "1:00:00"}) {
        SCOPED_TRACE(next);
        text.setText(QString::fromLatin1(next));
        EXPECT_TRUE(text.isRolling());
        // On its spring the roll settles within a second.
        for (int frame = 0; frame < 30 && text.isRolling(); ++frame) {
            text.advanceRollForTesting(Seconds(1.0 / 30));
        }
        EXPECT_FALSE(text.isRolling());
    }

    text.setRoll(std::nullopt);
    // With the roll removed, a new text appears at once with no animation.
    text.setText(QStringLiteral("0:59:59"));
    EXPECT_FALSE(text.isRolling());
}

} // namespace
} // namespace brimlet
