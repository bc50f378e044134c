/*
 * Turns a settings file status into the one notice shown to the user. settingsFileNotice picks the
 * wording by problem, and for unreadable or unsaved files the helpers add the error's reason in
 * brackets and advice chosen from the error code.
 */
#include "core/settings/SettingsFileStatus.h"

namespace brimlet {
namespace {

// In unreadable() these codes get the same advice as a folder: move the file out of the way.
bool isNotARegularFile(std::error_code error)
{
    // What reading a pipe, a socket or a device is refused with.
    return error == std::errc::invalid_argument || error == std::errc::no_such_device_or_address;
}

// Covers missing rights and a read-only disk alike, so both get the advice about the user's
// rights.
bool isRefused(std::error_code error)
{
    return error == std::errc::permission_denied || error == std::errc::operation_not_permitted
        || error == std::errc::read_only_file_system;
}

/// " (why)", or nothing when the reason is not known.
std::string because(std::error_code error)
{
    if (!error) {
        return {};
    }
    // A few codes get plain words in place of the system message; for example, a folder where the
    // file should be gives " (it is a folder)".
    if (error == std::errc::is_a_directory) {
        return " (it is a folder)";
    }
    if (isNotARegularFile(error)) {
        return " (it is not a regular file)";
    }
    // Any other code falls back to the system's own message for it.
    return " (" + error.message() + ")";
}

std::string unreadable(const SettingsFileStatus &status)
{
    std::string line = "Brimlet cannot read its settings file " + status.file.string()
        + because(status.error)
        + ", so it runs on the default settings and keeps changes made here only until it quits. ";
    if (status.error == std::errc::is_a_directory || isNotARegularFile(status.error)) {
        return line + "Move it out of the way, then restart Brimlet.";
    }
    if (isRefused(status.error)) {
        return line + "Let your user read and write it, then restart Brimlet.";
    }
    return line + "Mend or remove it, then restart Brimlet.";
}

std::string notSaved(const SettingsFileStatus &status)
{
    const std::string folder = status.file.parent_path().string();
    std::string line = "Brimlet cannot save its settings to " + status.file.string()
        + because(status.error)
        + ", so changes made here last only until it quits; it tries again at every change. ";
    if (status.error == std::errc::no_space_on_device) {
        line += "Free some space on the disk.";
    } else if (isRefused(status.error)) {
        line += "Let your user write to " + folder + ".";
    } else {
        line += "Check that " + folder + " is a folder you can write to.";
    }
    // Only when a corrupt file was moved aside before the failed write does the notice say where
    // it went.
    if (!status.asideFile.empty()) {
        line +=
            " The settings file it could not read was kept as " + status.asideFile.string() + ".";
    }
    return line;
}

} // namespace

std::string settingsFileNotice(const SettingsFileStatus &status)
{
    switch (status.problem) {
    case SettingsFileStatus::Problem::None:
        return {};
    case SettingsFileStatus::Problem::Unreadable:
        return unreadable(status);
    case SettingsFileStatus::Problem::NotSettings:
        return status.file.string()
            + " holds no settings Brimlet can read, so it runs on the default settings. Mend the "
              "file and restart Brimlet, or change a setting here to start a new file: the old "
              "one is then kept beside it with \".corrupt\" added to its name.";
    case SettingsFileStatus::Problem::SetAside:
        return status.file.string() + " held no settings Brimlet could read: it was kept as "
            + status.asideFile.string()
            + " and a new settings file was started. Set again here what you had set; the old "
              "file is yours to look into or remove.";
    case SettingsFileStatus::Problem::NotSaved:
        return notSaved(status);
    }
    // Reached only for a value outside the listed problems, such as one cast from an integer; it
    // yields no notice.
    return {};
}

} // namespace brimlet
