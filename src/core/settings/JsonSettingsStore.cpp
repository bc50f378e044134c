#include "core/settings/JsonSettingsStore.h"

#include "core/json/JsonFields.h"

#include <cmath>
#include <limits>

namespace brimlet {
namespace {

constexpr FileMode kFileMode = 0600;
constexpr FileMode kFolderMode = 0700;

std::optional<SettingValue> fromJson(const nlohmann::json &value)
{
    if (value.is_boolean()) {
        return SettingValue(value.get<bool>());
    }
    if (value.is_number_integer()) {
        return SettingValue(value.get<std::int64_t>());
    }
    if (value.is_number_unsigned()) {
        const auto number = value.get<std::uint64_t>();
        if (number <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
            return SettingValue(static_cast<std::int64_t>(number));
        }
        return SettingValue(static_cast<double>(number));
    }
    if (value.is_number_float()) {
        return SettingValue(value.get<double>());
    }
    if (value.is_string()) {
        return SettingValue(value.get<std::string>());
    }
    return std::nullopt;
}

nlohmann::json toJson(const SettingValue &value)
{
    return std::visit(
        [](const auto &held) -> nlohmann::json {
            using Held = std::decay_t<decltype(held)>;
            if constexpr (std::is_same_v<Held, double>) {
                // JSON has no infinities or NaN; such a value is not worth keeping.
                if (!std::isfinite(held)) {
                    return nullptr;
                }
            }
            return held;
        },
        value);
}

} // namespace

JsonSettingsStore::JsonSettingsStore(FileSystem &fileSystem, FileSystem::Path file)
    : m_fileSystem(fileSystem), m_file(std::move(file))
{
    load();
}

void JsonSettingsStore::load()
{
    const auto text = m_fileSystem.read(m_file);
    if (!text) {
        m_fileIsCorrupt = m_fileSystem.exists(m_file);
        return;
    }
    const auto parsed = json_fields::parse(*text);
    if (parsed.is_discarded() || !parsed.is_object()) {
        m_fileIsCorrupt = true;
        return;
    }
    for (const auto &[key, entry] : parsed.items()) {
        if (auto value = fromJson(entry)) {
            m_values.setValue(key, std::move(*value));
        } else {
            m_otherEntries[key] = entry;
        }
    }
}

void JsonSettingsStore::save()
{
    // A settings file that is a link (into a dotfiles folder, say) is written where it points,
    // so the link stays.
    const FileSystem::Path file = m_fileSystem.resolveLinks(m_file);
    if (m_fileIsCorrupt) {
        // Keep the unreadable file for the user rather than writing over it.
        auto aside = file;
        aside += ".corrupt";
        for (int attempt = 1; m_fileSystem.exists(aside); ++attempt) {
            aside = file;
            aside += ".corrupt." + std::to_string(attempt);
        }
        if (m_fileSystem.exists(file) && !m_fileSystem.rename(file, aside)) {
            return;
        }
        m_fileIsCorrupt = false;
    }
    nlohmann::json object = m_otherEntries;
    for (const auto &[key, value] : m_values.stored()) {
        object[key] = toJson(value);
    }
    m_fileSystem.createFolders(file.parent_path(), kFolderMode);
    m_fileSystem.writeAtomically(file, object.dump(2) + "\n", kFileMode);
}

void JsonSettingsStore::registerDefaults(const SettingsDictionary &defaults)
{
    m_values.registerDefaults(defaults);
}

std::optional<SettingValue> JsonSettingsStore::value(std::string_view key) const
{
    return m_values.value(key);
}

std::optional<SettingValue> JsonSettingsStore::storedValue(std::string_view key) const
{
    return m_values.storedValue(key);
}

void JsonSettingsStore::setValue(std::string_view key, SettingValue value)
{
    m_otherEntries.erase(std::string(key));
    m_values.setValue(key, std::move(value));
    changed(key);
}

void JsonSettingsStore::remove(std::string_view key)
{
    m_otherEntries.erase(std::string(key));
    m_values.remove(key);
    changed(key);
}

void JsonSettingsStore::changed(std::string_view key)
{
    save();
    m_changed.emit(std::string(key));
}

Connection JsonSettingsStore::onChange(std::function<void(const std::string &key)> handler)
{
    return m_changed.connect(std::move(handler));
}

} // namespace brimlet
