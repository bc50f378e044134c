#include "core/settings/JsonSettingsStore.h"

#include "core/json/JsonFields.h"

#include <algorithm>
#include <cctype>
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

/// Whether \p name is one of the temporary files writing the settings file makes: \p prefix
/// followed by six letters or digits.
bool isTemporaryName(std::string_view name, std::string_view prefix)
{
    if (!name.starts_with(prefix) || name.size() != prefix.size() + 6) {
        return false;
    }
    return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
        [](char letter) { return std::isalnum(static_cast<unsigned char>(letter)) != 0; });
}

} // namespace

JsonSettingsStore::JsonSettingsStore(FileSystem &fileSystem, FileSystem::Path file,
    Scheduler &scheduler, Report report, const SettingsDictionary &defaults)
    : m_fileSystem(fileSystem), m_file(std::move(file)), m_scheduler(scheduler),
      m_report(std::move(report))
{
    load();
    fileStatusMayHaveChanged(SettingsFileStatus{SettingsFileStatus::Problem::None, m_file, {}, {}});
    removeLeftoverTemporaryFiles();
    m_values.registerDefaults(defaults);
}

JsonSettingsStore::~JsonSettingsStore()
{
    flush();
}

void JsonSettingsStore::load()
{
    std::error_code error;
    const auto text = m_fileSystem.read(m_file, error);
    if (!text) {
        if (!m_fileSystem.exists(m_file)) {
            return; // a fresh user
        }
        if (error == std::errc::no_such_file_or_directory) {
            // A link to nothing holds no settings; it is set aside like a broken file.
            m_fileIsCorrupt = true;
            return;
        }
        // Not ours to replace: the user may mend its permissions and find it as it was.
        m_fileIsUnreadable = true;
        m_readError = error;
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

void JsonSettingsStore::removeLeftoverTemporaryFiles()
{
    // Only one copy of the program runs per user, so a temporary file of ours is never one
    // being written now: it was left by a write that a kill or a power cut interrupted.
    const FileSystem::Path file = m_fileSystem.resolveLinks(m_file);
    const std::string prefix = "." + file.filename().string() + ".";
    for (const auto &name : m_fileSystem.list(file.parent_path())) {
        if (isTemporaryName(name, prefix)) {
            m_fileSystem.remove(file.parent_path() / name);
        }
    }
}

bool JsonSettingsStore::save()
{
    const SettingsFileStatus before = fileStatus();
    const bool written = write();
    fileStatusMayHaveChanged(before);
    return written;
}

bool JsonSettingsStore::write()
{
    m_unsaved = false;
    // A settings file that is a link (into a dotfiles folder, say) is written where it points,
    // so the link stays.
    const FileSystem::Path file = m_fileSystem.resolveLinks(m_file);
    std::error_code error;
    if (m_fileIsCorrupt) {
        // Keep the unreadable file for the user rather than writing over it.
        auto aside = file;
        aside += ".corrupt";
        for (int attempt = 1; m_fileSystem.exists(aside); ++attempt) {
            aside = file;
            aside += ".corrupt." + std::to_string(attempt);
        }
        if (m_fileSystem.exists(file)) {
            if (!m_fileSystem.rename(file, aside)) {
                return failedToSave(file, {});
            }
            m_asideFile = aside;
        }
        m_fileIsCorrupt = false;
    }
    nlohmann::json object = m_otherEntries;
    for (const auto &[key, value] : m_values.stored()) {
        object[key] = toJson(value);
    }
    m_fileSystem.createFolders(file.parent_path(), kFolderMode);
    if (!m_fileSystem.writeAtomically(
            file, object.dump(2) + "\n", kFileMode, Durability::Synced, error)) {
        return failedToSave(file, error);
    }
    m_lastWriteFailed = false;
    return true;
}

bool JsonSettingsStore::failedToSave(const FileSystem::Path &file, std::error_code error)
{
    m_unsaved = true;
    m_lastWriteFailed = true;
    m_failedFile = file;
    m_writeError = error;
    return false;
}

SettingsFileStatus JsonSettingsStore::fileStatus() const
{
    using Problem = SettingsFileStatus::Problem;
    if (m_fileIsUnreadable) {
        return {Problem::Unreadable, m_file, {}, m_readError};
    }
    if (m_lastWriteFailed) {
        return {Problem::NotSaved, m_failedFile, m_asideFile, m_writeError};
    }
    if (m_fileIsCorrupt) {
        return {Problem::NotSettings, m_file, {}, {}};
    }
    if (!m_asideFile.empty()) {
        return {Problem::SetAside, m_file, m_asideFile, {}};
    }
    return {Problem::None, m_file, {}, {}};
}

Connection JsonSettingsStore::onFileStatusChange(std::function<void()> handler)
{
    return m_fileStatusChanged.connect(std::move(handler));
}

void JsonSettingsStore::fileStatusMayHaveChanged(const SettingsFileStatus &before)
{
    const SettingsFileStatus now = fileStatus();
    if (now == before) {
        return;
    }
    if (now.problem != SettingsFileStatus::Problem::None && m_report) {
        m_report(settingsFileNotice(now));
    }
    m_fileStatusChanged.emit();
}

void JsonSettingsStore::flush()
{
    m_writeTask.cancel();
    if (m_unsaved && !m_fileIsUnreadable) {
        save();
    }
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
    m_unsaved = true;
    // A slider drag changes a value many times a second: the file is written once for all.
    if (!m_writeTask.isActive() && !m_fileIsUnreadable) {
        m_writeTask = m_scheduler.after(kWriteDelay, [this] {
            m_writeTask = Task();
            save();
        });
    }
    m_changed.emit(std::string(key));
}

Connection JsonSettingsStore::onChange(std::function<void(const std::string &key)> handler)
{
    return m_changed.connect(std::move(handler));
}

} // namespace brimlet
