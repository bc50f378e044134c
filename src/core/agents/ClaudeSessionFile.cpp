/*
 * Reads one of Claude Code's session files. parse requires a non-empty session id and an in-range
 * pid, maps the status "busy", and "waiting" with its waitingFor text, onto isBusy and waitingFor,
 * and reads the status time through date. date accepts milliseconds since 1970 or a timestamp
 * text. Numbers that are not finite or are out of range are refused before any integer conversion.
 */
#include "core/agents/ClaudeSessionFile.h"

#include "core/DateLimits.h"
#include "core/json/JsonFields.h"
#include "core/usage/UsageTimestamp.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace brimlet {
namespace {

std::optional<Date> fromMilliseconds(double milliseconds)
{
    // NaN, infinities and times beyond kFarthestDateSeconds in either direction give nothing
    // before the conversion to integers below.
    if (!std::isfinite(milliseconds)
        || std::fabs(milliseconds) / 1000.0 > static_cast<double>(kFarthestDateSeconds)) {
        return std::nullopt;
    }
    // Whole milliseconds exactly, the fraction rounded: a double of today's nanoseconds would
    // already be off by a few hundred of them.
    const double whole = std::floor(milliseconds);
    return Date(std::chrono::milliseconds(static_cast<std::int64_t>(whole))
        + std::chrono::round<Date::duration>(
            std::chrono::duration<double, std::milli>(milliseconds - whole)));
}

std::optional<ProcessId> processId(const nlohmann::json &value)
{
    if (!value.is_number()) {
        return std::nullopt;
    }
    // The fraction is dropped before the range check, so 1234.9 gives 1234, while 1e20 or NaN give
    // nothing rather than a wrapped cast.
    const double number = std::trunc(value.get<double>());
    if (!std::isfinite(number) || number < std::numeric_limits<ProcessId>::min()
        || number > std::numeric_limits<ProcessId>::max()) {
        return std::nullopt;
    }
    return static_cast<ProcessId>(number);
}

} // namespace

std::optional<Date> ClaudeSessionFile::date(const nlohmann::json &value)
{
    if (value.is_number()) {
        return fromMilliseconds(value.get<double>());
    }
    if (value.is_string()) {
        // Our own reader checks every character, so the date library never sees a malformed
        // offset or digit.
        return parseUsageTimestamp(value.get_ref<const std::string &>());
    }
    return std::nullopt;
}

std::optional<ClaudeSessionFile> ClaudeSessionFile::parse(std::string_view bytes)
{
    const auto object = json_fields::parseObject(bytes);
    if (!object) {
        return std::nullopt;
    }
    const std::string *sessionId = json_fields::text(*object, "sessionId");
    if (!sessionId || sessionId->empty()) {
        return std::nullopt;
    }
    const auto pidField = object->find("pid");
    // A missing pid, a value that is not a number, or one out of range each rejects the whole
    // file.
    const auto pid = pidField == object->end() ? std::nullopt : processId(*pidField);
    if (!pid) {
        return std::nullopt;
    }
    ClaudeSessionFile file;
    file.sessionId = *sessionId;
    file.pid = *pid;
    // A status other than "busy" or "waiting", or none at all, leaves the session neither busy nor
    // waiting.
    if (const std::string *status = json_fields::text(*object, "status")) {
        if (*status == "busy") {
            file.isBusy = true;
        } else if (*status == "waiting") {
            const std::string *waitingFor = json_fields::text(*object, "waitingFor");
            // A dialog of Claude Code's own keeps the session busy rather than waiting for us.
            if (waitingFor && *waitingFor == "dialog open") {
                file.isBusy = true;
            } else {
                // Waiting without a waitingFor text still sets an empty string, because its
                // presence alone marks the session as waiting.
                file.waitingFor = waitingFor ? *waitingFor : std::string();
            }
        }
    }
    file.cwd = json_fields::textOrEmpty(*object, "cwd");
    file.name = json_fields::textOrEmpty(*object, "name");
    // A statusUpdatedAt that date cannot read leaves statusSince empty without rejecting the file.
    if (const auto since = object->find("statusUpdatedAt"); since != object->end()) {
        file.statusSince = date(*since);
    }
    return file;
}

} // namespace brimlet
