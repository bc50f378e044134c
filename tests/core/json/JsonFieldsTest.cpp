/*
 * Checks the shared JSON reading rules. json_fields::parse and parseObject refuse text nested
 * deeper than kMaxDepth, counting only brackets outside strings. Every reader built on them, from
 * hook events to usage lines and the editable document, refuses text that holds a raw NUL byte.
 */
#include "core/json/JsonFields.h"

#include "core/agents/ClaudeHookEvent.h"
#include "core/agents/ClaudePermissionRequest.h"
#include "core/agents/ClaudeSessionFile.h"
#include "core/agents/CodexHookEvent.h"
#include "core/json/EditableJson.h"
#include "core/music/NowPlaying.h"
#include "core/usage/ClaudeStatusSnapshot.h"
#include "core/usage/ClaudeUsageTally.h"
#include "core/usage/CodexUsageLine.h"
#include "support/AgentFixtures.h"
#include "support/NestedJson.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>

namespace brimlet {
namespace {

using json_fields::kMaxDepth;

TEST(JsonFieldsTest, RefusesTextNestedDeeperThanTheBound)
{
    const std::string brackets(1000, '[');
    // Arrays and objects both count toward depth, so an object around kMaxDepth - 1 arrays sits
    // exactly at the bound. Brackets inside a string are text, and an escaped quote does not end
    // the string. After an escaped backslash the quote does end it, so the arrays that follow
    // count and the whole text sits one past the bound.
    const struct {
        const char *name;
        std::string text;
        bool accepted;
    } rows[] = {
        {"flat object", R"({"a": 1})", true},
        {"at the bound", nestedArrays(kMaxDepth), true},
        {"objects at the bound", R"({"a":)" + nestedArrays(kMaxDepth - 1) + "}", true},
        {"one past the bound", nestedArrays(kMaxDepth + 1), false},
        {"far past the bound", nestedArrays(kStackBreakingDepth), false},
        {"brackets inside a text", "[\"" + brackets + "\"]", true},
        {"brackets after an escaped quote", R"(["\")" + brackets + "\"]", true},
        {"brackets after an escaped backslash", R"(["\\", )" + nestedArrays(kMaxDepth) + "]",
            false},
        {"not json", "{", false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // A refused text comes back as a discarded value, which is what is_discarded tests.
        EXPECT_EQ(!json_fields::parse(row.text).is_discarded(), row.accepted);
    }
}

TEST(JsonFieldsTest, ParseObjectWantsAnObjectWithinTheBound)
{
    // parseObject also wants an object at the top, so a valid array is refused.
    EXPECT_TRUE(json_fields::parseObject(R"({"a": [1]})"));
    EXPECT_FALSE(json_fields::parseObject("[1]"));
    EXPECT_FALSE(json_fields::parseObject(R"({"a":)" + nestedArrays(kStackBreakingDepth) + "}"));
}

/// The first line of \p text that holds \p marker.
std::string lineWith(const std::string &text, std::string_view marker)
{
    // When no line matches, this records a test failure and returns an empty line, so a changed
    // fixture shows up as a failure rather than a silent miss.
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (line.find(marker) != std::string::npos) {
            return line;
        }
    }
    ADD_FAILURE() << "no line holds " << marker;
    return {};
}

// No JSON text holds a raw NUL, yet the parser takes one for the end of its input: the text
// before it would pass for the whole, and what follows would go unread (and be written back).
TEST(JsonFieldsTest, EveryReaderRefusesTextHoldingARawNul)
{
    // Each row pairs a reader with a text it accepts and a call that reports whether the text was
    // read. Fixture lines are picked by a marker so each row gets a single JSON line.
    const struct {
        const char *name;
        std::string text;
        std::function<bool(std::string_view)> reads;
    } rows[] = {
        {"parse", R"({"model": "x"})",
            [](std::string_view text) { return !json_fields::parse(text).is_discarded(); }},
        {"parseObject", R"({"model": "x"})",
            [](std::string_view text) { return json_fields::parseObject(text).has_value(); }},
        {"editable document", R"({"model": "x"})",
            [](std::string_view text) {
                return EditableJson::parse(std::string(text)).has_value();
            }},
        {"Claude hook event", agentFixture("claude-code/PreToolUse.json"),
            [](std::string_view text) { return ClaudeHookEvent::parse(text, Date{}).has_value(); }},
        {"Codex hook event", agentFixture("claude-code/PreToolUse.json"),
            [](std::string_view text) {
                return CodexHookEvent::parse(text, Date{}, std::nullopt).has_value();
            }},
        {"permission request", agentFixture("claude-code/PermissionRequest.json"),
            [](std::string_view text) {
                return ClaudePermissionRequest::parse(text, "a1", Date{}, "/home/ann").has_value();
            }},
        {"session file", R"({"sessionId": "s1", "pid": 48213, "status": "busy"})",
            [](std::string_view text) { return ClaudeSessionFile::parse(text).has_value(); }},
        {"status-line snapshot", agentFixture("claude-code/StatusLine-with-limits.json"),
            [](std::string_view text) {
                return ClaudeStatusSnapshot::parse(text, Date{}).has_value();
            }},
        // Read through saxParse.
        {"transcript line",
            lineWith(agentFixture("claude-code/transcript-assistant-lines.jsonl"), "\"usage\""),
            [](std::string_view text) { return ClaudeUsageRecord::parse(text).has_value(); }},
        {"rollout line",
            lineWith(agentFixture("codex-cli/rollout-usage-lines.jsonl"), "token_usage_record"),
            [](std::string_view text) { return !CodexUsageLine::parse(text).empty(); }},
        {"adapter line", R"({"type": "data", "payload": {"title": "One"}})",
            [](std::string_view text) { return AdapterState().apply(text); }},
    };
    const std::string nul(1, '\0');
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // Asserting first that the clean text is read ensures each refusal below comes from the
        // NUL and not from the text itself.
        ASSERT_TRUE(row.reads(row.text)) << "the text without a NUL is read";
        for (const auto &[where, text] : {
                 // The NUL goes in three places. Before broken JSON, a reader that stopped at the
                 // NUL would accept. The other two are the very end, and before a line feed, as
                 // line-based readers see it.
                 std::pair{"before a broken tail", row.text + nul + R"({"hooks": 1, oops)"},
                 std::pair{"at the end", row.text + nul},
                 std::pair{"before a line feed", row.text + nul + "\n"},
             }) {
            SCOPED_TRACE(where);
            EXPECT_FALSE(row.reads(text));
        }
    }
}

} // namespace
} // namespace brimlet
