/*
 * Table tests for ClaudeRequestText, which turns a tool request into a single line of text.
 * describe maps a tool name and its JSON input to a description, and shortens paths under the
 * given home to a tilde. display rewrites line breaks and invisible characters as visible markers.
 * Its isComplete flag says whether the shown text stays within 130 user-perceived characters.
 * Every row carries a case name that SCOPED_TRACE attaches to a failure, because all rows fail at
 * the same line inside the loop.
 */
#include "core/agents/ClaudeRequestText.h"

#include <gtest/gtest.h>

#include <string>

namespace brimlet {
namespace {

using nlohmann::json;

// This is the home passed to describe. Only the home itself or a path that continues with a slash
// is shortened, which is why /home/anna/x is printed whole.
constexpr std::string_view kHome = "/home/ann";

TEST(ClaudeRequestTextTest, DescribesEachToolItsOwnWay)
{
    // Rows show how each tool is described. Bash gives its command text as it is, newlines
    // included. File tools give their path. MultiEdit is named Edit, and NotebookEdit reads
    // notebook_path over file_path. Unknown tools list key: value pairs in the JSON object's own
    // key order, with non-text values dumped as JSON. mcp__server__tool names become the server
    // and the tool's words split at underscores. A missing or non-text argument, or input that is
    // no object, leaves an empty argument after the tool name and its space.
    const struct {
        const char *name;
        std::string tool;
        json input;
        std::string description;
    } rows[] = {
        {"bash command exactly", "Bash",
            json{{"command", "cd /tmp &&\n  make -j3"}, {"description", "Build"}},
            "cd /tmp &&\n  make -j3"},
        {"bash without a text command", "Bash", json{{"command", 42}}, "Bash \u00B7 command: 42"},
        {"bash without input", "Bash", json::object(), "Bash"},
        {"edit inside home", "Edit", json{{"file_path", "/home/ann/proj/a.cpp"}},
            "Edit ~/proj/a.cpp"},
        {"read home itself", "Read", json{{"file_path", "/home/ann"}}, "Read ~"},
        {"home only as a prefix of letters", "Write", json{{"file_path", "/home/anna/x"}},
            "Write /home/anna/x"},
        {"path outside home", "Write", json{{"file_path", "/etc/hosts"}}, "Write /etc/hosts"},
        {"edit without a path", "Edit", json::object(), "Edit "},
        {"path that is not text", "Read", json{{"file_path", 7}}, "Read "},
        {"multi edit reads as edit", "MultiEdit", json{{"file_path", "/home/ann/b.h"}},
            "Edit ~/b.h"},
        {"notebook uses its own key", "NotebookEdit",
            json{{"notebook_path", "/home/ann/n.ipynb"}, {"file_path", "/wrong"}},
            "NotebookEdit ~/n.ipynb"},
        {"web fetch", "WebFetch", json{{"url", "https://example.com/a?b=c"}},
            "WebFetch https://example.com/a?b=c"},
        {"web fetch without url", "WebFetch", json{{"url", 1}}, "WebFetch "},
        {"web search", "WebSearch", json{{"query", "icu grapheme"}}, "WebSearch icu grapheme"},
        {"generic keys in order", "Lookup", json{{"pattern", "*.md"}, {"path", "/tmp"}},
            "Lookup \u00B7 path: /tmp \u00B7 pattern: *.md"},
        {"generic other values", "Tool",
            json{{"a", true}, {"b", nullptr}, {"c", 1.5}, {"d", json::array({1, "x"})}},
            "Tool \u00B7 a: true \u00B7 b: null \u00B7 c: 1.5 \u00B7 d: [1,\"x\"]"},
        {"mcp tool", "mcp__my_server__run_query_now", json::object(), "my_server: run query now"},
        {"mcp tool with input", "mcp__tracker__create_issue", json{{"title", "Crash"}},
            "tracker: create issue \u00B7 title: Crash"},
        {"two parts stay", "mcp__solo", json::object(), "mcp__solo"},
        {"first part not exactly mcp", "MCP__a__b", json::object(), "MCP__a__b"},
        {"tool names are case-sensitive", "bash", json{{"command", "ls"}},
            "bash \u00B7 command: ls"},
        {"input that is no object", "Read", json::array({"x"}), "Read "},
    };
    // Every row calls describe with the same home, so only the tool and input differ between
    // cases.
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ClaudeRequestText::describe(row.tool, row.input, kHome), row.description);
    }
}

TEST(ClaudeRequestTextTest, DisplayMakesBreaksAndInvisibleCharactersVisible)
{
    // Rows show the display rules. A line feed, tab or carriage return becomes a marker padded by
    // single spaces, with no second space added beside an existing one. Other control and format
    // characters, inside or beyond the basic plane, are spelled out as U+ and their hex code point
    // between brackets. Visible non-ASCII text passes through unchanged, and an invalid byte
    // becomes the replacement character.
    const struct {
        const char *name;
        std::string text;
        std::string shown;
    } rows[] = {
        {"empty", "", ""},
        {"plain", "ls -la", "ls -la"},
        {"line feed and tab", "ls\n\tpwd", "ls \u23CE \u21E5 pwd"},
        {"no double space before a marker", "a \nb", "a \u23CE b"},
        {"carriage return line feed", "a\r\nb", "a \u240D \u23CE b"},
        {"leading break", "\nx", "\u23CE x"},
        {"escape", "printf '\x1b[2J'", "printf '\u27E8U+001B\u27E9[2J'"},
        {"nul", std::string("a\0b", 3), "a\u27E8U+0000\u27E9b"},
        {"delete", "a\x7f", "a\u27E8U+007F\u27E9"},
        {"zero-width space", "rm\u200B -rf", "rm\u27E8U+200B\u27E9 -rf"},
        {"right-to-left override", "echo \u202Etxt.exe", "echo \u27E8U+202E\u27E9txt.exe"},
        {"line separator", "a\u2028b", "a\u27E8U+2028\u27E9b"},
        {"paragraph separator", "a\u2029b", "a\u27E8U+2029\u27E9b"},
        {"byte order mark", "\uFEFFls", "\u27E8U+FEFF\u27E9ls"},
        {"tag character past the basic plane", "a\U000E0041", "a\u27E8U+E0041\u27E9"},
        {"next line control", "a\u0085b", "a\u27E8U+0085\u27E9b"},
        // Joiners are format characters, so a joined emoji shows its parts.
        {"joined emoji", "\U0001F468\u200D\U0001F469", "\U0001F468\u27E8U+200D\u27E9\U0001F469"},
        {"visible non-ascii stays", "caf\u00E9 \u2192 \U0001F600", "caf\u00E9 \u2192 \U0001F600"},
        {"malformed utf-8", "a\xff", "a\uFFFD"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // Only the shown text is compared here; the next test checks isComplete.
        EXPECT_EQ(ClaudeRequestText::display(row.text).text, row.shown);
    }
}

// Rows sit on both sides of the 130 limit. A flag, a toned emoji, a keycap and a letter with a
// combining accent each count as one character. Letters count by character rather than by byte, so
// 130 two-byte letters take 260 bytes and still fit.
TEST(ClaudeRequestTextTest, CompletenessCountsUserPerceivedCharacters)
{
    const std::string flag = "\U0001F1E9\U0001F1EA"; // one grapheme, two code points
    const std::string thumb = "\U0001F44D\U0001F3FD"; // with a skin tone: one grapheme
    const std::string keycap = "1\uFE0F\u20E3"; // one grapheme, three code points
    const std::string accented = "e\u0301"; // one grapheme
    // Each row gives an input text and whether display should call its shown form complete.
    const struct {
        const char *name;
        std::string text;
        bool isComplete;
    } rows[] = {
        {"130 characters", std::string(130, 'x'), true},
        {"131 characters", std::string(131, 'x'), false},
        {"129 plus a flag", std::string(129, 'x') + flag, true},
        {"128 plus a flag and a toned emoji", std::string(128, 'x') + flag + thumb, true},
        {"129 plus a keycap", std::string(129, 'x') + keycap, true},
        {"130 plus a flag", std::string(130, 'x') + flag, false},
        {"129 plus a combining accent", std::string(129, 'x') + accented, true},
        {"130 multi-byte letters",
            [] {
                // This builds 260 bytes of text that display should count as 130 characters.
                std::string text;
                for (int i = 0; i < 130; ++i) {
                    text += "\u00E9";
                }
                return text;
            }(),
            true},
        // A line feed becomes a space, a marker and a space: 128 + 3 = 131.
        {"fits before its break is shown", std::string(64, 'x') + "\n" + std::string(64, 'x'),
            false},
        // The spelled-out form counts, not the invisible character: 123 + 8 = 131.
        {"zero-width space spelled out", std::string(123, 'x') + "\u200B", false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // The flag is judged on the displayed form, so 130 raw characters may still end up
        // incomplete once markers are added.
        EXPECT_EQ(ClaudeRequestText::display(row.text).isComplete, row.isComplete);
    }
}

} // namespace
} // namespace brimlet
