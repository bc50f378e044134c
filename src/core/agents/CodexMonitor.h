#pragma once

#include "core/Clock.h"
#include "core/Signal.h"
#include "core/agents/AgentServices.h"
#include "core/agents/ClaudeDecision.h"
#include "core/agents/ClaudePermissionRequest.h"
#include "core/agents/ClaudeSessionSummary.h"
#include "core/agents/CodexSessions.h"
#include "core/agents/DirectoryWatcher.h"
#include "core/agents/RequestDesk.h"
#include "core/usage/CodexUsageMonitor.h"

#include <filesystem>
#include <memory>
#include <string_view>
#include <vector>

namespace brimlet {

/// Our side of the Codex CLI hook protocol. Codex writes no session files, so sessions come from
/// hook events alone, checked against the running Codex clients; its request desk does what
/// both agents do alike with permission requests. Main thread only.
class CodexMonitor
{
public:
    struct Locations {
        std::filesystem::path home;
        std::filesystem::path supportDirectory;
        /// Codex CLI's own folder, holding its hooks file and its transcripts.
        std::filesystem::path codexDirectory;
        /// The built JSON value tool, from which the support folder's copy is written again.
        std::filesystem::path jsonValueTool;

        /// The places under \p home where Codex CLI keeps its files. Only computes paths.
        static Locations standard(const std::filesystem::path &home,
            const std::filesystem::path &supportDirectory,
            const std::filesystem::path &jsonValueTool);
    };

    /// Touches no file and starts nothing.
    CodexMonitor(Locations locations, AgentServices services);
    CodexMonitor(const CodexMonitor &) = delete;
    CodexMonitor &operator=(const CodexMonitor &) = delete;
    ~CodexMonitor();

    void start();
    void stop();
    void refresh();

    /// Throws InstallError.
    void installHooks();
    /// Throws InstallError.
    void removeHooks();
    /// HookInstallation::codexHooksAvoidTheConfiguredPath() for this monitor's files, read now.
    bool hooksAvoidTheConfiguredPath() const;

    /// The sessions, the pending requests and the hooks' state as published; the answers,
    /// jumps and dismissals.
    RequestDesk &desk() { return m_desk; }
    const RequestDesk &desk() const { return m_desk; }
    CodexUsageMonitor &usage() { return *m_usage; }
    const Locations &locations() const { return m_locations; }

    Signal<> onChange;
    Signal<> onHooksChange;

    /// The text a session waiting for a request shows.
    static std::string approvalMessage(std::string_view tool);

private:
    std::vector<ClaudePermissionRequest> readSpool();
    std::filesystem::path spoolFolder() const;

    const Locations m_locations;
    AgentServices m_services;
    std::unique_ptr<CodexUsageMonitor> m_usage;

    CodexSessions m_state;
    std::unique_ptr<DirectoryWatch> m_watch;
    /// Last, so that it goes first: nothing it calls back into is gone before it.
    RequestDesk m_desk;
};

} // namespace brimlet
