#pragma once

#include "core/usage/DayCalendar.h"

namespace brimlet {

class Clock;
class DirectoryWatcher;
class FileSystem;
class FolderTreeWatcher;
class Heartbeat;
class HostWindows;
class ProcessTable;
class Scheduler;
class SettingsStore;
class SupportFolderMemory;
class TranscriptFiles;

/// The system services an agent monitor works through. Every port must outlive the monitors
/// built over it.
struct AgentServices {
    FileSystem &files;
    /// The time for session and request logic.
    Clock &clock;
    /// The time written into the heartbeat. The permission scripts compare it with the system's
    /// own clock, so this is always the system clock, even where the logic runs on another.
    Clock &wallClock;
    /// The one heartbeat both monitors keep fresh.
    Heartbeat &heartbeat;
    Scheduler &scheduler;
    /// Where the two approval settings are read.
    SettingsStore &settings;
    ProcessTable &processes;
    HostWindows &windows;
    DirectoryWatcher &watcher;
    /// For the usage monitors' transcript reading.
    TranscriptFiles &transcripts;
    /// Which local day the usage monitors count tokens for.
    DayCalendar calendar;
    /// Whether the island can show a held request. Without it every request is answered "pass"
    /// at once, as with answering from the island turned off, so no agent waits for nothing.
    bool islandAnswersRequests = true;
    /// Tells the usage monitors which transcripts changed; without it they list every
    /// transcript folder at each refresh.
    FolderTreeWatcher *transcriptWatcher = nullptr;
    /// What the support folder's check keeps between looks, with the record of the saved status
    /// line, for both monitors. Without it each monitor keeps its own, and the record lasts only
    /// as long as the monitor.
    SupportFolderMemory *supportFolderMemory = nullptr;
};

} // namespace brimlet
