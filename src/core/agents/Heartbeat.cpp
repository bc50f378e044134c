#include "core/agents/Heartbeat.h"

#include "core/FileSystem.h"
#include "core/agents/ProtocolFiles.h"

namespace brimlet {

Heartbeat::Heartbeat(FileSystem &files, std::filesystem::path supportDirectory, Clock &wallClock)
    : m_files(files), m_supportDirectory(std::move(supportDirectory)), m_wallClock(wallClock)
{
}

void Heartbeat::start()
{
    ++m_running;
}

bool Heartbeat::beat()
{
    const Date now = m_wallClock.now();
    // A clock set back makes the last write seem to come from the future: write then too.
    if (m_lastWrite && now >= *m_lastWrite && now - *m_lastWrite < toDateDuration(kMinimumGap)) {
        return false;
    }
    write();
    return true;
}

void Heartbeat::withdraw()
{
    ProtocolFiles::removeHeartbeat(m_files, m_supportDirectory);
    m_lastWrite.reset();
}

void Heartbeat::stop()
{
    if (m_running > 0) {
        --m_running;
    }
    if (m_running == 0) {
        withdraw();
    }
}

void Heartbeat::write()
{
    const Date now = m_wallClock.now();
    ProtocolFiles::writeHeartbeat(m_files, m_supportDirectory, now);
    m_lastWrite = now;
}

} // namespace brimlet
