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

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace brimlet {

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
        std::filesystem::rename(temporary, support / "claude-spool" / ("perm-" + id + ".json"));
    }

    ClaudeMonitor claude{
        ClaudeMonitor::Locations::standard(home, support, BRIMLET_JSON_VALUE_TOOL), services};
    CodexMonitor codex{
        CodexMonitor::Locations::standard(home, support, BRIMLET_JSON_VALUE_TOOL), services};
    AgentsModel model{claude, codex};
};

} // namespace brimlet
