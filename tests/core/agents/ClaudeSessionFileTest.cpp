/*
 * Tests ClaudeSessionFile::parse, which reads the JSON text of a session file into a
 * ClaudeSessionFile or nothing, and ClaudeSessionFile::date, which reads a status time from a JSON
 * value. Each table case starts from the full sample built by sessionFile, makes one change and
 * parses the dump. The cases pin down five things: how status and waitingFor give isBusy and
 * waitingFor, which fields are required, the range a pid may take, which optional fields fall back
 * to empty, and which numbers and timestamp strings count as a date.
 */
#include "core/agents/ClaudeSessionFile.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>

namespace brimlet {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;

// 2026-01-15 09:00:00 UTC
const Date kNine = Date(std::chrono::seconds(1768467600));

// The sample has every field set and a busy status, so each row changes only what it tests.
json sessionFile()
{
    return json{{"pid", 48213}, {"sessionId", "bb7e1b8e-7c4b-4725-9cb4-8a643e853472"},
        {"cwd", "/home/ann/proj"}, {"startedAt", 1768467000000}, {"kind", "interactive"},
        {"entrypoint", "cli"}, {"name", "proj"}, {"status", "busy"},
        {"statusUpdatedAt", 1768467600000}};
}

TEST(ClaudeSessionFileTest, ReadsStatusAndWait)
{
    // Rows show several rules. Only a status of exactly waiting produces a waitingFor value, and
    // that value is empty when it is missing or not text. A wait for dialog open counts as busy
    // with no wait. A missing or non-text status means not busy, and waitingFor is ignored when
    // the status is anything but waiting.
    const struct {
        const char *name;
        std::function<void(json &)> change;
        bool isBusy;
        std::optional<std::string> waitingFor;
    } rows[] = {
        {"busy", [](json &) {}, true, std::nullopt},
        {"waiting for permission",
            [](json &f) {
                f["status"] = "waiting";
                f["waitingFor"] = "approve Bash";
            },
            false, "approve Bash"},
        {"waiting without saying for what",
            [](json &f) {
                f["status"] = "waiting";
                f.erase("waitingFor");
            },
            false, ""},
        {"waiting for something that is not text",
            [](json &f) {
                f["status"] = "waiting";
                f["waitingFor"] = 3;
            },
            false, ""},
        {"its own dialog open",
            [](json &f) {
                f["status"] = "waiting";
                f["waitingFor"] = "dialog open";
            },
            true, std::nullopt},
        {"idle", [](json &f) { f["status"] = "idle"; }, false, std::nullopt},
        {"no status", [](json &f) { f.erase("status"); }, false, std::nullopt},
        {"status not text", [](json &f) { f["status"] = true; }, false, std::nullopt},
        {"waitingFor ignored unless waiting", [](json &f) { f["waitingFor"] = "approve Bash"; },
            true, std::nullopt},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // Each row gets a fresh copy, so one row's change never reaches the next.
        json file = sessionFile();
        row.change(file);
        const auto parsed = ClaudeSessionFile::parse(file.dump());
        ASSERT_TRUE(parsed);
        EXPECT_EQ(parsed->isBusy, row.isBusy);
        EXPECT_EQ(parsed->waitingFor, row.waitingFor);
    }
}

// Rows show the pid accepts any JSON number and drops a fraction. It must lie in the 32-bit signed
// range: 2147483647 passes, but 2147483648 and -2147483649 do not. Too large a number, a string
// pid or a missing pid rejects the whole file, and so does an empty or non-text sessionId.
TEST(ClaudeSessionFileTest, RequiresSessionIdAndAProcessIdInRange)
{
    const struct {
        const char *name;
        std::function<void(json &)> change;
        std::optional<ProcessId> pid; // nothing: the file is unreadable
    } rows[] = {
        {"plain", [](json &) {}, 48213},
        {"fraction dropped", [](json &f) { f["pid"] = 4821.9; }, 4821},
        {"zero", [](json &f) { f["pid"] = 0; }, 0},
        {"negative", [](json &f) { f["pid"] = -1; }, -1},
        {"largest", [](json &f) { f["pid"] = 2147483647; }, 2147483647},
        {"past 32 bits", [](json &f) { f["pid"] = 2147483648LL; }, std::nullopt},
        {"far past 64 bits", [](json &f) { f["pid"] = 1e300; }, std::nullopt},
        {"below 32 bits", [](json &f) { f["pid"] = -2147483649LL; }, std::nullopt},
        {"text", [](json &f) { f["pid"] = "48213"; }, std::nullopt},
        {"missing", [](json &f) { f.erase("pid"); }, std::nullopt},
        {"empty session id", [](json &f) { f["sessionId"] = ""; }, std::nullopt},
        {"session id not text", [](json &f) { f["sessionId"] = 1; }, std::nullopt},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        json file = sessionFile();
        row.change(file);
        const auto parsed = ClaudeSessionFile::parse(file.dump());
        // Both outcomes are checked: a row with no expected pid must fail to parse, and a row with
        // one must succeed with that value.
        EXPECT_EQ(parsed.has_value(), row.pid.has_value());
        if (parsed && row.pid) {
            EXPECT_EQ(parsed->pid, *row.pid);
        }
    }
    // Malformed JSON and a top-level array also give nothing.
    EXPECT_FALSE(ClaudeSessionFile::parse("{\"sessionId\": \"a\", \"pid\": 1")) << "truncated";
    EXPECT_FALSE(ClaudeSessionFile::parse("[]"));
}

TEST(ClaudeSessionFileTest, OptionalFieldsDefaultToEmpty)
{
    const auto parsed = ClaudeSessionFile::parse(R"({"sessionId": "s1", "pid": 7, "cwd": 5})");
    ASSERT_TRUE(parsed);
    // A cwd of the wrong type reads as empty, and the fields left out fall back to empty text,
    // false or nothing.
    EXPECT_EQ(*parsed, (ClaudeSessionFile{"s1", 7, "", "", false, std::nullopt, std::nullopt}));
}

// Numbers are read as milliseconds since the epoch. Strings need a date, a T, a time with seconds,
// an optional fraction, and a Z or a full plus-or-minus hh:mm offset. The offset is subtracted, so
// 10:00:00+01:00 equals 09:00:00Z. Impossible days, trailing text, times too far ahead, booleans
// and null are rejected.
TEST(ClaudeSessionFileTest, ReadsStatusTimesAsMillisecondsOrInternetDates)
{
    const struct {
        const char *name;
        json value;
        std::optional<Date> date;
    } rows[] = {
        {"milliseconds", 1768467600000, kNine},
        {"milliseconds with a fraction", 1768467600123.0, kNine + 123ms},
        {"utc", "2026-01-15T09:00:00Z", kNine},
        {"utc with fraction", "2026-01-15T09:00:00.250Z", kNine + 250ms},
        {"offset", "2026-01-15T10:00:00+01:00", kNine},
        {"offset with fraction", "2026-01-15T03:30:00.5-05:30", kNine + 500ms},
        {"no zone", "2026-01-15T09:00:00", std::nullopt},
        {"space instead of T", "2026-01-15 09:00:00Z", std::nullopt},
        {"no seconds", "2026-01-15T09:00Z", std::nullopt},
        {"impossible day", "2026-02-30T09:00:00Z", std::nullopt},
        {"trailing text", "2026-01-15T09:00:00Z and more", std::nullopt},
        {"empty", "", std::nullopt},
        {"far future year", "9999-12-31T23:59:59Z", std::nullopt},
        {"past what a date holds", "2611-07-05T11:34:33.709Z", std::nullopt},
        {"offset sign alone", "2026-01-15T09:00:00-", std::nullopt},
        {"offset without minutes", "2026-01-15T09:00:00+01", std::nullopt},
        {"slash for a digit", "2026-01-15T0/:00:00Z", std::nullopt},
        {"slash in the minutes", "2026-01-15T09:/0:00Z", std::nullopt},
        {"huge number", 1e300, std::nullopt},
        {"bool", true, std::nullopt},
        {"null", nullptr, std::nullopt},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // date takes the raw json value, so numbers, strings, booleans and null all go through one
        // call.
        EXPECT_EQ(ClaudeSessionFile::date(row.value), row.date);
    }
}

} // namespace
} // namespace brimlet
