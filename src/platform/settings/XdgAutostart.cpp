#include "platform/settings/XdgAutostart.h"

#include "core/settings/DesktopEntry.h"
#include "platform/PosixFileSystem.h"

#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <unistd.h>

namespace brimlet {
namespace {

std::string failure(std::string_view what, const std::filesystem::path &path, int error)
{
    return std::string(what) + " " + path.string() + ": " + std::strerror(error);
}

} // namespace

XdgAutostart::XdgAutostart(std::filesystem::path entry, std::string program)
    : m_entry(std::move(entry)), m_program(std::move(program))
{
}

std::filesystem::path XdgAutostart::defaultEntryPath()
{
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return std::filesystem::path(config.toStdString()) / "autostart" / "brimlet.desktop";
}

bool XdgAutostart::isEnabled() const
{
    std::error_code error;
    if (!std::filesystem::is_regular_file(m_entry, error)) {
        return false;
    }
    std::ifstream file(m_entry);
    std::string line;
    while (std::getline(file, line)) {
        // Desktops switch an entry off by hiding it rather than deleting it.
        if (line == "Hidden=true") {
            return false;
        }
    }
    return true;
}

void XdgAutostart::setEnabled(bool enabled)
{
    if (enabled) {
        writeEntry();
    } else {
        removeEntry();
    }
}

void XdgAutostart::writeEntry()
{
    const std::filesystem::path folder = m_entry.parent_path();
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        throw LoginItemError(failure("Couldn't create", folder, error.value()));
    }
    // Written beside the entry and renamed over it: the desktop never reads half an entry.
    if (!PosixFileSystem().writeAtomically(m_entry, autostartEntry(m_program), 0644)) {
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
