/*
 * Feeds each row to isValidUtf8 and repairedUtf8. It also checks that the repaired text always
 * passes isValidUtf8, so validation and repair must agree on every case.
 */
#include "core/text/Utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace brimlet {
namespace {

TEST(Utf8Test, ChecksAndRepairsEachSequence)
{
    // Twenty ASCII bytes around a fault check that a bad byte is still caught after a long plain
    // stretch, and that the text after it survives.
    const std::string longAscii(20, 'a');
    const struct {
        const char *name;
        // Rows are std::string so the "nul inside" row, built with an explicit length, keeps its
        // zero byte; it counts as valid and is kept unchanged.
        std::string text;
        bool valid;
        // The overlong, surrogate and past-U+10FFFF rows get one replacement sequence per byte. A
        // sequence cut at the end, or cut before an ASCII byte, gets a single replacement and the
        // ASCII byte is kept.
        std::string repaired;
    } rows[] = {
        {"empty", "", true, ""},
        {"ascii", "plain text", true, "plain text"},
        {"two, three and four bytes", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", true,
            "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
        {"after a long ascii run", longAscii + "\xC3\xA9", true, longAscii + "\xC3\xA9"},
        {"bad byte after a long ascii run", longAscii + "\xFF" + longAscii, false,
            longAscii + "\xEF\xBF\xBD" + longAscii},
        {"stray bytes", "a\xFF\xFE", false, "a\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"lone continuation byte", "\x80z", false, "\xEF\xBF\xBDz"},
        {"overlong slash", "\xC0\xAF", false, "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"surrogate", "\xED\xA0\x80", false, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"past U+10FFFF", "\xF4\x90\x80\x80", false,
            "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"cut at the end", "ok\xE2\x82", false, "ok\xEF\xBF\xBD"},
        {"cut before ascii", "\xF0\x9F\x98z", false, "\xEF\xBF\xBDz"},
        {"nul inside", std::string("a\0b", 3), true, std::string("a\0b", 3)},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(isValidUtf8(row.text), row.valid);
        EXPECT_EQ(repairedUtf8(row.text), row.repaired);
        EXPECT_TRUE(isValidUtf8(repairedUtf8(row.text)));
    }
}

} // namespace
} // namespace brimlet
