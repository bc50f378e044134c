#include "platform/agents/AgentPaths.h"

#include "core/agents/supportfolder/SupportDirectory.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <pwd.h>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace brimlet {
namespace {

constexpr std::string_view kRecordName = "saved-status-line.sha256";

std::optional<std::string_view> environment(const char *name)
{
    const char *value = std::getenv(name);
    if (!value) {
        return std::nullopt;
    }
    return std::string_view(value);
}

std::optional<std::filesystem::path> homeInUserDatabase()
{
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd *found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found
        || !found->pw_dir || found->pw_dir[0] == '\0') {
        return std::nullopt;
    }
    return std::filesystem::path(found->pw_dir);
}

} // namespace

std::optional<std::filesystem::path> AgentPaths::homeFolder()
{
    if (const auto home = environment("HOME"); home && !home->empty()) {
        return std::filesystem::path(*home);
    }
    return homeInUserDatabase();
}

std::optional<std::filesystem::path> AgentPaths::savedStatusLineRecord()
{
    auto home = homeInUserDatabase();
    // Accounts made for services and containers often name a home that is not there.
    std::error_code error;
    if (!home || !std::filesystem::is_directory(*home, error)) {
        home = homeFolder();
    }
    if (!home || !home->is_absolute()) {
        return std::nullopt;
    }
    return *home / ".config/Brimlet" / kRecordName;
}

std::vector<std::filesystem::path> AgentPaths::earlierSavedStatusLineRecords()
{
    std::vector<std::filesystem::path> found;
    const auto current = savedStatusLineRecord();
    const auto add = [&](const std::filesystem::path &config) {
        const auto record = config / "Brimlet" / kRecordName;
        if (std::find(found.begin(), found.end(), record) == found.end() && record != current) {
            found.push_back(record);
        }
    };
    // As the settings are found; a relative XDG_CONFIG_HOME is invalid, and no record can be
    // told from where it led.
    if (const auto config = environment("XDG_CONFIG_HOME");
        config && !config->empty() && config->front() == '/') {
        add(*config);
    }
    if (const auto home = homeFolder(); home && home->is_absolute()) {
        add(*home / ".config");
    }
    return found;
}

std::optional<std::filesystem::path> AgentPaths::supportDirectory()
{
    const auto home = homeFolder();
    std::optional<std::string> homeText;
    if (home) {
        homeText = home->string();
    }
    return SupportDirectory::locate(environment("XDG_DATA_HOME"),
        homeText ? std::optional<std::string_view>(*homeText) : std::nullopt);
}

std::optional<std::filesystem::path> AgentPaths::jsonValueToolBesideExecutable()
{
    std::error_code error;
    const auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) {
        return std::nullopt;
    }
    return executable.parent_path() / SupportDirectory::kJsonValueTool;
}

} // namespace brimlet
