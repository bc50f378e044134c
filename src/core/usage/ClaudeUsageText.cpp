/*
 * Formats token counts as short text: plain below a thousand, truncated thousands with K (12,999
 * gives 12K), and millions with M, with two decimals up to 9,999,999 and one above it, trailing
 * zeros dropped.
 */
#include "core/usage/ClaudeUsageText.h"

#include <charconv>

namespace brimlet {
namespace {

/// Drops trailing zeros after the decimal point, then a bare point.
std::string trimmed(std::string text)
{
    if (text.find('.') == std::string::npos) {
        return text;
    }
    while (!text.empty() && text.back() == '0') {
        text.pop_back();
    }
    if (!text.empty() && text.back() == '.') {
        text.pop_back();
    }
    return text;
}

std::string fixed(double value, int precision)
{
    char buffer[64];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, precision);
    return std::string(buffer, result.ptr);
}

} // namespace

std::string ClaudeUsageText::tokens(std::int64_t count)
{
    if (count < 1'000) {
        return std::to_string(count);
    }
    if (count < 1'000'000) {
        return std::to_string(count / 1'000) + "K";
    }
    const double millions = static_cast<double>(count) / 1'000'000.0;
    // 1,250,000 gives "1.25" and so 1.25M; 12,000,000 gives "12.0", which is trimmed to 12M.
    return trimmed(fixed(millions, count <= 9'999'999 ? 2 : 1)) + "M";
}

} // namespace brimlet
