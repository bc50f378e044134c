#include "core/agents/CodexHookEvent.h"

#include "support/NestedJson.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace brimlet {
namespace {

using nlohmann::json;
using Kind = CodexHookEvent::Kind;

const Date kTime = Date(std::chrono::seconds(1768467600));
constexpr const char *kSession = "019b2c4e-7d1a-7f30-9a41-3c5e8b0d2f61";

// Shaped like what Codex CLI hands its hook commands.
json payload(std::string_view eventName)
{
    return json{{"session_id", kSession}, {"turn_id", "7"},
        {"transcript_path",
            "/home/ann/.codex/sessions/2026/01/15/rollout-2026-01-15T09-00-00.jsonl"},
        {"cwd", "/home/ann/proj"}, {"model", "gpt-5-codex"}, {"hook_event_name", eventName}};
}

TEST(CodexHookEventTest, MapsEventNamesToKinds)
{
    const struct {
        const char *name;
        Kind kind;
    } rows[] = {
        {"SessionStart", Kind::Start},
        {"UserPromptSubmit", Kind::Prompt},
        {"PostToolUse", Kind::ToolDone},
        {"Stop", Kind::Stop},
        {"SessionEnd", Kind::End},
        {"Interrupt", Kind::Interrupt},
        {"PermissionRequest", Kind::Ignored},
        {"Notification", Kind::Ignored},
        {"stop", Kind::Ignored},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const auto event = CodexHookEvent::parse(payload(row.name).dump(), kTime, 4242);
        ASSERT_TRUE(event);
        EXPECT_EQ(*event, (CodexHookEvent{kSession, kTime, 4242, "/home/ann/proj", row.kind, ""}));
    }
}

TEST(CodexHookEventTest, ToolStartCarriesTheActivityLabel)
{
    json start = payload("PreToolUse");
    start["tool_name"] = "shell";
    start["tool_input"] = {{"command", json::array({"bash", "-lc", "ls"})}};
    start["tool_use_id"] = "call_1";
    auto event = CodexHookEvent::parse(start.dump(), kTime, std::nullopt);
    ASSERT_TRUE(event);
    EXPECT_EQ(event->kind, Kind::ToolStart);
    EXPECT_EQ(event->label, "shell");
    EXPECT_EQ(event->pid, std::nullopt);

    start["tool_name"] = "Bash";
    start["tool_input"] = {{"command", "cargo test\n"}};
    event = CodexHookEvent::parse(start.dump(), kTime, std::nullopt);
    EXPECT_EQ(event->label, "Bash: cargo test");

    // Too deep to copy safely: malformed, like text that is not JSON.
    EXPECT_FALSE(CodexHookEvent::parse(withDeepToolInput(start), kTime, std::nullopt));
}

TEST(CodexHookEventTest, SessionIdMustBePlain)
{
    const struct {
        const char *name;
        json id;
        bool accepted;
    } rows[] = {
        {"uuid", "019b2c4e-7d1a-7f30", true},
        {"letters and digits", "Abc123", true},
        {"dot", "a.b", false},
        {"underscore", "a_b", false},
        {"space", "a b", false},
        {"slash", "../x", false},
        {"non-ascii letter", "caf\u00E9", false},
        {"empty", "", false},
        {"number", 12, false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        json event = payload("Stop");
        event["session_id"] = row.id;
        EXPECT_EQ(CodexHookEvent::parse(event.dump(), kTime, 1).has_value(), row.accepted);
    }
    EXPECT_TRUE(CodexHookEvent::isPlainId(""));
}

TEST(CodexHookEventTest, MissingFieldsTakeDefaults)
{
    json event = payload("Stop");
    event.erase("cwd");
    EXPECT_EQ(CodexHookEvent::parse(event.dump(), kTime, 1)->cwd, "");
    event.erase("hook_event_name");
    EXPECT_FALSE(CodexHookEvent::parse(event.dump(), kTime, 1));
    EXPECT_FALSE(CodexHookEvent::parse("not json", kTime, 1));
}

} // namespace
} // namespace brimlet
