/*
 * Tests CodexUsageLine::parse, which turns one rollout line into zero or more readings, and
 * CodexUsageTally, which sums today's token readings. A reading holds token counts, plan limits or
 * context use. Helpers build event_msg token_count lines and token_usage_record lines around a
 * payload fragment that varies. Cases cover the captured fixture, how limit windows fill the
 * five-hour and weekly slots, and when a context reading appears. Others cover how token records
 * are keyed and their counts derived, which lines give nothing, and per-key replacement across
 * days.
 */
#include "core/usage/CodexUsageLine.h"

#include "core/usage/CodexUsageTally.h"
#include "core/usage/UsageTimestamp.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace brimlet {
namespace {

using namespace std::chrono_literals;

Date at(const char *text)
{
    // Dereferences without checking, so callers pass only timestamps that parse.
    return *parseUsageTimestamp(text);
}

std::string tokenCount(
    const std::string &payloadRest, const char *timestamp = "2026-12-14T14:58:48.813Z")
{
    // payloadRest is spliced straight after the payload type, so it must begin with a comma.
    return std::string(R"({"timestamp": ")") + timestamp
        + R"(", "type": "event_msg", "payload": {"type": "token_count")" + payloadRest + "}}";
}

std::string usageRecord(const std::string &ids, const std::string &usage,
    const char *timestamp = "2026-12-14T14:58:48.731Z")
{
    // ids holds the payload's id fields, with no trailing comma, ahead of usage.
    return std::string(R"({"timestamp": ")") + timestamp
        + R"(", "type": "token_usage_record", "payload": {)" + ids + R"(, "usage": )" + usage
        + "}}";
}

TEST(CodexUsageLineTest, ReadsTheCapturedRolloutLines)
{
    std::ifstream file(BRIMLET_TEST_FIXTURES "/codex-cli/rollout-usage-lines.jsonl");
    std::vector<CodexUsageLine> readings;
    std::string line;
    while (std::getline(file, line)) {
        for (auto &reading : CodexUsageLine::parse(line)) {
            readings.push_back(std::move(reading));
        }
    }
    // A token_count line with no limit windows still yields a limits reading, with both slots
    // empty.
    const auto emptyLimits =
        CodexLimits{std::nullopt, std::nullopt, at("2026-12-14T14:58:48.813Z")};
    // The context percentage is input 120 over the window 258400, times 100, stamped with the
    // line's time.
    const auto context = CodexContext{120.0 / 258400 * 100, 258400, at("2026-12-14T14:58:48.813Z")};
    ASSERT_EQ(readings.size(), 6u);
    EXPECT_EQ(readings[0],
        (CodexUsageLine{CodexTokens{"resp_0", {100, 30, 0, 20}, at("2026-12-14T14:58:48.731Z")}}));
    EXPECT_EQ(readings[1], CodexUsageLine{emptyLimits});
    EXPECT_EQ(readings[2], CodexUsageLine{context});
    EXPECT_EQ(std::get<CodexTokens>(readings[3].reading).key, "resp_1");

    // Every reading goes to the tally, whatever its kind.
    CodexUsageTally tally(at("2026-12-14T08:00:00Z"), DayCalendar());
    for (const auto &reading : readings) {
        tally.add(reading);
    }
    EXPECT_EQ(tally.totals(), (ClaudeTokenTotals{200, 60, 0, 40}));
}

TEST(CodexUsageLineTest, ReadsPlanLimitWindows)
{
    const Date time = at("2026-12-14T14:58:48.813Z");
    // Without window_minutes, primary fills the five-hour slot and secondary the week. Lengths of
    // 300 and 10080 minutes decide the slot whatever the position, other lengths are dropped, and
    // a later entry of the same length replaces an earlier one. A percentage must be a number from
    // 0 to 100. A numeric resets_at is Unix seconds, and an unreadable one leaves no reset time.
    const struct {
        const char *name;
        std::string rateLimits;
        std::optional<ClaudeLimit> fiveHour;
        std::optional<ClaudeLimit> week;
    } rows[] = {
        {"defaults by position", R"({"primary": {"used_percent": 12.5, "resets_at": 1797300000},
                                     "secondary": {"used_percent": 100}})",
            ClaudeLimit{12.5, Date(1'797'300'000s)}, ClaudeLimit{100, {}}},
        {"window lengths decide", R"({"primary": {"used_percent": 1, "window_minutes": 10080},
                                      "secondary": {"used_percent": 2, "window_minutes": 300}})",
            ClaudeLimit{2, {}}, ClaudeLimit{1, {}}},
        {"unknown length dropped", R"({"primary": {"used_percent": 1, "window_minutes": 60}})",
            std::nullopt, std::nullopt},
        {"later entry of the same length replaces, even with nothing",
            R"({"primary": {"used_percent": 1}, "secondary": {"used_percent": 2, "window_minutes": 300, "resets_at": "soon"}})",
            ClaudeLimit{2, {}}, std::nullopt},
        {"out of range and wrong types",
            R"({"primary": {"used_percent": 100.5}, "secondary": {"used_percent": true}})",
            std::nullopt, std::nullopt},
        {"negative", R"({"primary": {"used_percent": -1}, "secondary": {"used_percent": "5"}})",
            std::nullopt, std::nullopt},
        {"empty", "{}", std::nullopt, std::nullopt},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const auto readings =
            CodexUsageLine::parse(tokenCount(R"(, "rate_limits": )" + row.rateLimits));
        ASSERT_EQ(readings.size(), 1u);
        EXPECT_EQ(readings[0], (CodexUsageLine{CodexLimits{row.fiveHour, row.week, time}}));
    }
}

TEST(CodexUsageLineTest, ReadsContextOnlyFromAValidWindow)
{
    // A context reading needs a numeric window above zero and input no larger than it: 100 of 400
    // gives 25 percent.
    const struct {
        const char *name;
        std::string info;
        std::optional<double> percent;
    } rows[] = {
        {"valid", R"({"model_context_window": 400, "last_token_usage": {"input_tokens": 100}})",
            25.0},
        {"zero window", R"({"model_context_window": 0, "last_token_usage": {"input_tokens": 0}})",
            std::nullopt},
        {"input beyond window",
            R"({"model_context_window": 400, "last_token_usage": {"input_tokens": 401}})",
            std::nullopt},
        {"no input", R"({"model_context_window": 400, "last_token_usage": {}})", std::nullopt},
        {"boolean window",
            R"({"model_context_window": true, "last_token_usage": {"input_tokens": 0}})",
            std::nullopt},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const auto readings =
            CodexUsageLine::parse(tokenCount(R"(, "rate_limits": {}, "info": )" + row.info));
        ASSERT_EQ(readings.size(), row.percent ? 2u : 1u); // the limits reading stays
        // The limits reading comes first, and any context reading follows it.
        EXPECT_TRUE(std::holds_alternative<CodexLimits>(readings[0].reading));
        if (row.percent) {
            EXPECT_DOUBLE_EQ(std::get<CodexContext>(readings[1].reading).percent, *row.percent);
        }
    }
}

TEST(CodexUsageLineTest, ReadsTokenRecordsKeyedByResponseThenTurn)
{
    // The counts become uncached input, output, cache writes and cached input, in that order: 10 −
    // 4 gives 6, then 5, 2 and 4.
    const std::string usage =
        R"({"input_tokens": 10, "cached_input_tokens": 4, "cache_write_input_tokens": 2, "output_tokens": 5})";
    // A text response_id is the key, and otherwise turn_id is; with neither there is no reading.
    // Cached input above input leaves uncached input at 0 (3 − 9), not negative. A maximal input
    // minus a very negative cached count is held at INT64_MAX, and that cached count is kept.
    // Output is required, and a timestamp without a fraction is accepted.
    const struct {
        const char *name;
        std::string line;
        std::optional<CodexTokens> tokens;
    } rows[] = {
        {"response id", usageRecord(R"("response_id": "r", "turn_id": "t")", usage),
            CodexTokens{"r", {6, 5, 2, 4}, at("2026-12-14T14:58:48.731Z")}},
        {"turn id", usageRecord(R"("response_id": 7, "turn_id": "t")", usage),
            CodexTokens{"t", {6, 5, 2, 4}, at("2026-12-14T14:58:48.731Z")}},
        {"no id", usageRecord(R"("thread_id": "x")", usage), std::nullopt},
        {"cached beyond input",
            usageRecord(R"("turn_id": "t")",
                R"({"input_tokens": 3, "cached_input_tokens": 9, "output_tokens": 1})"),
            CodexTokens{"t", {0, 1, 0, 9}, at("2026-12-14T14:58:48.731Z")}},
        {"hostile counts",
            usageRecord(R"("turn_id": "t")",
                R"({"input_tokens": 9223372036854775807, "cached_input_tokens": -9223372036854775807, "output_tokens": 1})"),
            CodexTokens{"t", {INT64_MAX, 1, 0, -INT64_MAX}, at("2026-12-14T14:58:48.731Z")}},
        {"output required", usageRecord(R"("turn_id": "t")", R"({"input_tokens": 3})"),
            std::nullopt},
        {"no fraction in time", usageRecord(R"("turn_id": "t")", usage, "2026-12-14T14:58:48Z"),
            CodexTokens{"t", {6, 5, 2, 4}, at("2026-12-14T14:58:48Z")}},
        {"time not ISO 8601", usageRecord(R"("turn_id": "t")", usage, "yesterday"), std::nullopt},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const auto readings = CodexUsageLine::parse(row.line);
        if (!row.tokens) {
            EXPECT_TRUE(readings.empty());
            continue;
        }
        ASSERT_EQ(readings.size(), 1u);
        EXPECT_EQ(readings[0], CodexUsageLine{*row.tokens});
    }
}

TEST(CodexUsageLineTest, IgnoresOtherLines)
{
    // Each gives nothing: a wrong top-level type, another payload type, no top-level type, or a
    // numeric timestamp. So do a payload that is not an object, non-JSON text even with the marker
    // in it, and a timestamp too late for a Date.
    for (const std::string &line :
        {
            std::string(
                R"({"timestamp": "2026-12-14T14:58:48Z", "type": "response_item", "payload": {"type": "token_count", "rate_limits": {}}})"),
            std::string(
                R"({"timestamp": "2026-12-14T14:58:48Z", "type": "event_msg", "payload": {"type": "agent_message"}})"),
            std::string(
                R"({"timestamp": "2026-12-14T14:58:48Z", "payload": {"type": "token_count", "rate_limits": {}}})"),
            std::string(
                R"({"timestamp": 5, "type": "event_msg", "payload": {"type": "token_count", "rate_limits": {}}})"),
            std::string(
                R"({"timestamp": "2026-12-14T14:58:48Z", "type": "event_msg", "payload": []})"),
            std::string("not json \"token_count\""),
            std::string(
                R"({"timestamp": "2611-07-05T11:34:33.709Z", "type": "event_msg", "payload": {"type": "token_count", "rate_limits": {"primary": {"used_percent": 5}}}})"),
        }) {
        SCOPED_TRACE(line);
        EXPECT_TRUE(CodexUsageLine::parse(line).empty());
    }
}

TEST(CodexUsageTallyTest, KeepsTheLastRecordPerResponseForTheDay)
{
    CodexUsageTally tally(at("2026-12-14T08:00:00Z"), DayCalendar());
    tally.add(CodexTokens{"a", {10, 5, 0, 0}, at("2026-12-14T09:00:00Z")});
    tally.add(CodexTokens{"a", {12, 7, 0, 0}, at("2026-12-14T09:00:01Z")});
    // Key a keeps only its later record, 12 and 7, in place of 10 and 5.
    EXPECT_EQ(tally.totals(), (ClaudeTokenTotals{12, 7, 0, 0}));
    tally.add(CodexTokens{"b", {1, 1, 1, 1}, at("2026-12-14T09:00:01Z")});
    tally.add(CodexTokens{"c", {100, 100, 0, 0}, at("2026-12-13T23:00:00Z")}); // yesterday
    // c is dated the 13th and is not counted, so only b is added.
    EXPECT_EQ(tally.totals(), (ClaudeTokenTotals{13, 8, 1, 1}));
    // A context reading leaves the totals unchanged.
    tally.add(CodexUsageLine{CodexContext{5, 10, at("2026-12-14T09:00:01Z")}});
    // Rolling to a time still on the 14th keeps the totals; rolling to midnight clears them.
    tally.roll(at("2026-12-14T23:59:59Z"));
    EXPECT_EQ(tally.totals(), (ClaudeTokenTotals{13, 8, 1, 1}));
    tally.roll(at("2026-12-15T00:00:00Z"));
    EXPECT_EQ(tally.totals(), ClaudeTokenTotals::zero());
}

} // namespace
} // namespace brimlet
