/*
 * Checks how ClaudeActivity::describe turns a tool name and its JSON input into a short label.
 * Each table row pairs one tool call with the exact label expected. A second test checks that long
 * labels are cut by user-perceived characters, counted with Graphemes::count, so the total stays
 * at 60. A third test checks that urlHost returns a host only for absolute URLs that have a
 * scheme.
 */
#include "core/agents/ClaudeActivity.h"

#include "core/text/Graphemes.h"

#include <gtest/gtest.h>

namespace brimlet {
namespace {

using nlohmann::json;

// Bash uses its description when that is non-empty; otherwise it uses the first non-empty line of
// the command. Edit and MultiEdit both show "Edit: " with the file's last path part. WebFetch
// keeps only the host, without user info or port. A missing or non-text field leaves an empty tail
// after the prefix. An mcp__server__tool name becomes "server: tool", with the tool's underscores
// turned into spaces. Other names, and mcp names with only two parts, are returned as they are.
TEST(ClaudeActivityTest, LabelsEachTool)
{
    const struct {
        const char *name;
        std::string tool;
        json input;
        std::string label;
    } rows[] = {
        {"bash description alone", "Bash", json{{"command", "make"}, {"description", "Build it"}},
            "Build it"},
        {"bash first non-empty line", "Bash",
            json{{"command", "\n\ncd src\nmake"}, {"description", ""}}, "Bash: cd src"},
        {"bash without command", "Bash", json::object(), "Bash: "},
        {"bash blank command", "Bash", json{{"command", "\n\n"}}, "Bash: "},
        {"edit file name", "Edit", json{{"file_path", "/home/ann/proj/src/main.cpp"}},
            "Edit: main.cpp"},
        {"multi edit", "MultiEdit", json{{"file_path", "/a/b.h"}}, "Edit: b.h"},
        {"write", "Write", json{{"file_path", "notes.md"}}, "Write: notes.md"},
        {"read without path", "Read", json::object(), "Read: "},
        {"grep", "Grep", json{{"pattern", "TODO"}}, "Search: TODO"},
        {"glob", "Glob", json{{"pattern", "**/*.h"}}, "Search: **/*.h"},
        {"web fetch host", "WebFetch", json{{"url", "https://user@docs.example.com:8443/x?y#z"}},
            "Web: docs.example.com"},
        {"web fetch without host", "WebFetch", json{{"url", "not a url"}}, "Web: "},
        {"web fetch url not text", "WebFetch", json{{"url", 3}}, "Web: "},
        {"web search", "WebSearch", json{{"query", "date library"}}, "Web: date library"},
        {"agent", "Agent", json{{"description", "Find callers"}}, "Agent: Find callers"},
        {"task", "Task", json::object(), "Agent: "},
        {"mcp", "mcp__tracker__create_issue", json::object(), "tracker: create issue"},
        {"mcp keeps server underscores", "mcp__my_server__run_query_now", json::object(),
            "my_server: run query now"},
        {"two-part mcp unchanged", "mcp__solo", json::object(), "mcp__solo"},
        {"other tool unchanged", "TodoWrite", json{{"todos", json::array()}}, "TodoWrite"},
        {"empty tool", "", json::object(), ""},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ClaudeActivity::describe(row.tool, row.input), row.label);
    }
}

TEST(ClaudeActivityTest, CutsLongLabelsByUserPerceivedCharacters)
{
    const std::string sixty(54, 'x'); // "Bash: " + 54 = 60
    EXPECT_EQ(ClaudeActivity::describe("Bash", json{{"command", sixty}}), "Bash: " + sixty);

    // "Search: " is 8 characters, so 70 y's overflow the 60-character limit. The label is cut to
    // 59 characters (8 + 51 y's) and the ellipsis makes 60.
    const std::string seventy(70, 'y');
    const std::string cut = ClaudeActivity::describe("Grep", json{{"pattern", seventy}});
    EXPECT_EQ(cut, "Search: " + std::string(51, 'y') + "\u2026");
    EXPECT_EQ(Graphemes::count(cut), 60u);

    // Emoji sequences are single characters and are never split.
    std::string flags;
    for (int i = 0; i < 70; ++i) {
        flags += "\U0001F1E9\U0001F1EA"; // one flag, two code points
    }
    // "Agent: " is 7 characters, and each flag counts as one character. The result is 7 + 52 whole
    // flags + the ellipsis = 60, with no flag left half cut.
    const std::string flagLabel = ClaudeActivity::describe("Agent", json{{"description", flags}});
    EXPECT_EQ(Graphemes::count(flagLabel), 60u);
    EXPECT_TRUE(flagLabel.ends_with("\U0001F1E9\U0001F1EA\u2026"));
}

// A host needs a scheme that starts with a letter, followed by "://". User info ends at the last
// '@', so "a@b@" is dropped whole. Brackets around an IPv6 host are removed. An empty authority,
// or one containing a space, gives no host.
TEST(ClaudeActivityTest, FindsTheHostOfAbsoluteUrlsOnly)
{
    const struct {
        std::string url;
        std::optional<std::string> host;
    } rows[] = {
        {"https://example.com", "example.com"},
        {"http://example.com:8080/path", "example.com"},
        {"https://[::1]:443/", "::1"},
        {"ftp://a@b@host.example/x", "host.example"},
        {"https://", std::nullopt},
        {"example.com/path", std::nullopt},
        {"mailto:ann@example.com", std::nullopt},
        {"https://exa mple.com", std::nullopt},
        {"1http://example.com", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.url);
        EXPECT_EQ(ClaudeActivity::urlHost(row.url), row.host);
    }
}

} // namespace
} // namespace brimlet
