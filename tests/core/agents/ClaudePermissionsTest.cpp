/*
 * Tests ClaudePermissions, which holds pending permission requests by id, through its add, remove,
 * requests, pending and nextExpiry calls. Each test builds requests with the request helper and
 * compares the ids that the ids helper collects. The cases show four things: a duplicate id keeps
 * the first request, pending lists the oldest first with ties in the order they were added, a
 * request expires exactly twenty seconds after it was received and is then dropped, and a receive
 * time ahead of now still counts as pending.
 */
#include "core/agents/ClaudePermissions.h"

#include <gtest/gtest.h>

namespace brimlet {
namespace {

using namespace std::chrono_literals;

const Date kStart = Date(std::chrono::seconds(1768467600));

// Every request gets the same session id. The tool defaults to Bash, so a later duplicate can be
// told apart by its Edit tool.
ClaudePermissionRequest request(std::string id, Date receivedAt, std::string tool = "Bash")
{
    ClaudePermissionRequest made;
    made.id = std::move(id);
    made.sessionId = "s";
    made.tool = std::move(tool);
    made.receivedAt = receivedAt;
    return made;
}

std::vector<std::string> ids(const std::vector<ClaudePermissionRequest> &requests)
{
    std::vector<std::string> result;
    for (const auto &each : requests) {
        result.push_back(each.id);
    }
    return result;
}

TEST(ClaudePermissionsTest, HoldsEachIdOnce)
{
    ClaudePermissions permissions;
    permissions.add(request("a", kStart));
    // This has the same id with a later time and another tool, and the asserts show the first
    // request stays as it was.
    permissions.add(request("a", kStart + 1s, "Edit"));
    ASSERT_EQ(permissions.requests().size(), 1u);
    EXPECT_EQ(permissions.requests()[0].tool, "Bash");

    permissions.add(request("b", kStart));
    permissions.remove("a");
    // Removing an id that was never added leaves the store unchanged.
    permissions.remove("unknown");
    EXPECT_EQ(ids(permissions.requests()), std::vector<std::string>{"b"});
}

TEST(ClaudePermissionsTest, PendingIsOldestFirstAndStableForTies)
{
    ClaudePermissions permissions;
    permissions.add(request("late", kStart + 5s));
    permissions.add(request("tie-1", kStart + 2s));
    permissions.add(request("early", kStart));
    // tie-2 has the same time as tie-1 but is added later, so it must come after tie-1.
    permissions.add(request("tie-2", kStart + 2s));
    EXPECT_EQ(ids(permissions.pending(kStart + 6s)),
        (std::vector<std::string>{"early", "tie-1", "tie-2", "late"}));
}

TEST(ClaudePermissionsTest, ExpiresAtExactlyTwentySecondsAndDropsExpiredRequests)
{
    ClaudePermissions permissions;
    permissions.add(request("old", kStart));
    permissions.add(request("new", kStart + 10s));
    // The next expiry is the earliest receive time plus twenty seconds, so kStart gives kStart +
    // 20s.
    EXPECT_EQ(permissions.nextExpiry(), kStart + 20s);

    // One millisecond short of twenty seconds old, old is still pending.
    EXPECT_EQ(ids(permissions.pending(kStart + 19999ms)), (std::vector<std::string>{"old", "new"}));
    EXPECT_EQ(ids(permissions.pending(kStart + 20s)), std::vector<std::string>{"new"});
    // Nothing expired is kept, so a long run does not pile requests up.
    EXPECT_EQ(permissions.requests().size(), 1u);
    // With old gone, the expiry moves to new's kStart + 10s + 20s.
    EXPECT_EQ(permissions.nextExpiry(), kStart + 30s);

    EXPECT_TRUE(permissions.pending(kStart + 30s).empty());
    EXPECT_TRUE(permissions.requests().empty());
    // An empty store has no expiry at all.
    EXPECT_FALSE(permissions.nextExpiry());
}

TEST(ClaudePermissionsTest, ARequestFromTheFutureIsPending)
{
    // The spool file's time may be ahead of our clock after a clock change.
    ClaudePermissions permissions;
    permissions.add(request("ahead", kStart + 60s));
    EXPECT_EQ(permissions.pending(kStart).size(), 1u);
}

} // namespace
} // namespace brimlet
