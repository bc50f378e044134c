#pragma once

#include "core/Signal.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

namespace brimlet {

/// One setting: a flag, a whole number, a number or a text.
using SettingValue = std::variant<bool, std::int64_t, double, std::string>;
using SettingsDictionary = std::map<std::string, SettingValue, std::less<>>;

/// The user's settings: stored values over registered defaults.
///
/// The typed getters coerce whatever is there with fixed rules, so a hand-edited file reads
/// predictably:
/// - boolValue: a flag as it is; a number is true when finite and not zero; a text is true when it
///   is "true", "yes" or "1" in any letter case; anything else, or nothing, is false.
/// - doubleValue: a number as it is; a flag is 1 or 0; a text that is wholly a decimal number is
///   that number; anything else, or nothing, is 0. Non-finite values are kept: readers that do
///   arithmetic check them.
/// - intValue: a whole number as it is; a finite number within range is truncated toward zero; a
///   flag is 1 or 0; a text that is wholly a decimal number is read the same way; anything else is
///   0.
/// - textValue: a text as it is; anything else, or nothing, is none.
class SettingsStore
{
public:
    SettingsStore() = default;
    SettingsStore(const SettingsStore &) = delete;
    SettingsStore &operator=(const SettingsStore &) = delete;
    virtual ~SettingsStore() = default;

    /// Adds defaults that the getters return while nothing is stored under a key. Defaults are
    /// never persisted; a later registration of the same key wins.
    virtual void registerDefaults(const SettingsDictionary &defaults) = 0;
    /// The stored value, else the registered default, else nothing.
    virtual std::optional<SettingValue> value(std::string_view key) const = 0;
    /// The stored value alone, ignoring defaults.
    virtual std::optional<SettingValue> storedValue(std::string_view key) const = 0;
    virtual void setValue(std::string_view key, SettingValue value) = 0;
    virtual void remove(std::string_view key) = 0;
    /// Called with the key after every write or remove, synchronously, once the write is done.
    [[nodiscard]] virtual Connection onChange(
        std::function<void(const std::string &key)> handler) = 0;

    bool boolValue(std::string_view key) const;
    double doubleValue(std::string_view key) const;
    std::int64_t intValue(std::string_view key) const;
    std::optional<std::string> textValue(std::string_view key) const;

    // Typed writers, so that a literal text never turns into a flag on its way in.
    void set(std::string_view key, bool flag) { setValue(key, flag); }
    void set(std::string_view key, int number) { setValue(key, std::int64_t{number}); }
    void set(std::string_view key, std::int64_t number) { setValue(key, number); }
    void set(std::string_view key, double number) { setValue(key, number); }
    void set(std::string_view key, std::string text) { setValue(key, std::move(text)); }
    void set(std::string_view key, const char *text) { setValue(key, std::string(text)); }
};

} // namespace brimlet
