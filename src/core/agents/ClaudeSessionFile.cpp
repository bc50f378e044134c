#include "core/agents/ClaudeSessionFile.h"

#include "core/agents/JsonFields.h"

#include <date/date.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <sstream>

namespace brimlet {
namespace {

// Times further than this from 1970 are surely not status times, and keeping them out means
// differences between any two times we hold cannot overflow the clock's 64-bit nanoseconds.
constexpr double kLimitSeconds = 4.0e9;

std::optional<Date> fromMilliseconds(double milliseconds)
{
    if (!std::isfinite(milliseconds) || std::fabs(milliseconds) / 1000.0 > kLimitSeconds) {
        return std::nullopt;
    }
    // Whole milliseconds exactly, the fraction rounded: a double of today's nanoseconds would
    // already be off by a few hundred of them.
    const double whole = std::floor(milliseconds);
    return Date(std::chrono::milliseconds(static_cast<std::int64_t>(whole))
        + std::chrono::round<Date::duration>(
            std::chrono::duration<double, std::milli>(milliseconds - whole)));
}

std::optional<Date> parseInternetDate(std::string text)
{
    // The parser takes offsets as "+hh:mm" only; "Z" is the same as "+00:00".
    if (text.ends_with('Z')) {
        text.replace(text.size() - 1, 1, "+00:00");
    }
    std::istringstream stream(text);
    date::sys_time<std::chrono::microseconds> time;
    // Microseconds read the fraction when there is one and accept its absence, and they hold
    // every year the text can name without overflowing.
    stream >> date::parse("%FT%T%Ez", time);
    if (stream.fail() || stream.peek() != std::char_traits<char>::eof()) {
        return std::nullopt;
    }
    const double seconds = std::chrono::duration<double>(time.time_since_epoch()).count();
    if (std::fabs(seconds) > kLimitSeconds) {
        return std::nullopt;
    }
    return Date(std::chrono::duration_cast<Date::duration>(time.time_since_epoch()));
}

std::optional<ProcessId> processId(const nlohmann::json &value)
{
    if (!value.is_number()) {
        return std::nullopt;
    }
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
        return parseInternetDate(value.get<std::string>());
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
    const auto pid = pidField == object->end() ? std::nullopt : processId(*pidField);
    if (!pid) {
        return std::nullopt;
    }
    ClaudeSessionFile file;
    file.sessionId = *sessionId;
    file.pid = *pid;
    if (const std::string *status = json_fields::text(*object, "status")) {
        if (*status == "busy") {
            file.isBusy = true;
        } else if (*status == "waiting") {
            const std::string *waitingFor = json_fields::text(*object, "waitingFor");
            // A dialog of Claude Code's own keeps the session busy rather than waiting for us.
            if (waitingFor && *waitingFor == "dialog open") {
                file.isBusy = true;
            } else {
                file.waitingFor = waitingFor ? *waitingFor : std::string();
            }
        }
    }
    file.cwd = json_fields::textOrEmpty(*object, "cwd");
    file.name = json_fields::textOrEmpty(*object, "name");
    if (const auto since = object->find("statusUpdatedAt"); since != object->end()) {
        file.statusSince = date(*since);
    }
    return file;
}

} // namespace brimlet
