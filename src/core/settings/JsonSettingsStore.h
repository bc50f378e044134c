#pragma once

#include "core/FileSystem.h"
#include "core/settings/MemorySettingsStore.h"

#include <nlohmann/json.hpp>

namespace brimlet {

/// Settings kept in a JSON object file, rewritten atomically after every change.
///
/// A file that does not hold a JSON object is moved aside (to "<name>.corrupt", numbered when
/// that exists) before the first new write, and the store starts from the defaults. Entries whose
/// values are not flags, numbers or texts are kept in the file untouched.
class JsonSettingsStore final : public SettingsStore
{
public:
    /// \p fileSystem must outlive the store. Reads \p file once, now.
    JsonSettingsStore(FileSystem &fileSystem, FileSystem::Path file);

    void registerDefaults(const SettingsDictionary &defaults) override;
    std::optional<SettingValue> value(std::string_view key) const override;
    std::optional<SettingValue> storedValue(std::string_view key) const override;
    void setValue(std::string_view key, SettingValue value) override;
    void remove(std::string_view key) override;
    [[nodiscard]] Connection onChange(std::function<void(const std::string &key)> handler) override;

    const FileSystem::Path &file() const { return m_file; }

private:
    void load();
    void save();
    void changed(std::string_view key);

    FileSystem &m_fileSystem;
    FileSystem::Path m_file;
    MemorySettingsStore m_values;
    nlohmann::json m_otherEntries = nlohmann::json::object();
    bool m_fileIsCorrupt = false;
    Signal<const std::string &> m_changed;
};

} // namespace brimlet
