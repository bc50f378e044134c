/*
 * Tests ClaudeUsageTally, which takes transcript lines one at a time and keeps today's token
 * totals per message, and ClaudeUsageText's short token counts. Lines are keyed by message and
 * request id, or by uuid when both are absent. A later line with the same key replaces the earlier
 * counts instead of adding to them. Cases cover which lines are skipped, how counts are read as
 * integers and summed with saturation, and how the day is found and rolled over in a named time
 * zone.
 */
#include "core/usage/ClaudeUsageTally.h"

#include "core/usage/ClaudeUsageText.h"
#include "core/usage/UsageTimestamp.h"

#include <gtest/gtest.h>

#include <fstream>
#include <limits>
#include <sstream>
#include <string>

namespace brimlet {
namespace {

using namespace std::chrono_literals;

Date at(const char *text)
{
    // Dereferences without checking, so callers pass only timestamps that parse.
    return *parseUsageTimestamp(text);
}

/// An assistant line shaped like Claude Code's, with content that mentions usage too.
std::string assistantLine(const std::string &messageId, const std::string &requestId,
    std::int64_t input, std::int64_t output,
    const std::string &timestamp = "2026-12-14T14:42:02.845Z")
{
    // An empty messageId or requestId leaves that field out, so lines can be keyed by uuid alone.
    // Cache counts are always 3 and 4.
    std::ostringstream line;
    line << R"({"parentUuid":"6a64","isSidechain":false,"message":{)";
    if (!messageId.empty()) {
        line << R"("id":")" << messageId << R"(",)";
    }
    line
        << R"("type":"message","role":"assistant","content":[{"type":"text","text":"see \"usage\""}],)"
        << R"("usage":{"input_tokens":)" << input << R"(,"cache_creation_input_tokens":3,)"
        << R"("cache_read_input_tokens":4,"output_tokens":)" << output
        << R"(,"server_tool_use":{"web_search_requests":0}}},)";
    if (!requestId.empty()) {
        line << R"("requestId":")" << requestId << R"(",)";
    }
    line << R"("type":"assistant","uuid":"u-)" << messageId << requestId << R"(","timestamp":")"
         << timestamp << R"("})";
    return line.str();
}

ClaudeUsageTally todaysTally()
{
    // A tally whose day is the 14th in the default calendar.
    return ClaudeUsageTally(at("2026-12-14T08:00:00Z"), DayCalendar());
}

TEST(ClaudeUsageTallyTest, CountsTheCapturedTranscriptLines)
{
    // BRIMLET_TEST_FIXTURES is a build-time path to the captured transcript lines.
    std::ifstream file(BRIMLET_TEST_FIXTURES "/claude-code/transcript-assistant-lines.jsonl");
    auto tally = todaysTally();
    std::string line;
    while (std::getline(file, line)) {
        tally.add(line);
    }
    EXPECT_EQ(tally.totals(), (ClaudeTokenTotals{200, 40, 0, 0}));
}

TEST(ClaudeUsageTallyTest, CountsEachMessageOnceWithItsLatestCounts)
{
    auto tally = todaysTally();
    tally.add(assistantLine("msg_A", "req_B", 10, 5));
    tally.add(assistantLine("msg_A", "req_B", 10, 5));
    // The repeated line counts once: 10 in, 5 out, plus cache 3 and 4.
    EXPECT_EQ(tally.totals(), (ClaudeTokenTotals{10, 5, 3, 4}));
    tally.add(assistantLine("msg_A", "req_B", 10, 9)); // streamed on: output grew
    EXPECT_EQ(tally.totals(), (ClaudeTokenTotals{10, 9, 3, 4}));
    tally.add(assistantLine("msg_A", "req_B", 10, 2)); // latest counts stand, even lower
    EXPECT_EQ(tally.totals(), (ClaudeTokenTotals{10, 2, 3, 4}));
    tally.add(assistantLine("msg_A", "req_C", 1, 1)); // another request: another message
    // A new request id makes a second key: input 10 + 1, output 2 + 1, and the cache counts double
    // to 6 and 8.
    EXPECT_EQ(tally.totals(), (ClaudeTokenTotals{11, 3, 6, 8}));
    tally.add(assistantLine("", "", 100, 100)); // keyed by its uuid
    EXPECT_EQ(tally.totals(), (ClaudeTokenTotals{111, 103, 9, 12}));
}

TEST(ClaudeUsageTallyTest, IgnoresLinesThatAreNotTodaysAssistantUsage)
{
    const auto valid = assistantLine("msg_A", "req_B", 10, 5);
    // Replaces the first occurrence of from in a copy of the valid line.
    auto replaced = [&](const std::string &from, const std::string &to) {
        std::string line = valid;
        line.replace(line.find(from), from.size(), to);
        return line;
    };
    // Every row must leave the totals at zero. They cover other line types, a key spelled usage_,
    // and timestamps off the 14th, too late for a Date, or not ISO 8601. They also cover no uuid
    // or message id to key by, usage that is not an object, and truncated or trailing input.
    const struct {
        const char *name;
        std::string line;
    } rows[] = {
        {"user line mentioning usage in nested content",
            R"({"type":"user","message":{"role":"user","content":[{"type":"tool_result","content":{"usage":{"input_tokens":5}}}]},"uuid":"x","timestamp":"2026-12-14T10:00:00Z"})"},
        {"no quoted usage",
            R"({"type":"assistant","message":{"id":"m","usage_":{}},"uuid":"x","timestamp":"2026-12-14T10:00:00Z"})"},
        {"yesterday", assistantLine("msg_Y", "req_Y", 10, 5, "2026-12-13T23:59:59.999Z")},
        {"tomorrow", assistantLine("msg_Y", "req_Y", 10, 5, "2026-12-15T00:00:00Z")},
        {"beyond what a date holds",
            assistantLine("msg_Y", "req_Y", 10, 5, "2611-07-05T11:34:33.709Z")},
        {"timestamp not ISO 8601", assistantLine("msg_Y", "req_Y", 10, 5, "14 Dec 2026")},
        {"no timestamp", replaced("\"timestamp\"", "\"time\"")},
        {"no key",
            replaced("\"uuid\"", "\"uid\"").replace(valid.find("\"id\":\"msg_A\""), 1, "\"x")},
        {"usage not an object",
            replaced(R"("usage":{"input_tokens")", R"("usage":7,"x":{"input_tokens")")},
        {"partial line", valid.substr(0, valid.size() - 2)},
        {"not an object", R"(["usage"])"},
        {"trailing garbage", valid + "x"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        auto tally = todaysTally();
        tally.add(row.line);
        EXPECT_EQ(tally.totals(), ClaudeTokenTotals::zero());
    }
}

TEST(ClaudeUsageTallyTest, LastOfDuplicateKeysStandsAsInAParsedDocument)
{
    auto tally = todaysTally();
    // The later duplicate type and message override the earlier ones, so the line counts as
    // assistant with only output 2.
    tally.add(
        R"({"type":"user","message":{"id":"m","usage":{"input_tokens":1}},"type":"assistant","uuid":"u",)"
        R"("timestamp":"2026-12-14T10:00:00Z","message":{"id":"m2","usage":{"output_tokens":2}}})");
    EXPECT_EQ(tally.totals(), (ClaudeTokenTotals{0, 2, 0, 0}));
}

TEST(ClaudeUsageTallyTest, ReadsCountsAsIntegersAndBoundsHostileOnes)
{
    // Counts are truncated to integers and true reads as 1, while text and null read as 0.
    // Negatives are kept as they are. Values past int64 and huge floats read as 0.
    const struct {
        const char *value;
        std::int64_t expected;
    } rows[] = {
        {"12.9", 12},
        {"\"12\"", 0},
        {"true", 1},
        {"null", 0},
        {"-3", -3},
        {"9223372036854775807", std::numeric_limits<std::int64_t>::max()},
        {"18446744073709551615", 0}, // past 64 bits: unreadable
        {"1e300", 0},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.value);
        auto tally = todaysTally();
        tally.add(
            std::string(R"({"type":"assistant","uuid":"u","timestamp":"2026-12-14T10:00:00Z",)")
            + R"("message":{"usage":{"input_tokens":)" + row.value + "}}}");
        EXPECT_EQ(tally.totals().input, row.expected);
    }

    // Sums saturate instead of wrapping, and come back down exactly when a count is replaced.
    auto tally = todaysTally();
    const auto huge = std::numeric_limits<std::int64_t>::max();
    tally.add(assistantLine("m1", "r", huge, huge));
    tally.add(assistantLine("m2", "r", huge, 1));
    // Both messages carry maximal input, so the sum is held at the int64 maximum, and total() is
    // held there too.
    EXPECT_EQ(tally.totals().input, huge);
    EXPECT_EQ(tally.totals().total(), huge);
    tally.add(assistantLine("m2", "r", 0, 1));
    // With m2's input replaced by 0, m1 alone still holds the sum at the maximum.
    EXPECT_EQ(tally.totals().input, huge);
    tally.add(assistantLine("m1", "r", 5, 1));
    // Replacing m1 brings the sums down exactly: input 5 + 0, output 1 + 1, cache 3 + 3 and 4 + 4.
    EXPECT_EQ(tally.totals(), (ClaudeTokenTotals{5, 2, 6, 8}));
}

TEST(ClaudeUsageTallyTest, RollsOnlyAcrossLocalMidnight)
{
    const auto berlin = DayCalendar::named("Europe/Berlin");
    // named returns nothing when the zone is unknown, so the test stops rather than dereference
    // it.
    ASSERT_TRUE(berlin) << "the time-zone database is missing";
    // 23:30 UTC on the 13th is already the 14th in Berlin.
    ClaudeUsageTally tally(at("2026-12-13T23:30:00Z"), *berlin);
    // The day starts at Berlin midnight, which is 23:00 UTC the day before.
    EXPECT_EQ(tally.day(), at("2026-12-13T23:00:00Z"));
    // 22:59:59 UTC on the 14th is still the 14th in Berlin and counts; the next line falls on the
    // 15th and is skipped.
    tally.add(assistantLine("m", "r", 10, 5, "2026-12-14T22:59:59Z"));
    tally.add(assistantLine("n", "r", 10, 5, "2026-12-14T23:00:00Z")); // the 15th in Berlin
    EXPECT_EQ(tally.totals().input, 10);
    // Rolling to a time still on the 14th keeps the totals. Rolling to 23:00 UTC starts the 15th,
    // clears them and moves day.
    tally.roll(at("2026-12-14T22:00:00Z"));
    EXPECT_EQ(tally.totals().input, 10);
    tally.roll(at("2026-12-14T23:00:00Z"));
    EXPECT_EQ(tally.totals(), ClaudeTokenTotals::zero());
    EXPECT_EQ(tally.day(), at("2026-12-14T23:00:00Z"));
    // After the roll the same key n counts, since the earlier line was never tallied.
    tally.add(assistantLine("n", "r", 10, 5, "2026-12-14T23:00:00Z"));
    EXPECT_EQ(tally.totals().input, 10);
}

TEST(ClaudeUsageTallyTest, StartOfDayWhenAClockChangeSkipsMidnight)
{
    // Santiago springs forward at midnight: 2026-09-06 begins at 01:00 local, 04:00 UTC.
    const auto santiago = DayCalendar::named("America/Santiago");
    ASSERT_TRUE(santiago);
    // startOfDay gives the first instant that exists on the local day, 04:00 UTC, since that day
    // has no local midnight.
    EXPECT_EQ(santiago->startOfDay(at("2026-09-06T12:00:00Z")), at("2026-09-06T04:00:00Z"));
}

TEST(ClaudeUsageTextTest, ShortensCounts)
{
    // Counts below 1000 are shown in full, and thousands are truncated to K, so 12,999 shows as
    // 12K. Millions keep at most two decimals, rounded with trailing zeros dropped, and 9,999,999
    // rounds up to 10M. From ten million one decimal remains, so 123,456,789 shows as 123.5M.
    const struct {
        std::int64_t count;
        const char *text;
    } rows[] = {
        {999, "999"},
        {-5, "-5"},
        {0, "0"},
        {1'000, "1K"},
        {12'999, "12K"},
        {999'999, "999K"},
        {1'000'000, "1M"},
        {1'250'000, "1.25M"},
        {1'200'000, "1.2M"},
        {1'500'000, "1.5M"},
        {9'999'999, "10M"},
        {10'000'000, "10M"},
        {25'000'000, "25M"},
        {123'456'789, "123.5M"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(ClaudeUsageText::tokens(row.count), row.text);
    }
}

} // namespace
} // namespace brimlet
