/*
 * Checks that ClaudeHookEvent::parse reads a hook payload into a session id, a time, a kind and a
 * detail. The time is always the one passed in, never read from the payload. Real payloads from
 * the fixture folder set each kind. Inline Notification payloads check when the user is needed.
 * Broken payloads check that parse rejects them.
 */
#include "core/agents/ClaudeHookEvent.h"

#include "support/AgentFixtures.h"
#include "support/NestedJson.h"

#include <gtest/gtest.h>

namespace brimlet {
namespace {

using nlohmann::json;
using Kind = ClaudeHookEvent::Kind;

// The fixed time each event is expected to carry back unchanged.
const Date kTime = Date(std::chrono::seconds(1768467600));
// The session id found in every claude-code fixture, so whole events can be compared for equality.
constexpr const char *kSession = "bb7e1b8e-7c4b-4725-9cb4-8a643e853472";

// Of these fixtures, only PreToolUse carries a detail, which is the label of its tool input. The
// session start and end events, and the permission-request event, read as Ignored.
TEST(ClaudeHookEventTest, ReadsRealPayloads)
{
    const struct {
        const char *fixture;
        Kind kind;
        std::string detail;
    } rows[] = {
        {"UserPromptSubmit", Kind::Prompt, ""},
        {"PreToolUse", Kind::ToolStart, "Write a marker file"},
        {"PostToolUse", Kind::ToolDone, ""},
        {"Stop", Kind::Stop, ""},
        {"SessionStart", Kind::Ignored, ""},
        {"SessionEnd", Kind::Ignored, ""},
        {"PermissionRequest", Kind::Ignored, ""},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.fixture);
        const auto event = ClaudeHookEvent::parse(
            agentFixture(std::string("claude-code/") + row.fixture + ".json"), kTime);
        ASSERT_TRUE(event);
        EXPECT_EQ(*event, (ClaudeHookEvent{kSession, kTime, row.kind, row.detail}));
    }
}

// When notification_type is text, only permission_prompt and elicitation_dialog mean NeedsYou,
// with the message as the detail. Other types are ignored even if their message has the words.
// Without a text type, the message decides, by a case-sensitive match on "needs your permission".
TEST(ClaudeHookEventTest, NotificationsNeedTheUserOnlyForPromptsAndQuestions)
{
    const struct {
        const char *name;
        json fields;
        Kind kind;
        std::string detail;
    } rows[] = {
        {"permission prompt",
            {{"notification_type", "permission_prompt"},
                {"message", "Claude needs your permission to use Bash"}},
            Kind::NeedsYou, "Claude needs your permission to use Bash"},
        {"question", {{"notification_type", "elicitation_dialog"}, {"message", "Pick one"}},
            Kind::NeedsYou, "Pick one"},
        {"typed prompt without message", {{"notification_type", "permission_prompt"}},
            Kind::NeedsYou, ""},
        {"idle prompt says the words but has another type",
            {{"notification_type", "idle_prompt"}, {"message", "Claude needs your permission"}},
            Kind::Ignored, ""},
        {"untyped permission message", {{"message", "Claude needs your permission to use Edit"}},
            Kind::NeedsYou, "Claude needs your permission to use Edit"},
        {"untyped other message", {{"message", "Claude is waiting for your input"}}, Kind::Ignored,
            ""},
        {"case matters", {{"message", "Needs Your Permission"}}, Kind::Ignored, ""},
        {"type not text falls back to the message",
            {{"notification_type", 1}, {"message", "x needs your permission"}}, Kind::NeedsYou,
            "x needs your permission"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        json payload = {{"session_id", "s1"},
            {"transcript_path", "/home/ann/.claude/projects/p/s1.jsonl"}, {"cwd", "/home/ann/proj"},
            {"hook_event_name", "Notification"}};
        // update overlays each row's fields on the shared Notification payload, replacing any key
        // both have.
        payload.update(row.fields);
        const auto event = ClaudeHookEvent::parse(payload.dump(), kTime);
        ASSERT_TRUE(event);
        EXPECT_EQ(event->kind, row.kind);
        EXPECT_EQ(event->detail, row.detail);
    }
}

// Each row breaks one thing in an otherwise valid Stop payload: the JSON itself, the object shape,
// the session id or the event name. The last row instead nests the PreToolUse tool input past the
// depth parse accepts.
TEST(ClaudeHookEventTest, RejectsPayloadsWithoutSessionOrEventName)
{
    const json base = json::parse(agentFixture("claude-code/Stop.json"));
    const auto with = [&base](const char *key, json value) {
        json changed = base;
        changed[key] = std::move(value);
        return changed.dump();
    };
    const struct {
        const char *name;
        std::string payload;
    } rows[] = {
        {"not json", "Stop"},
        {"array", "[]"},
        {"empty session", with("session_id", "")},
        {"session not text", with("session_id", 12)},
        {"event name not text", with("hook_event_name", nullptr)},
        {"tool input nested too deep",
            withDeepToolInput(json::parse(agentFixture("claude-code/PreToolUse.json")))},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_FALSE(ClaudeHookEvent::parse(row.payload, kTime));
    }
}

// A tool_input that is a string and a missing tool_name still give ToolStart; describe of an empty
// tool name yields the empty detail.
TEST(ClaudeHookEventTest, ToolStartWithoutToolOrInputStillLabels)
{
    const auto event = ClaudeHookEvent::parse(
        R"({"session_id": "s", "hook_event_name": "PreToolUse", "tool_input": "x"})", kTime);
    ASSERT_TRUE(event);
    EXPECT_EQ(event->kind, Kind::ToolStart);
    EXPECT_EQ(event->detail, "");
}

} // namespace
} // namespace brimlet
