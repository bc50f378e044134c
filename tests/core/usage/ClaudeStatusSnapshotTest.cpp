/*
 * Tests ClaudeStatusSnapshot::parse, which reads one status-line JSON document together with the
 * time it was saved. Table rows cover how the context size and percentage are taken or computed
 * from current usage, and how plan limits are read from named windows before a list of limits.
 * Other cases cover when limits count as available, which documents are rejected outright, and
 * that the save time is part of a snapshot's equality. Each row is wrapped into a minimal document
 * with a session id, so only one part varies at a time.
 */
#include "core/usage/ClaudeStatusSnapshot.h"

#include "core/usage/UsageTimestamp.h"

#include <gtest/gtest.h>

#include <string>

namespace brimlet {
namespace {

using namespace std::chrono_literals;

// One fixed save time is passed to every parse, so receivedAt can be compared exactly.
const Date kSaved = Date(1'765'000'000s);

// Builds a Date from a fractional count of seconds since the epoch, matching how a numeric
// resets_at is expected to be converted.
Date unixSeconds(double seconds)
{
    return Date(toDateDuration(Seconds(seconds)));
}

std::optional<ClaudeStatusSnapshot> parse(const std::string &json)
{
    return ClaudeStatusSnapshot::parse(json, kSaved);
}

TEST(ClaudeStatusSnapshotTest, ReadsAFullStatusLine)
{
    const auto snapshot = parse(R"({
        "session_id": "bb7e1b8e-7c4b", "model": {"id": "claude-opus", "display_name": "Opus"},
        "cwd": "/home/ann/proj",
        "context_window": {"context_window_size": 200000, "used_percentage": 12.5,
                           "current_usage": {"input_tokens": 100000}},
        "rate_limits": {"five_hour": {"utilization": 42, "resets_at": 1765003600},
                        "seven_day": {"used_percentage": 7, "resets_at": "2026-12-20T08:00:00.250Z"}}})");
    ASSERT_TRUE(snapshot);
    EXPECT_EQ(snapshot->sessionId, "bb7e1b8e-7c4b");
    EXPECT_EQ(snapshot->model, "Opus");
    EXPECT_EQ(snapshot->contextSize, 200000);
    // Current usage gives 100000 of 200000 tokens, which is 50 percent, yet the reported 12.5 is
    // kept.
    EXPECT_EQ(snapshot->contextPercent, 12.5); // reported wins over computed 50
    EXPECT_TRUE(snapshot->limitsAvailable);
    // The five-hour window takes its percentage from utilization and reads a numeric resets_at as
    // Unix seconds. The weekly window's text reset time must equal what parseUsageTimestamp gives,
    // fraction included.
    EXPECT_EQ(snapshot->fiveHour, (ClaudeLimit{42, unixSeconds(1765003600)}));
    EXPECT_EQ(snapshot->week, (ClaudeLimit{7, parseUsageTimestamp("2026-12-20T08:00:00.250Z")}));
    EXPECT_EQ(snapshot->receivedAt, kSaved);
}

TEST(ClaudeStatusSnapshotTest, ComputesContextFromCurrentUsageWhenNotReported)
{
    // The computed percentage is input plus both cache counts over the window, with output left
    // out: (50 + 20 + 30) / 400 is 25. Counts that are not numbers add nothing, so 40 / 400 is 10.
    // A reported value above 100 yields to the computed one, and a computed value above 100 is
    // dropped. A window below one token, missing, or too large for 64 bits gives no size. A
    // fractional size is truncated, 99.9 to 99, and a reported percentage survives without a size.
    const struct {
        const char *name;
        std::string context;
        std::optional<double> percent;
        std::optional<std::int64_t> size;
    } rows[] = {
        {"output not counted",
            R"({"context_window_size": 400, "current_usage": {"input_tokens": 50,
             "cache_creation_input_tokens": 20, "cache_read_input_tokens": 30, "output_tokens": 300}})",
            25.0, 400},
        {"non-numbers add nothing",
            R"({"context_window_size": 400, "current_usage": {"input_tokens": "100", "cache_read_input_tokens": true,
             "cache_creation_input_tokens": 40}})",
            10.0, 400},
        {"reported above 100 falls back to computed",
            R"({"context_window_size": 100, "used_percentage": 101, "current_usage": {"input_tokens": 30}})",
            30.0, 100},
        {"computed above 100 is dropped",
            R"({"context_window_size": 100, "current_usage": {"input_tokens": 130}})", std::nullopt,
            100},
        // A window of less than one token is no size at all.
        {"zero window", R"({"context_window_size": 0, "current_usage": {"input_tokens": 1}})",
            std::nullopt, std::nullopt},
        {"negative window",
            R"({"context_window_size": -200000, "current_usage": {"input_tokens": 1}})",
            std::nullopt, std::nullopt},
        {"a fraction of a token", R"({"context_window_size": 0.5, "used_percentage": 12})", 12.0,
            std::nullopt},
        {"no window", R"({"current_usage": {"input_tokens": 1}})", std::nullopt, std::nullopt},
        {"fraction dropped from size", R"({"context_window_size": 99.9})", std::nullopt, 99},
        {"size past 64 bits",
            R"({"context_window_size": 1e30, "current_usage": {"input_tokens": 1}})", std::nullopt,
            std::nullopt},
        {"not an object", R"("full")", std::nullopt, std::nullopt},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // Each row's value becomes context_window inside a document that already has the required
        // session id.
        const auto snapshot =
            parse(R"({"session_id": "s", "context_window": )" + row.context + "}");
        ASSERT_TRUE(snapshot);
        EXPECT_EQ(snapshot->contextSize, row.size);
        // Presence is compared first, so a missing percentage fails before it is dereferenced.
        // EXPECT_NEAR absorbs rounding in the computed division.
        ASSERT_EQ(snapshot->contextPercent.has_value(), row.percent.has_value());
        if (row.percent) {
            EXPECT_NEAR(*snapshot->contextPercent, *row.percent, 1e-9);
        }
    }
}

TEST(ClaudeStatusSnapshotTest, ReadsLimitsFromWindowsThenFromTheList)
{
    // In a window, an out-of-range utilization falls through to percent, and booleans or text
    // never count as numbers. A reset time that cannot be read or does not fit in a Date leaves
    // the limit without one instead of dropping it. In the list, the first entry of each kind with
    // a value wins; session fills the five-hour slot, weekly_all the week, and weekly_opus fills
    // neither. Entries without a value are passed over, a named window beats the list, and a list
    // holding any non-object is treated as empty.
    const struct {
        const char *name;
        std::string rateLimits;
        std::optional<ClaudeLimit> fiveHour;
        std::optional<ClaudeLimit> week;
    } rows[] = {
        {"utilization out of range falls through",
            R"({"five_hour": {"utilization": 140, "percent": 30}})", ClaudeLimit{30, {}},
            std::nullopt},
        {"boolean is not a number", R"({"five_hour": {"utilization": true}})", std::nullopt,
            std::nullopt},
        {"text is not a number", R"({"five_hour": {"utilization": "42"}})", std::nullopt,
            std::nullopt},
        {"unreadable reset time", R"({"five_hour": {"utilization": 42, "resets_at": "tomorrow"}})",
            ClaudeLimit{42, {}}, std::nullopt},
        {"reset time past what a date holds",
            R"({"five_hour": {"utilization": 42, "resets_at": 1e300}})", ClaudeLimit{42, {}},
            std::nullopt},
        {"reset text past what a date holds",
            R"({"five_hour": {"utilization": 42, "resets_at": "2611-07-05T11:34:33.709Z"}})",
            ClaudeLimit{42, {}}, std::nullopt},
        {"list: first of a kind wins",
            R"({"limits": [{"kind": "session", "percent": 10}, {"kind": "session", "percent": 20},
                        {"kind": "weekly_all", "utilization": 5}, {"kind": "weekly_opus", "percent": 90}]})",
            ClaudeLimit{10, {}}, ClaudeLimit{5, {}}},
        {"list entry without a limit is passed over",
            R"({"limits": [{"kind": "session"}, {"percent": 3}, {"kind": "session", "percent": 20}]})",
            ClaudeLimit{20, {}}, std::nullopt},
        {"window wins over the list",
            R"({"five_hour": {"percent": 1}, "limits": [{"kind": "session", "percent": 10}]})",
            ClaudeLimit{1, {}}, std::nullopt},
        {"a list with a non-object counts as empty",
            R"({"limits": [{"kind": "session", "percent": 10}, 7]})", std::nullopt, std::nullopt},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const auto snapshot =
            parse(R"({"session_id": "s", "rate_limits": )" + row.rateLimits + "}");
        ASSERT_TRUE(snapshot);
        EXPECT_EQ(snapshot->fiveHour, row.fiveHour);
        EXPECT_EQ(snapshot->week, row.week);
    }
}

TEST(ClaudeStatusSnapshotTest, LimitsAvailableOnlyFalseWhenSaidSo)
{
    // Only a JSON false turns limitsAvailable off; the string "false" and a missing field both
    // leave it true.
    EXPECT_FALSE(parse(R"({"session_id": "s", "rate_limits_available": false})")->limitsAvailable);
    EXPECT_TRUE(parse(R"({"session_id": "s", "rate_limits_available": "false"})")->limitsAvailable);
    EXPECT_TRUE(parse(R"({"session_id": "s"})")->limitsAvailable);
}

TEST(ClaudeStatusSnapshotTest, RejectsWhatIsNotASessionsStatusLine)
{
    // Each of these must be rejected: an empty or non-text session id, a top-level array, no
    // session id, truncated JSON, empty input, and input that is not JSON.
    for (const char *json :
        {R"({"session_id": ""})", R"({"session_id": 7})", R"([{"session_id": "s"}])",
            R"({"model": {}})", "{\"session_id\": \"s\"", "", "\xff\xfe"}) {
        SCOPED_TRACE(json);
        EXPECT_FALSE(parse(json));
    }
}

TEST(ClaudeStatusSnapshotTest, SavesAtDifferentTimesAreDifferentSnapshots)
{
    const std::string json = R"({"session_id": "s"})";
    // The same document saved one second later compares unequal, because receivedAt takes part in
    // equality.
    EXPECT_NE(
        ClaudeStatusSnapshot::parse(json, kSaved), ClaudeStatusSnapshot::parse(json, kSaved + 1s));
}

} // namespace
} // namespace brimlet
