/*
 * Reads one saved Claude Code status line into a ClaudeStatusSnapshot. parse() requires only an
 * object with a non-empty text session id; every other field is taken when usable and left empty
 * otherwise. percent() keeps every share within 0 to 100, and limit() reads one plan-limit window
 * from whichever of several key names carries it.
 */
#include "core/usage/ClaudeStatusSnapshot.h"

#include "core/json/JsonFields.h"
#include "core/json/JsonValues.h"
#include "core/usage/UsageTimestamp.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace brimlet {
namespace {

using json_fields::member;
using json_fields::number;
using nlohmann::json;

std::optional<double> percent(const json *value)
{
    const auto result = number(value);
    // Out-of-range shares count as missing, so 120 or -5 never reach the display.
    if (!result || *result < 0 || *result > 100) {
        return std::nullopt;
    }
    return result;
}

std::optional<ClaudeLimit> limit(const json *value)
{
    if (!value || !value->is_object()) {
        return std::nullopt;
    }
    std::optional<double> used;
    // The first key holding a share in 0 to 100 wins; a key with a bad value falls through to the
    // next one.
    for (const char *key : {"utilization", "used_percentage", "percent"}) {
        used = percent(member(value, key));
        if (used) {
            break;
        }
    }
    if (!used) {
        return std::nullopt;
    }
    ClaudeLimit result{*used, std::nullopt};
    // A text reset time is parsed as a timestamp and a number as Unix seconds; anything else
    // leaves no reset time but keeps the share.
    const json *resetsAt = member(value, "resets_at");
    if (resetsAt && resetsAt->is_string()) {
        result.resetsAt = parseUsageTimestamp(resetsAt->get_ref<const std::string &>());
    } else if (const auto seconds = number(resetsAt)) {
        result.resetsAt = json_fields::dateFromUnixSeconds(*seconds);
    }
    return result;
}

} // namespace

std::optional<ClaudeStatusSnapshot> ClaudeStatusSnapshot::parse(
    std::string_view bytes, Date receivedAt)
{
    const json root = json_fields::parse(bytes);
    if (root.is_discarded() || !root.is_object()) {
        return std::nullopt;
    }
    const json *sessionId = member(&root, "session_id");
    if (!sessionId || !sessionId->is_string()
        || sessionId->get_ref<const std::string &>().empty()) {
        return std::nullopt;
    }
    ClaudeStatusSnapshot snapshot;
    snapshot.sessionId = sessionId->get<std::string>();
    snapshot.receivedAt = receivedAt;
    if (const json *name = member(member(&root, "model"), "display_name");
        name && name->is_string()) {
        snapshot.model = name->get<std::string>();
    }

    const json *context = json_fields::object(member(&root, "context_window"));
    snapshot.contextSize = json_fields::integer(member(context, "context_window_size"));
    // A window that holds no whole token is no size: "of 0" and "of -200000" say nothing.
    if (snapshot.contextSize && *snapshot.contextSize < 1) {
        snapshot.contextSize.reset();
    }
    // A computed share is used only when used_percentage is absent or out of range. For example,
    // 50000 input tokens and nothing cached against a 200000 window give 25. Missing counters add
    // 0.
    std::optional<double> computed;
    const json *current = json_fields::object(member(context, "current_usage"));
    if (current && snapshot.contextSize) {
        double used = 0;
        for (const char *key :
            {"input_tokens", "cache_creation_input_tokens", "cache_read_input_tokens"}) {
            used += number(member(current, key)).value_or(0);
        }
        computed = used / static_cast<double>(*snapshot.contextSize) * 100;
    }
    snapshot.contextPercent = percent(member(context, "used_percentage"));
    // A computed share above 100, from counters larger than the window, is dropped rather than
    // shown.
    if (!snapshot.contextPercent && computed && *computed >= 0 && *computed <= 100) {
        snapshot.contextPercent = computed;
    }

    const json *limits = json_fields::object(member(&root, "rate_limits"));
    // The named fields come first. The "limits" list below only fills a window still empty, so its
    // first usable entry of each kind is taken.
    snapshot.fiveHour = limit(member(limits, "five_hour"));
    snapshot.week = limit(member(limits, "seven_day"));
    const json *list = member(limits, "limits");
    if (list && list->is_array()) {
        // If any entry is not an object, the whole list is ignored.
        const bool allObjects = std::all_of(
            list->begin(), list->end(), [](const json &entry) { return entry.is_object(); });
        for (const json &entry : *list) {
            if (!allObjects) {
                break;
            }
            const json *kind = member(&entry, "kind");
            if (!kind || !kind->is_string()) {
                continue;
            }
            const auto &kindText = kind->get_ref<const std::string &>();
            if (kindText == "session" && !snapshot.fiveHour) {
                snapshot.fiveHour = limit(&entry);
            } else if (kindText == "weekly_all" && !snapshot.week) {
                snapshot.week = limit(&entry);
            }
        }
    }

    const json *available = member(&root, "rate_limits_available");
    // Only an explicit false turns limits off; a missing or non-boolean value leaves them
    // available.
    snapshot.limitsAvailable = !(available && available->is_boolean() && !available->get<bool>());
    return snapshot;
}

} // namespace brimlet
