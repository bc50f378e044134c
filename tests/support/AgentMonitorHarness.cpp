#include "support/AgentMonitorHarness.h"

#include "core/settings/SettingsKeys.h"

#include <fstream>
#include <sstream>

namespace brimlet {

AgentMonitorHarness::AgentMonitorHarness()
{
    SettingsKeys::registerDefaults(settings);
}

std::filesystem::path AgentMonitorHarness::writeAt(
    const std::filesystem::path &file, std::string_view contents, Date time) const
{
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(contents.data(), static_cast<std::streamsize>(contents.size()));
    TemporaryFolder::setModificationTime(
        file, std::chrono::duration<double>(time.time_since_epoch()).count());
    return file;
}

std::optional<std::string> AgentMonitorHarness::answer(
    std::string_view folder, std::string_view id) const
{
    std::ifstream stream(support() / folder / id, std::ios::binary);
    if (!stream) {
        return std::nullopt;
    }
    std::ostringstream contents;
    contents << stream.rdbuf();
    return contents.str();
}

} // namespace brimlet
