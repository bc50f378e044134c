/*
 * Turns one Codex CLI transcript line into zero, one or two readings. parse() needs an object line
 * with a payload object, a readable string timestamp and a string type. An event_msg whose payload
 * is token_count gives limits through limits() and limit(), then a context percentage. A
 * token_usage_record gives one keyed tokens reading. A missing or malformed part stops the parse
 * and returns what was gathered so far, so a token_count with a bad info object still yields its
 * limits.
 */
#include "core/usage/CodexUsageLine.h"

#include "core/json/JsonFields.h"
#include "core/json/JsonValues.h"
#include "core/usage/UsageTimestamp.h"

#include <nlohmann/json.hpp>

namespace brimlet {
namespace {

using json_fields::member;
using nlohmann::json;

// Window lengths in minutes: 300 is five hours and 10080 is seven days of 1,440 minutes.
constexpr std::int64_t kFiveHourMinutes = 300;
constexpr std::int64_t kWeekMinutes = 10080;

// A window gives a reading only when used_percent is a number from 0 to 100. A resets_at that is a
// number or Boolean becomes a date from Unix seconds; any other value leaves the reset time empty.
std::optional<ClaudeLimit> limit(const json &window)
{
    const auto used = json_fields::number(member(&window, "used_percent"));
    if (!used || *used < 0 || *used > 100) {
        return std::nullopt;
    }
    ClaudeLimit result{*used, std::nullopt};
    // Only this field takes a Boolean as a number, as the transcripts have always been read.
    const json *resetsAt = member(&window, "resets_at");
    if (resetsAt && (resetsAt->is_number() || resetsAt->is_boolean())) {
        const double seconds =
            resetsAt->is_boolean() ? (resetsAt->get<bool>() ? 1 : 0) : resetsAt->get<double>();
        result.resetsAt = json_fields::dateFromUnixSeconds(seconds);
    }
    return result;
}

// Windows are sorted by their window_minutes, not by their key, so a primary window reporting
// 10080 fills week. A missing length falls back to the key's default. A number that integer()
// cannot read becomes -1 and matches neither slot. A later window of the same length overwrites an
// earlier one, even with an empty reading.
CodexLimits limits(const json &rateLimits, Date at)
{
    CodexLimits result{std::nullopt, std::nullopt, at};
    const struct {
        const char *key;
        std::int64_t defaultMinutes;
    } windows[] = {{"primary", kFiveHourMinutes}, {"secondary", kWeekMinutes}};
    for (const auto &window : windows) {
        const json *value = json_fields::object(member(&rateLimits, window.key));
        if (!value) {
            continue;
        }
        const json *minutesValue = member(value, "window_minutes");
        const std::int64_t minutes = json_fields::number(minutesValue)
            ? json_fields::integer(minutesValue).value_or(-1)
            : window.defaultMinutes;
        const auto reading = limit(*value);
        if (minutes == kWeekMinutes) {
            result.week = reading;
        } else if (minutes == kFiveHourMinutes) {
            result.fiveHour = reading;
        }
    }
    return result;
}

} // namespace

std::vector<CodexUsageLine> CodexUsageLine::parse(std::string_view line)
{
    std::vector<CodexUsageLine> readings;
    const json root = json_fields::parse(line);
    if (root.is_discarded() || !root.is_object()) {
        return readings;
    }
    const json *payload = json_fields::object(member(&root, "payload"));
    const json *timestamp = member(&root, "timestamp");
    if (!payload || !timestamp || !timestamp->is_string()) {
        return readings;
    }
    // A time stamp that cannot be read drops the whole line.
    const auto at = parseUsageTimestamp(timestamp->get_ref<const std::string &>());
    if (!at) {
        return readings;
    }
    const json *type = member(&root, "type");
    if (!type || !type->is_string()) {
        return readings;
    }
    const json *payloadType = member(payload, "type");
    const auto &typeText = type->get_ref<const std::string &>();

    if (typeText == "event_msg") {
        if (!payloadType || !payloadType->is_string()
            || payloadType->get_ref<const std::string &>() != "token_count") {
            return readings;
        }
        // Limits are pushed before info is checked, so they survive a missing or bad info object
        // and come first when both readings are given.
        if (const json *rateLimits = json_fields::object(member(payload, "rate_limits"))) {
            readings.push_back({limits(*rateLimits, *at)});
        }
        const json *info = json_fields::object(member(payload, "info"));
        if (!info) {
            return readings;
        }
        const auto window = json_fields::integer(member(info, "model_context_window"));
        // A window below 1 is refused, which also keeps the division below away from zero.
        if (!window || *window < 1) {
            return readings;
        }
        const auto input = json_fields::integer(
            member(json_fields::object(member(info, "last_token_usage")), "input_tokens"));
        if (!input) {
            return readings;
        }
        // Example: 50,000 input tokens of a 200,000 window give 25 percent; more input than the
        // window gives over 100 and is dropped.
        const double percent = static_cast<double>(*input) / static_cast<double>(*window) * 100;
        if (percent < 0 || percent > 100) {
            return readings;
        }
        readings.push_back({CodexContext{percent, *window, *at}});
        return readings;
    }

    // The payload's own type is not checked for this record kind.
    if (typeText != "token_usage_record") {
        return readings;
    }
    const json *usage = json_fields::object(member(payload, "usage"));
    if (!usage) {
        return readings;
    }
    const auto input = json_fields::integer(member(usage, "input_tokens"));
    const auto output = json_fields::integer(member(usage, "output_tokens"));
    if (!input || !output) {
        return readings;
    }
    // response_id is preferred and turn_id stands in without it. A record with neither has no key
    // to be counted once by, so it is dropped.
    std::string key;
    if (const json *responseId = member(payload, "response_id");
        responseId && responseId->is_string()) {
        key = responseId->get<std::string>();
    } else if (const json *turnId = member(payload, "turn_id"); turnId && turnId->is_string()) {
        key = turnId->get<std::string>();
    } else {
        return readings;
    }
    // Missing cache counts read as zero.
    const std::int64_t cached =
        json_fields::integer(member(usage, "cached_input_tokens")).value_or(0);
    const std::int64_t cacheWrite =
        json_fields::integer(member(usage, "cache_write_input_tokens")).value_or(0);
    // Corrupt counts at the ends of the range must not overflow the difference.
    std::int64_t uncached = 0;
    // Uncached input is input minus cached, and stays 0 when cached is as large or larger.
    // Example: 1,000 input with 800 cached gives 200.
    if (*input > cached && __builtin_sub_overflow(*input, cached, &uncached)) {
        uncached = INT64_MAX;
    }
    readings.push_back({CodexTokens{std::move(key), {uncached, *output, cacheWrite, cached}, *at}});
    return readings;
}

} // namespace brimlet
