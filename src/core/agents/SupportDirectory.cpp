#include "core/agents/SupportDirectory.h"

namespace brimlet {

std::optional<std::filesystem::path> SupportDirectory::locate(
    std::optional<std::string_view> xdgDataHome, std::optional<std::string_view> home)
{
    // A relative XDG_DATA_HOME is invalid and must be ignored; a relative home would give
    // hook commands that only work from one working folder.
    if (xdgDataHome && !xdgDataHome->empty() && xdgDataHome->front() == '/') {
        return std::filesystem::path(*xdgDataHome) / kFolderName;
    }
    if (home && !home->empty() && home->front() == '/') {
        return std::filesystem::path(*home) / ".local/share" / kFolderName;
    }
    return std::nullopt;
}

std::string SupportDirectory::commandForm(const std::filesystem::path &script)
{
    std::string command = "'";
    for (const char character : script.string()) {
        if (character == '\'') {
            command += "'\\''";
        } else {
            command += character;
        }
    }
    command += '\'';
    return command;
}

} // namespace brimlet
