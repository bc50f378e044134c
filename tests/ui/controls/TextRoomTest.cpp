/*
 * Tests a text area that reserves the height of the tallest of a set of texts, capped at a
 * most-lines limit, so switching texts leaves its surroundings where they are. The first test
 * checks the height it asks for; the second places it in a fixed-size window and checks that a
 * taller text scrolls inside the reserved room, that a new text starts scrolled to the top, and
 * that hiding the area keeps its room.
 */
#include "ui/controls/TextRoom.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

namespace brimlet {
namespace {

/// \p count short lines, one under another.
QString linesOf(int count)
{
    // Numbers the lines from 1, so every line has some text and counts toward the height.
    QStringList lines;
    for (int index = 0; index < count; ++index) {
        lines << QStringLiteral("line %1").arg(index + 1);
    }
    return lines.join(QLatin1Char('\n'));
}

TEST(TextRoomTest, KeepsTheRoomOfTheTallestTextUpToItsMostLines)
{
    const struct {
        const char *name;
        QStringList reserved;
        QString shown;
        int mostLines;
        int lines;
    } rows[] = {
        {"the tallest reserved text", {linesOf(1), linesOf(3), linesOf(2)}, {}, 0, 3},
        {"a shown text taller than any reserved", {linesOf(2)}, linesOf(4), 0, 4},
        {"no taller than its most lines", {linesOf(1), linesOf(7)}, {}, 5, 5},
        {"as tall as the tallest when that is less", {linesOf(3)}, linesOf(1), 5, 3},
        {"nothing to show", {}, {}, 5, 0},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        TextRoom room;
        room.setReservedTexts(row.reserved);
        room.setMostLines(row.mostLines);
        room.setText(row.shown);
        const int line = QFontMetrics(room.label()->font()).lineSpacing();
        EXPECT_EQ(room.heightForWidth(300), row.lines * line);
    }
}

TEST(TextRoomTest, ATextTallerThanTheRoomScrollsAndNothingAroundItMoves)
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    // With a fixed-size constraint the window takes its layout's size hint, so any change in the
    // room's hint would move the label below it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    auto *room = new TextRoom(&window);
    // Wide enough for every line with the scroll bar beside them.
    room->setMinimumWidth(300);
    room->setReservedTexts({linesOf(2), linesOf(12)});
    room->setMostLines(4);
    layout->addWidget(room);
    auto *below = new QLabel(QStringLiteral("below"), &window);
    layout->addWidget(below);
    // Hidden before the window is first shown, so the room must hold its place without ever having
    // shown text.
    room->hide();
    window.show();
    QApplication::processEvents();
    const QRect before = below->geometry();
    const int line = QFontMetrics(room->label()->font()).lineSpacing();
    EXPECT_EQ(room->height(), 4 * line) << "hidden, the room is kept";

    for (const int lines : {12, 2, 9}) {
        SCOPED_TRACE(lines);
        // Scrolling to the end first means a value of 0 afterwards shows the new text reset the
        // scroll position.
        room->verticalScrollBar()->setValue(room->verticalScrollBar()->maximum());
        room->setText(linesOf(lines));
        room->show();
        QApplication::processEvents();
        EXPECT_EQ(below->geometry(), before);
        EXPECT_EQ(room->height(), 4 * line);
        const QLabel *label = room->label();
        EXPECT_GE(label->height(), label->heightForWidth(label->width())) << "all of it is there";
        EXPECT_EQ(room->verticalScrollBar()->isVisible(), lines > 4);
        EXPECT_EQ(room->verticalScrollBar()->value(), 0) << "a new text shows from its start";
        if (lines > 4) {
            // The bar covers just the lines beyond the four shown: 12 lines give 8 lines of
            // travel.
            EXPECT_EQ(room->verticalScrollBar()->maximum(), (lines - 4) * line);
        }
        room->hide();
        QApplication::processEvents();
        EXPECT_EQ(below->geometry(), before);
    }
}

} // namespace
} // namespace brimlet
