#include "platform/settings/XdgAutostart.h"

#include "core/settings/DesktopEntry.h"

#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace brimlet {
namespace {

std::string failure(std::string_view what, const std::filesystem::path &path, int error)
{
    return std::string(what) + " " + path.string() + ": " + std::strerror(error);
}

/// Writes all of \p contents to \p fd; false with errno set otherwise.
bool writeAll(int fd, std::string_view contents)
{
    while (!contents.empty()) {
        const ssize_t written = ::write(fd, contents.data(), contents.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        contents.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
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
    // A temporary file beside the entry, renamed over it: the desktop never reads half an entry.
    std::string temporary = (folder / ".brimlet.desktop.XXXXXX").string();
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) {
        throw LoginItemError(failure("Couldn't write in", folder, errno));
    }
    const std::string contents = autostartEntry(m_program);
    const bool written = ::fchmod(fd, 0644) == 0 && writeAll(fd, contents) && ::fsync(fd) == 0;
    const int writeError = errno;
    ::close(fd);
    if (!written) {
        ::unlink(temporary.c_str());
        throw LoginItemError(failure("Couldn't write", m_entry, writeError));
    }
    if (::rename(temporary.c_str(), m_entry.c_str()) != 0) {
        const int renameError = errno;
        ::unlink(temporary.c_str());
        throw LoginItemError(failure("Couldn't write", m_entry, renameError));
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
