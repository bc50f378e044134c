#pragma once

#include <filesystem>
#include <string>
#include <system_error>

namespace brimlet {

/// Whether the settings file keeps what the user sets, and if not, why.
struct SettingsFileStatus {
    enum class Problem {
        None,
        /// The file is there but cannot be read: it is left alone and nothing is saved.
        Unreadable,
        /// The file holds no settings object; it is kept aside at the first change.
        NotSettings,
        /// The file held no settings object and was moved to asideFile; a new one was written.
        SetAside,
        /// The last write failed; what changed since lasts only until the program quits.
        NotSaved,
    };

    Problem problem = Problem::None;
    /// The file the problem is with: the settings file, or the file it links to.
    std::filesystem::path file;
    /// Where an unreadable file was moved; empty when none was.
    std::filesystem::path asideFile;
    /// Why reading or writing failed; empty when the reason is not known.
    std::error_code error;

    friend bool operator==(const SettingsFileStatus &, const SettingsFileStatus &) = default;
};

/// The line that tells the user what is wrong with the settings file, which file it is and
/// what to do; empty when nothing is wrong.
std::string settingsFileNotice(const SettingsFileStatus &status);

} // namespace brimlet
