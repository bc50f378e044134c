#pragma once

#include "core/settings/SettingsStore.h"

namespace brimlet {

/// Settings held in memory only: tests and previews.
class MemorySettingsStore final : public SettingsStore
{
public:
    MemorySettingsStore() = default;
    /// Holds \p stored, with \p defaults registered under it before anything can read the store.
    explicit MemorySettingsStore(
        SettingsDictionary stored, const SettingsDictionary &defaults = {});

    void registerDefaults(const SettingsDictionary &defaults) override;
    std::optional<SettingValue> value(std::string_view key) const override;
    std::optional<SettingValue> storedValue(std::string_view key) const override;
    void setValue(std::string_view key, SettingValue value) override;
    void remove(std::string_view key) override;
    [[nodiscard]] Connection onChange(std::function<void(const std::string &key)> handler) override;

    const SettingsDictionary &stored() const { return m_stored; }

private:
    SettingsDictionary m_defaults;
    SettingsDictionary m_stored;
    Signal<const std::string &> m_changed;
};

} // namespace brimlet
