/*
 * Implements the store's typed getters on top of value(), which already prefers a stored value
 * over a registered default. Each getter branches on the SettingValue alternative it finds and
 * otherwise falls back to a fixed neutral result. Three helpers do the work: text-to-number
 * parsing, range-checked truncation and case-insensitive word matching.
 */
#include "core/settings/SettingsStore.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>

namespace brimlet {
namespace {

// Trims surrounding whitespace and one leading plus sign, which std::from_chars does not accept,
// then requires the rest to parse in full. For example, " +2.5 " gives 2.5, while "2.5x" or a
// blank text gives none.
std::optional<double> parseNumber(std::string_view text)
{
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) {
        text.remove_prefix(1);
    }
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) {
        text.remove_suffix(1);
    }
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
    }
    double number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return number;
}

std::int64_t truncateToInt(double number)
{
    // Doubles at or beyond 2^63 do not fit; such values read as unreadable, like any other junk.
    constexpr double kLimit = 9223372036854775808.0;
    // -2^63 itself fits and converts. NaN, infinities and values such as 1e19 give 0, and -3.9
    // truncates to -3.
    if (!std::isfinite(number) || number >= kLimit || number < -kLimit) {
        return 0;
    }
    return static_cast<std::int64_t>(number);
}

bool equalsIgnoringCase(std::string_view text, std::string_view word)
{
    // The four-iterator std::equal also compares lengths, so "yes!" does not match "yes".
    return std::equal(text.begin(), text.end(), word.begin(), word.end(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a))
            == std::tolower(static_cast<unsigned char>(b));
    });
}

} // namespace

bool SettingsStore::boolValue(std::string_view key) const
{
    const auto stored = value(key);
    if (!stored) {
        return false;
    }
    if (const auto *flag = std::get_if<bool>(&*stored)) {
        return *flag;
    }
    if (const auto *whole = std::get_if<std::int64_t>(&*stored)) {
        return *whole != 0;
    }
    if (const auto *number = std::get_if<double>(&*stored)) {
        // NaN and infinities read as false even though they are not zero.
        return std::isfinite(*number) && *number != 0;
    }
    const auto &text = std::get<std::string>(*stored);
    // Only the exact text "1" counts as a digit; "1.0" and " 1" are false.
    return equalsIgnoringCase(text, "true") || equalsIgnoringCase(text, "yes") || text == "1";
}

double SettingsStore::doubleValue(std::string_view key) const
{
    const auto stored = value(key);
    if (!stored) {
        return 0;
    }
    if (const auto *flag = std::get_if<bool>(&*stored)) {
        return *flag ? 1 : 0;
    }
    if (const auto *whole = std::get_if<std::int64_t>(&*stored)) {
        return static_cast<double>(*whole);
    }
    if (const auto *number = std::get_if<double>(&*stored)) {
        return *number;
    }
    return parseNumber(std::get<std::string>(*stored)).value_or(0);
}

std::int64_t SettingsStore::intValue(std::string_view key) const
{
    const auto stored = value(key);
    if (!stored) {
        return 0;
    }
    if (const auto *flag = std::get_if<bool>(&*stored)) {
        return *flag ? 1 : 0;
    }
    if (const auto *whole = std::get_if<std::int64_t>(&*stored)) {
        return *whole;
    }
    if (const auto *number = std::get_if<double>(&*stored)) {
        return truncateToInt(*number);
    }
    // Text goes through the same parse and truncation, so "3.7" gives 3 and "abc" gives 0.
    return truncateToInt(parseNumber(std::get<std::string>(*stored)).value_or(0));
}

std::optional<std::string> SettingsStore::textValue(std::string_view key) const
{
    const auto stored = value(key);
    if (!stored) {
        return std::nullopt;
    }
    if (const auto *text = std::get_if<std::string>(&*stored)) {
        // Flags and numbers are not turned into text; a stored true gives none.
        return *text;
    }
    return std::nullopt;
}

} // namespace brimlet
