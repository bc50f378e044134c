/*
 * Checks that ClaudePermissionRequest::parse builds a request from a hook payload. It takes the
 * request id, the received time and a home folder from its arguments, not from the payload. Rows
 * of small edits to the real fixture show which fields are required and which may be missing.
 * Malformed input returns no request.
 */
#include "core/agents/ClaudePermissionRequest.h"

#include "support/AgentFixtures.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>

namespace brimlet {
namespace {

using nlohmann::json;

// The fixed received time each parsed request is expected to carry.
const Date kReceived = Date(std::chrono::seconds(1768467600));

// Parses the real PermissionRequest fixture, so each test can edit a fresh copy.
json realRequest()
{
    return json::parse(agentFixture("claude-code/PermissionRequest.json"));
}

// The text shown for a Bash request is its command.
TEST(ClaudePermissionRequestTest, ReadsARealPayload)
{
    const auto request = ClaudePermissionRequest::parse(
        agentFixture("claude-code/PermissionRequest.json"), "Ab3xZ9", kReceived, "/home/ann");
    ASSERT_TRUE(request);
    ClaudePermissionRequest expected;
    expected.id = "Ab3xZ9";
    expected.sessionId = "bb7e1b8e-7c4b-4725-9cb4-8a643e853472";
    expected.cwd = "/home/ann/proj";
    expected.tool = "Bash";
    expected.text = "echo hello-from-tool > /home/ann/proj/out/tool-ran.txt";
    expected.receivedAt = kReceived;
    expected.agent = AgentKind::Claude;
    EXPECT_EQ(*request, expected);
}

// A request must have hook_event_name PermissionRequest, plus a non-empty text session_id and
// tool_name. tool_input and cwd may be missing or of another type, and unknown fields are ignored.
TEST(ClaudePermissionRequestTest, AcceptsOnlyPermissionRequestsWithSessionAndTool)
{
    const struct {
        const char *name;
        std::function<void(json &)> change;
        bool accepted;
    } rows[] = {
        {"another event", [](json &p) { p["hook_event_name"] = "PreToolUse"; }, false},
        {"no event name", [](json &p) { p.erase("hook_event_name"); }, false},
        {"empty session id", [](json &p) { p["session_id"] = ""; }, false},
        {"session id not text", [](json &p) { p["session_id"] = 5; }, false},
        {"no tool name", [](json &p) { p.erase("tool_name"); }, false},
        {"empty tool name", [](json &p) { p["tool_name"] = ""; }, false},
        {"no tool input", [](json &p) { p.erase("tool_input"); }, true},
        {"tool input not an object", [](json &p) { p["tool_input"] = "rm -rf"; }, true},
        {"no cwd", [](json &p) { p.erase("cwd"); }, true},
        {"unknown extra fields",
            [](json &p) {
                p["future_field"] = json::array({1, 2});
            },
            true},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        json payload = realRequest();
        row.change(payload);
        EXPECT_EQ(ClaudePermissionRequest::parse(payload.dump(), "id", kReceived, "/home/ann")
                      .has_value(),
            row.accepted);
    }
}

// Without tool_input or cwd, the request is still accepted. The cwd is empty, and the text falls
// back to the tool name.
TEST(ClaudePermissionRequestTest, MissingFieldsGiveEmptyParts)
{
    json payload = realRequest();
    payload.erase("tool_input");
    payload.erase("cwd");
    const auto request =
        ClaudePermissionRequest::parse(payload.dump(), "id", kReceived, "/home/ann");
    ASSERT_TRUE(request);
    EXPECT_EQ(request->cwd, "");
    EXPECT_EQ(request->text, "Bash") << "a Bash request without a command falls back to its name";
}

// Rejects empty text, text that is not JSON, arrays, bare strings, an object cut short, and a
// string holding a byte that is not valid UTF-8.
TEST(ClaudePermissionRequestTest, RejectsWhatIsNotAJsonObject)
{
    const std::string payloads[] = {
        "", "not json", "[1,2]", "\"text\"", "{\"session_id\": ", "{\"a\":\"\xff\"}"};
    for (const auto &payload : payloads) {
        SCOPED_TRACE(payload);
        EXPECT_FALSE(ClaudePermissionRequest::parse(payload, "id", kReceived, "/home/ann"));
    }
}

} // namespace
} // namespace brimlet
