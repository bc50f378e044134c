/*
 * Answers each read from the stored values first and the registered defaults second. Writes and
 * removals touch only the stored map, and each one notifies onChange listeners with the key.
 */
#include "core/settings/MemorySettingsStore.h"

namespace brimlet {

MemorySettingsStore::MemorySettingsStore(
    SettingsDictionary stored, const SettingsDictionary &defaults)
    : m_defaults(defaults), m_stored(std::move(stored))
{
}

void MemorySettingsStore::registerDefaults(const SettingsDictionary &defaults)
{
    // A later registration of the same key replaces the earlier default; keys not named are kept.
    for (const auto &[key, value] : defaults) {
        m_defaults.insert_or_assign(key, value);
    }
}

std::optional<SettingValue> MemorySettingsStore::value(std::string_view key) const
{
    if (auto stored = storedValue(key)) {
        return stored;
    }
    if (const auto found = m_defaults.find(key); found != m_defaults.end()) {
        return found->second;
    }
    return std::nullopt;
}

std::optional<SettingValue> MemorySettingsStore::storedValue(std::string_view key) const
{
    if (const auto found = m_stored.find(key); found != m_stored.end()) {
        return found->second;
    }
    return std::nullopt;
}

void MemorySettingsStore::setValue(std::string_view key, SettingValue value)
{
    m_stored.insert_or_assign(std::string(key), std::move(value));
    m_changed.emit(std::string(key));
}

void MemorySettingsStore::remove(std::string_view key)
{
    if (const auto found = m_stored.find(key); found != m_stored.end()) {
        m_stored.erase(found);
    }
    // The key is announced even when nothing was stored under it, so removing an absent key still
    // notifies.
    m_changed.emit(std::string(key));
}

Connection MemorySettingsStore::onChange(std::function<void(const std::string &key)> handler)
{
    return m_changed.connect(std::move(handler));
}

} // namespace brimlet
