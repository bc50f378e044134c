#include "support/AgentMonitorHarness.h"

#include "core/settings/SettingsKeys.h"
#include "core/text/Sha256.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/file.h>
#include <unistd.h>

namespace brimlet {

AgentMonitorHarness::AgentMonitorHarness()
{
    SettingsKeys::registerDefaults(settings);
}

AgentMonitorHarness::~AgentMonitorHarness()
{
    for (const auto &[file, descriptor] : m_waitingScripts) {
        ::close(descriptor);
    }
}

std::filesystem::path AgentMonitorHarness::writeAt(
    const std::filesystem::path &file, std::string_view contents, Date time) const
{
    std::filesystem::create_directories(file.parent_path());
    const auto name = file.filename().string();
    const bool request = name.starts_with("perm-") && name.ends_with(".json");
    // A new file is a new script's: the one that locked a file gone from here has ended.
    if (request && !std::filesystem::exists(file)) {
        scriptEnds(file);
    }
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(contents.data(), static_cast<std::streamsize>(contents.size()));
    TemporaryFolder::setModificationTime(
        file, std::chrono::duration<double>(time.time_since_epoch()).count());
    if (request && !m_waitingScripts.contains(file)) {
        const int descriptor = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
        if (descriptor < 0 || ::flock(descriptor, LOCK_SH | LOCK_NB) != 0) {
            ADD_FAILURE() << "cannot lock " << file;
        }
        m_waitingScripts.emplace(file, descriptor);
    }
    return file;
}

void AgentMonitorHarness::scriptEnds(const std::filesystem::path &file) const
{
    if (const auto script = m_waitingScripts.find(file); script != m_waitingScripts.end()) {
        ::close(script->second);
        m_waitingScripts.erase(script);
    }
}

std::optional<std::string> AgentMonitorHarness::answer(
    std::string_view folder, std::string_view id) const
{
    auto text = answerText(folder, id);
    if (text) {
        text->erase(std::min(text->find(' '), text->size()));
    }
    return text;
}

std::string AgentMonitorHarness::digestOf(std::string_view contents)
{
    return sha256Hex(contents);
}

std::optional<std::string> AgentMonitorHarness::answerText(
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
