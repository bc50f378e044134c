/*
 * Readers that take a possibly null pointer to a value of any type and answer nothing or null
 * instead of throwing when the value is missing or of the wrong type.
 */
#include "core/json/JsonValues.h"

#include "core/DateLimits.h"

#include <cmath>

namespace brimlet::json_fields {
namespace {

// 2^63: the first double past the signed 64-bit range.
constexpr double kTwoTo63 = 9223372036854775808.0;

} // namespace

std::optional<double> number(const nlohmann::json *value)
{
    if (!value || !value->is_number()) {
        return std::nullopt;
    }
    return value->get<double>();
}

std::optional<std::int64_t> integer(const nlohmann::json *value)
{
    if (!value || !value->is_number()) {
        return std::nullopt;
    }
    // Signed integers need no range check.
    if (value->is_number_integer() && !value->is_number_unsigned()) {
        return value->get<std::int64_t>();
    }
    if (value->is_number_unsigned()) {
        const auto unsignedValue = value->get<std::uint64_t>();
        // An unsigned value above INT64_MAX, such as 2^63, yields nothing.
        if (unsignedValue > static_cast<std::uint64_t>(INT64_MAX)) {
            return std::nullopt;
        }
        return static_cast<std::int64_t>(unsignedValue);
    }
    // A floating value is truncated toward zero, so -2.7 gives -2. The accepted range [-2^63,
    // 2^63) has exact doubles at both ends, so the cast below is always defined.
    const double truncated = std::trunc(value->get<double>());
    if (!std::isfinite(truncated) || truncated >= kTwoTo63 || truncated < -kTwoTo63) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(truncated);
}

std::optional<Date> dateFromUnixSeconds(double seconds)
{
    // NaN and infinities are rejected before the magnitude test, which they would otherwise slip
    // past or fail oddly.
    if (!std::isfinite(seconds) || std::fabs(seconds) > static_cast<double>(kFarthestDateSeconds)) {
        return std::nullopt;
    }
    return Date(toDateDuration(Seconds(seconds)));
}

const nlohmann::json *member(const nlohmann::json *object, const char *key)
{
    if (!object || !object->is_object()) {
        return nullptr;
    }
    const auto found = object->find(key);
    return found == object->end() ? nullptr : &*found;
}

const nlohmann::json *object(const nlohmann::json *value)
{
    return value && value->is_object() ? value : nullptr;
}

} // namespace brimlet::json_fields
