#pragma once

#include "core/Clock.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>

namespace brimlet::json_fields {

/// The value of a JSON number that is not a Boolean.
std::optional<double> number(const nlohmann::json *value);
/// A JSON number (not a Boolean) as an integer, its fraction dropped; nothing when it does not
/// fit 64 bits.
std::optional<std::int64_t> integer(const nlohmann::json *value);
/// Seconds since 1970 as a date; nothing when they lie further than kFarthestDateSeconds from 1970.
std::optional<Date> dateFromUnixSeconds(double seconds);
/// The member \p key of \p object, or null when \p object is not an object or lacks it.
const nlohmann::json *member(const nlohmann::json *object, const char *key);
/// \p value when it is an object, otherwise null.
const nlohmann::json *object(const nlohmann::json *value);

} // namespace brimlet::json_fields
