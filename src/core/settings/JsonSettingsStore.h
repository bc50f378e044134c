#pragma once

#include "core/FileSystem.h"
#include "core/Scheduler.h"
#include "core/settings/MemorySettingsStore.h"
#include "core/settings/SettingsFileStatus.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <string>
#include <system_error>

namespace brimlet {

/// Settings kept in a JSON object file, rewritten atomically a moment after a change.
///
/// Changes made close together are written once, with the last values; flush() and the
/// destructor write what is still waiting. A write that fails is tried again at the next change
/// and at the flush. A file that does not hold a JSON object is moved aside (to
/// "<name>.corrupt", numbered when that exists) before the first new write, and the store starts
/// from the defaults. A file that exists but cannot be read is left alone: the store runs on the
/// defaults and never writes over it. Entries whose values are not flags, numbers or texts are
/// kept in the file untouched. Each of these problems is kept in fileStatus() for as long as it
/// holds, for the settings window to show.
class JsonSettingsStore final : public SettingsStore
{
public:
    /// Tells the user about a problem with the settings file, in whole sentences: once each time
    /// a new problem begins.
    using Report = std::function<void(const std::string &message)>;

    /// How long a change waits for others before the file is written.
    static constexpr Seconds kWriteDelay{0.5};

    /// \p fileSystem and \p scheduler must outlive the store. Reads \p file once, now, and
    /// removes the temporary files that interrupted writes of it left behind. Each kind of
    /// problem goes to \p report once. \p defaults are registered before anything can read the
    /// store.
    JsonSettingsStore(FileSystem &fileSystem, FileSystem::Path file, Scheduler &scheduler,
        Report report, const SettingsDictionary &defaults = {});
    ~JsonSettingsStore() override;

    void registerDefaults(const SettingsDictionary &defaults) override;
    std::optional<SettingValue> value(std::string_view key) const override;
    std::optional<SettingValue> storedValue(std::string_view key) const override;
    void setValue(std::string_view key, SettingValue value) override;
    void remove(std::string_view key) override;
    [[nodiscard]] Connection onChange(std::function<void(const std::string &key)> handler) override;

    /// Writes the changes still waiting now; nothing when there are none.
    void flush();

    const FileSystem::Path &file() const { return m_file; }
    /// What keeps the file from holding the settings now, if anything.
    SettingsFileStatus fileStatus() const;
    /// Called after fileStatus() has changed.
    [[nodiscard]] Connection onFileStatusChange(std::function<void()> handler);

private:
    void load();
    void removeLeftoverTemporaryFiles();
    /// False when the file could not be written; it is then tried again later.
    bool save();
    bool write();
    bool failedToSave(const FileSystem::Path &file, std::error_code error);
    /// Tells of a problem that began since \p before, and whoever watches of any change.
    void fileStatusMayHaveChanged(const SettingsFileStatus &before);
    void changed(std::string_view key);

    FileSystem &m_fileSystem;
    FileSystem::Path m_file;
    Scheduler &m_scheduler;
    Report m_report;
    MemorySettingsStore m_values;
    nlohmann::json m_otherEntries = nlohmann::json::object();
    bool m_fileIsCorrupt = false;
    bool m_fileIsUnreadable = false;
    std::error_code m_readError;
    FileSystem::Path m_asideFile;
    bool m_unsaved = false;
    bool m_lastWriteFailed = false;
    FileSystem::Path m_failedFile;
    std::error_code m_writeError;
    Task m_writeTask;
    Signal<const std::string &> m_changed;
    Signal<> m_fileStatusChanged;
};

} // namespace brimlet
