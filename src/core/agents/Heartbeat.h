#pragma once

#include "core/Clock.h"

#include <filesystem>
#include <optional>

namespace brimlet {

class FileSystem;

/// The heartbeat file that tells the permission scripts the program runs. Both agent monitors
/// keep it fresh from their loops; it is written once for both, and left to the kernel's cache:
/// after a power cut it is stale anyway.
class Heartbeat
{
public:
    /// A beat this soon after the last write is left out: the other monitor has just written.
    /// Below the monitors' 2-second loop, so one monitor alone still writes at every beat.
    static constexpr Seconds kMinimumGap{1.5};

    /// \p files and \p wallClock must outlive the heartbeat. \p wallClock is the system clock
    /// the scripts compare the heartbeat with. Touches no file.
    Heartbeat(FileSystem &files, std::filesystem::path supportDirectory, Clock &wallClock);
    Heartbeat(const Heartbeat &) = delete;
    Heartbeat &operator=(const Heartbeat &) = delete;

    /// A monitor starts. Writes nothing: the monitor beats once it has checked the folder.
    void start();
    /// Whether a monitor has started and not stopped.
    bool isRunning() const { return m_running > 0; }
    /// The folder passed its check: writes the heartbeat unless it was written within
    /// kMinimumGap. Whether it wrote.
    bool beat();
    /// The folder failed its check: the file goes, so the scripts step aside instead of sending
    /// requests nobody will answer.
    void withdraw();
    /// A monitor stops. Once no monitor runs, the file goes, so the scripts step aside at once.
    void stop();

private:
    void write();

    FileSystem &m_files;
    const std::filesystem::path m_supportDirectory;
    Clock &m_wallClock;
    int m_running = 0;
    std::optional<Date> m_lastWrite;
};

} // namespace brimlet
