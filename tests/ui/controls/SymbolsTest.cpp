/*
 * Lays out text in the fonts Symbols hands out and checks that every character turns into a real
 * glyph rather than the missing-glyph box. Marks are tried at three weights of the text font, and
 * each named icon must come out as exactly one glyph in the icon font.
 */
#include "ui/controls/Symbols.h"

#include <QTextLayout>

#include <gtest/gtest.h>

namespace brimlet {
namespace {

/// Glyph indexes of \p text as laid out in \p font, after any fallback; 0 is the missing-glyph box.
std::vector<quint32> glyphs(const QString &text, const QFont &font)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    // A single unbounded line holds the whole text, so every glyph run of the layout is collected.
    layout.createLine();
    layout.endLayout();
    std::vector<quint32> indexes;
    for (const QGlyphRun &run : layout.glyphRuns()) {
        for (const quint32 index : run.glyphIndexes()) {
            indexes.push_back(index);
        }
    }
    return indexes;
}

TEST(SymbolsTest, MarksAndSymbolsDrawRealGlyphs)
{
    for (const char *text : {"\u273B", "\u2014", "\u00B7", ">_", "%"}) {
        SCOPED_TRACE(text);
        for (const QFont::Weight weight : {QFont::Medium, QFont::DemiBold, QFont::Bold}) {
            const auto indexes = glyphs(QString::fromUtf8(text), Symbols::textFont(10, weight));
            ASSERT_FALSE(indexes.empty());
            for (const quint32 index : indexes) {
                // Index 0 would mean no font, fallbacks included, had this character.
                EXPECT_NE(index, 0u);
            }
        }
    }
    for (const char *name :
        {"music.note", "play.fill", "pause.fill", "forward.fill", "backward.fill"}) {
        SCOPED_TRACE(name);
        const QString glyph = Symbols::glyph(name);
        ASSERT_FALSE(glyph.isEmpty());
        const auto indexes = glyphs(glyph, Symbols::font(14));
        // Each icon must be one glyph, not a sequence broken into several.
        ASSERT_EQ(indexes.size(), 1u);
        EXPECT_NE(indexes[0], 0u);
    }
}

} // namespace
} // namespace brimlet
