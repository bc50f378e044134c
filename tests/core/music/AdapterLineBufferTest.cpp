/*
 * Checks that a line buffer cuts byte chunks into whole lines, carries a partial line over to the
 * next chunk, replaces invalid UTF-8 and drops a line longer than its byte cap up to its newline.
 */
#include "core/music/AdapterLineBuffer.h"

#include <gtest/gtest.h>

namespace brimlet {
namespace {

using Lines = std::vector<std::string>;

TEST(AdapterLineBufferTest, DeliversCompleteLinesAcrossChunks)
{
    AdapterLineBuffer buffer;
    EXPECT_EQ(buffer.append("one\ntwo\nthr"), (Lines{"one", "two"}));
    EXPECT_EQ(buffer.append("ee"), Lines{});
    // Only a newline ends a line: the partial "thr" waits for its end, an empty line is delivered
    // as empty, and a carriage return stays in the text.
    EXPECT_EQ(buffer.append("\n\nfour\r\n"), (Lines{"three", "", "four\r"}));
    EXPECT_EQ(buffer.append(""), Lines{});
}

TEST(AdapterLineBufferTest, ReplacesInvalidUtf8)
{
    const struct {
        std::string_view bytes;
        std::string_view text;
    } rows[] = {
        {"caf\xC3\xA9", "caf\xC3\xA9"},
        {"a\xFF"
         "b",
            "a\xEF\xBF\xBD"
            "b"},
        {"\xC3", "\xEF\xBF\xBD"}, // cut short
        {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"}, // overlong
        {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"}, // surrogate
        {"\xF0\x9F\x8E\xB5", "\xF0\x9F\x8E\xB5"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(testing::PrintToString(std::string(row.bytes)));
        AdapterLineBuffer buffer;
        // A cut-short sequence gives one replacement, while each byte of an overlong or surrogate
        // sequence gets its own.
        EXPECT_EQ(buffer.append(std::string(row.bytes) + "\n"), Lines{std::string(row.text)});
    }
}

TEST(AdapterLineBufferTest, DropsARunawayLineToItsEnd)
{
    AdapterLineBuffer buffer;
    const std::string chunk(AdapterLineBuffer::kMaxLineBytes / 2 + 1, 'x');
    EXPECT_EQ(buffer.append("ok\n" + chunk), Lines{"ok"});
    // Two chunks of half the cap plus one each exceed the cap.
    EXPECT_EQ(buffer.append(chunk), Lines{}); // over the cap: dropped from here on
    EXPECT_EQ(buffer.append(chunk), Lines{});
    // The newline after "tail" ends the dropped line, which is never delivered; buffering starts
    // again with "next".
    EXPECT_EQ(buffer.append("tail\nnext\n"), Lines{"next"});

    const std::string exact(AdapterLineBuffer::kMaxLineBytes, 'y');
    EXPECT_EQ(buffer.append(exact + "\n"), Lines{exact});
    // A line of exactly the cap passes, and one byte more drops it.
    EXPECT_EQ(buffer.append(exact + "z\nafter\n"), Lines{"after"});
}

} // namespace
} // namespace brimlet
