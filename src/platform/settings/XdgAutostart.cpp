#include "platform/settings/XdgAutostart.h"

#include "core/settings/DesktopEntry.h"
#include "platform/PosixFileSystem.h"

#include <QStandardPaths>
#include <QString>

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace brimlet {
namespace {

std::string failure(std::string_view what, const std::filesystem::path &path, int error)
{
    return std::string(what) + " " + path.string() + ": " + std::strerror(error);
}

/// brimlet.desktop in each system-wide autostart folder, the most important first.
std::vector<std::filesystem::path> systemEntryPaths(const std::filesystem::path &name)
{
    QString folders = qEnvironmentVariable("XDG_CONFIG_DIRS");
    if (folders.isEmpty()) {
        folders = QStringLiteral("/etc/xdg");
    }
    std::vector<std::filesystem::path> paths;
    for (const QString &folder : folders.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        const std::filesystem::path path(folder.toStdString());
        // Relative folders are not valid there.
        if (path.is_absolute()) {
            paths.push_back(path / "autostart" / name);
        }
    }
    return paths;
}

/// The text of the regular file \p path; nothing when there is none or it cannot be read.
std::optional<std::string> entryText(const std::filesystem::path &path)
{
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) {
        return std::nullopt;
    }
    return PosixFileSystem().read(path);
}

} // namespace

XdgAutostart::XdgAutostart(std::filesystem::path entry, std::string program)
    : m_entry(std::move(entry)), m_program(std::move(program)),
      m_systemEntries(systemEntryPaths(m_entry.filename()))
{
}

std::filesystem::path XdgAutostart::defaultEntryPath()
{
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return std::filesystem::path(config.toStdString()) / "autostart" / "brimlet.desktop";
}

std::optional<std::string> XdgAutostart::systemEntry() const
{
    for (const auto &path : m_systemEntries) {
        if (auto text = entryText(path)) {
            return text;
        }
    }
    return std::nullopt;
}

bool XdgAutostart::isEnabled() const
{
    // The user's entry, whatever it says, overrides the system-wide ones of the same name.
    std::error_code error;
    if (std::filesystem::exists(m_entry, error)) {
        const auto text = entryText(m_entry);
        return text && autostartEntryStarts(*text);
    }
    const auto text = systemEntry();
    return text && autostartEntryStarts(*text);
}

void XdgAutostart::setEnabled(bool enabled)
{
    if (enabled) {
        writeEntry(autostartEntry(m_program));
        return;
    }
    const auto system = systemEntry();
    if (system && autostartEntryStarts(*system)) {
        // Another's file is not ours to change; an entry of the user's own hides it.
        writeEntry(hiddenAutostartEntry(m_program));
    } else {
        removeEntry();
    }
}

void XdgAutostart::writeEntry(const std::string &text)
{
    const std::filesystem::path folder = m_entry.parent_path();
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        throw LoginItemError(failure("Couldn't create", folder, error.value()));
    }
    // Written beside the entry and renamed over it: the desktop never reads half an entry.
    if (!PosixFileSystem().writeAtomically(m_entry, text, 0644)) {
        throw LoginItemError(failure("Couldn't write", m_entry, errno));
    }
}

void XdgAutostart::removeEntry()
{
    if (::unlink(m_entry.c_str()) != 0 && errno != ENOENT) {
        // Removing fails for a folder in its place too: "Is a directory".
        throw LoginItemError(failure("Couldn't remove", m_entry, errno));
    }
}

} // namespace brimlet
