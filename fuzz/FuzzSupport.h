#pragma once

#include "core/Clock.h"
#include "core/DateLimits.h"
#include "core/usage/ClaudeLimit.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <vector>

// The entry point every target defines; libFuzzer, or the corpus driver, calls it once per input.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size);

namespace brimlet::fuzz {

/// Stops the run when a property a target checks does not hold, so the fuzzer keeps the input
/// and the corpus test fails.
inline void require(bool holds, const char *property)
{
    if (!holds) {
        std::fprintf(stderr, "property does not hold: %s\n", property);
        std::abort();
    }
}

/// A fixed moment for parsers that take the time they were called at: 2026-01-15 09:00 UTC.
inline const Date kNow = Date(std::chrono::seconds(1768467600));

/// True when \p date lies where times read from outside are allowed to.
inline bool isWithinDateLimits(Date date)
{
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(date.time_since_epoch());
    return seconds.count() <= kFarthestDateSeconds && seconds.count() >= -kFarthestDateSeconds;
}

/// True when \p text is valid UTF-8 holding no control, format (bidi marks among them), line or
/// paragraph separator character: nothing that could hide or reorder what is shown.
inline bool isPlainVisibleText(std::string_view text)
{
    const auto *bytes = reinterpret_cast<const std::uint8_t *>(text.data());
    const auto length = static_cast<std::int32_t>(text.size());
    std::int32_t offset = 0;
    while (offset < length) {
        UChar32 scalar = 0;
        U8_NEXT(bytes, offset, length, scalar);
        if (scalar < 0) {
            return false;
        }
        const auto category = u_charType(scalar);
        if (category == U_CONTROL_CHAR || category == U_FORMAT_CHAR || category == U_LINE_SEPARATOR
            || category == U_PARAGRAPH_SEPARATOR) {
            return false;
        }
    }
    return true;
}

/// The input as text.
inline std::string_view textOf(const std::uint8_t *data, std::size_t size)
{
    return {reinterpret_cast<const char *>(data), size};
}

/// Cut points for feeding \p text in pieces: the first byte of the input says how many (up to 7),
/// the next bytes where, as shares of the length. \p text is what is left after them.
struct Pieces {
    std::string_view text;
    std::vector<std::size_t> cuts;

    static Pieces of(std::string_view input)
    {
        Pieces pieces;
        if (input.empty()) {
            return pieces;
        }
        std::size_t count = static_cast<std::uint8_t>(input[0]) % 8;
        input.remove_prefix(1);
        std::vector<std::uint8_t> shares;
        while (count-- > 0 && !input.empty()) {
            shares.push_back(static_cast<std::uint8_t>(input[0]));
            input.remove_prefix(1);
        }
        pieces.text = input;
        for (const auto share : shares) {
            pieces.cuts.push_back(input.size() * share / 255);
        }
        std::sort(pieces.cuts.begin(), pieces.cuts.end());
        return pieces;
    }

    /// The text split at the cuts, the last piece running to its end.
    std::vector<std::string_view> split() const
    {
        std::vector<std::string_view> parts;
        std::size_t start = 0;
        for (const auto cut : cuts) {
            parts.push_back(text.substr(start, cut - start));
            start = cut;
        }
        parts.push_back(text.substr(start));
        return parts;
    }
};

/// A plan limit, when there is one, holds a share from 0 to 100 and a reset time a Date holds.
inline void checkLimit(const std::optional<ClaudeLimit> &limit)
{
    if (!limit) {
        return;
    }
    require(limit->percent >= 0 && limit->percent <= 100, "a limit's share is 0 to 100");
    require(!limit->resetsAt || isWithinDateLimits(*limit->resetsAt),
        "a reset time lies within the date limits");
}

} // namespace brimlet::fuzz
