#pragma once

#include "core/Clock.h"

#include <optional>
#include <string_view>

namespace brimlet {

/// Reads an internet date-time such as "2026-12-14T14:42:02.845Z" or "2026-12-14T15:42:02+01:00":
/// full date, "T", time to the second with optional fractional seconds, then "Z" or an offset.
/// Nothing for any other text, including out-of-range fields.
std::optional<Date> parseUsageTimestamp(std::string_view text);

} // namespace brimlet
