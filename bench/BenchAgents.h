#pragma once

#include "NoHostWindows.h"

#include "core/agents/AgentsModel.h"
#include "core/agents/ClaudeMonitor.h"
#include "core/agents/CodexMonitor.h"
#include "core/agents/Heartbeat.h"
#include "core/settings/MemorySettingsStore.h"
#include "core/settings/SettingsKeys.h"
#include "platform/PosixFileSystem.h"
#include "platform/QtScheduler.h"
#include "platform/SystemClock.h"
#include "platform/agents/InotifyDirectoryWatcher.h"
#include "platform/agents/ProcProcessTable.h"
#include "platform/usage/PosixTranscriptFiles.h"

#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/file.h>
#include <unistd.h>
#include <vector>

namespace brimlet {

/// The shared locks waiting permission scripts hold on their requests' files: a request is
/// offered only while one is held.
class WaitingScripts
{
public:
    WaitingScripts() = default;
    WaitingScripts(const WaitingScripts &) = delete;
    WaitingScripts &operator=(const WaitingScripts &) = delete;
    ~WaitingScripts()
    {
        for (const int descriptor : m_descriptors) {
            ::close(descriptor);
        }
    }

    /// Locks \p file as its script does before giving it its spool name.
    void wait(const std::filesystem::path &file)
    {
        const int descriptor = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
        if (descriptor >= 0) {
            ::flock(descriptor, LOCK_SH | LOCK_NB);
            m_descriptors.push_back(descriptor);
        }
    }

private:
    std::vector<int> m_descriptors;
};

/// The real services an agent monitor works through, over a temporary home of their own that
/// goes with them.
struct BenchAgentServices {
    BenchAgentServices() { SettingsKeys::registerDefaults(settings); }
    ~BenchAgentServices()
    {
        std::error_code error;
        std::filesystem::remove_all(home, error);
    }
    BenchAgentServices(const BenchAgentServices &) = delete;
    BenchAgentServices &operator=(const BenchAgentServices &) = delete;

    static std::filesystem::path temporaryHome()
    {
        char pattern[] = "/tmp/brimlet-bench.XXXXXX";
        return ::mkdtemp(pattern);
    }

    std::filesystem::path home = temporaryHome();
    std::filesystem::path support = home / "support";
    SystemClock clock;
    QtScheduler scheduler;
    MemorySettingsStore settings;
    ProcProcessTable processes;
    NoHostWindows windows;
    InotifyDirectoryWatcher watcher;
    PosixFileSystem files;
    PosixTranscriptFiles transcripts;
    Heartbeat heartbeat{files, support, clock};
    AgentServices services{files, clock, clock, heartbeat, scheduler, settings, processes, windows,
        watcher, transcripts, DayCalendar::local()};
};

/// Both agent monitors and the agents model, started; requests arrive as the permission script
/// writes them.
struct BenchAgents : BenchAgentServices {
    ~BenchAgents() { model.stop(); }

    /// Writes a permission request into the spool as the script does: a temporary file renamed.
    void ask(const std::string &id) const
    {
        const std::string payload = nlohmann::json{{"session_id", "s-bench"},
            {"cwd", "/home/ann/proj"}, {"hook_event_name", "PermissionRequest"},
            {"tool_name", "Bash"}, {"tool_input", {{"command", "make -j3 " + id}}}}
                                        .dump();
        const auto temporary = support / "claude-spool" / ("tmp." + id);
        std::ofstream(temporary) << payload;
        scripts.wait(temporary);
        std::filesystem::rename(temporary, support / "claude-spool" / ("perm-" + id + ".json"));
    }

    ClaudeMonitor claude{
        ClaudeMonitor::Locations::standard(home, support, BRIMLET_JSON_VALUE_TOOL), services};
    CodexMonitor codex{
        CodexMonitor::Locations::standard(home, support, BRIMLET_JSON_VALUE_TOOL), services};
    AgentsModel model{claude, codex};
    /// Mutable so that asking stays a const step, as writing a file is.
    mutable WaitingScripts scripts;
};

} // namespace brimlet
