#pragma once

#include "core/agents/AgentServices.h"
#include "core/agents/Heartbeat.h"
#include "core/agents/supportfolder/SupportFolderMemory.h"
#include "core/settings/MemorySettingsStore.h"
#include "platform/usage/PosixTranscriptFiles.h"
#include "support/FakeClock.h"
#include "support/FakeDirectoryWatcher.h"
#include "support/FakeHostWindows.h"
#include "support/FakeProcessTable.h"
#include "support/FaultyFileSystem.h"
#include "support/ManualScheduler.h"
#include "support/TemporaryFolder.h"

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace brimlet {

/// Everything an agent monitor needs, over a temporary home folder: real files, fake processes,
/// windows and watchers, a manual scheduler, and a wall clock apart from the logic's clock.
class AgentMonitorHarness
{
public:
    AgentMonitorHarness();

    const std::filesystem::path &home() const { return m_home.path(); }
    std::filesystem::path support() const { return m_home / "support"; }
    /// The record of the saved status line Brimlet wrote.
    std::filesystem::path recordFile() const
    {
        return m_home / ".config/Brimlet/saved-status-line.sha256";
    }

    AgentMonitorHarness(const AgentMonitorHarness &) = delete;
    AgentMonitorHarness &operator=(const AgentMonitorHarness &) = delete;
    ~AgentMonitorHarness();

    /// Writes \p contents to \p file (creating folders) and sets its modification time to \p time.
    /// A permission request ("perm-<id>.json") comes as its script spools it: with the shared
    /// lock its script holds while it waits, held until scriptEnds(). Written again, it keeps the
    /// file and its lock.
    std::filesystem::path writeAt(
        const std::filesystem::path &file, std::string_view contents, Date time) const;
    /// The script that spooled \p file ends: its lock goes, as the kernel lets it go whatever
    /// ends a script.
    void scriptEnds(const std::filesystem::path &file) const;
    /// The decision an answer file gives (its first word, without the digest of the request it
    /// names), or nothing when there is none.
    std::optional<std::string> answer(std::string_view folder, std::string_view id) const;
    /// The whole content of an answer file, or nothing when there is none.
    std::optional<std::string> answerText(std::string_view folder, std::string_view id) const;
    /// The digest an answer names for the request spooled as \p contents.
    static std::string digestOf(std::string_view contents);
    bool exists(const std::filesystem::path &path) const { return std::filesystem::exists(path); }

    /// The descriptors of the scripts that wait, by the request file they lock.
    mutable std::map<std::filesystem::path, int> m_waitingScripts;
    TemporaryFolder m_home{"brimlet-monitor"};
    FakeClock clock;
    /// Deliberately far from the logic's clock: the heartbeat must follow this one.
    FakeClock wallClock{Date(std::chrono::seconds(1800000000))};
    ManualScheduler scheduler{clock};
    MemorySettingsStore settings;
    FakeProcessTable processes;
    FakeHostWindows windows;
    FakeDirectoryWatcher watcher;
    /// The real file system unless a test makes it fail.
    FaultyFileSystem files;
    PosixTranscriptFiles transcripts;
    Heartbeat heartbeat{files, support(), wallClock};
    /// Shared by both monitors, with its record where Brimlet keeps it: in the home's .config.
    SupportFolderMemory supportFolderMemory{wallClock, recordFile()};
    AgentServices services{files, clock, wallClock, heartbeat, scheduler, settings, processes,
        windows, watcher, transcripts, DayCalendar(), true, nullptr, &supportFolderMemory};
};

} // namespace brimlet
