#pragma once

#include "core/Clock.h"
#include "core/Signal.h"
#include "core/agents/AgentServices.h"
#include "core/agents/ClaudeDecision.h"
#include "core/agents/ClaudePermissionRequest.h"
#include "core/agents/ClaudePermissions.h"
#include "core/agents/ClaudeSessionSummary.h"
#include "core/agents/CodexSessions.h"
#include "core/agents/DirectoryWatcher.h"
#include "core/agents/RefreshLoop.h"
#include "core/usage/CodexUsageMonitor.h"

#include <filesystem>
#include <memory>
#include <string_view>
#include <vector>

namespace brimlet {

/// Our side of the Codex CLI hook protocol. Codex writes no session files, so sessions come from
/// hook events alone, checked against the running Codex clients. Main thread only.
class CodexMonitor
{
public:
    static constexpr Seconds kLoopInterval{2.0};
    static constexpr Seconds kEventMaxAge{86400.0};

    struct Locations {
        std::filesystem::path home;
        std::filesystem::path supportDirectory;
        /// Codex CLI's own folder, holding its hooks file and its transcripts.
        std::filesystem::path codexDirectory;

        /// The places under \p home where Codex CLI keeps its files. Only computes paths.
        static Locations standard(
            const std::filesystem::path &home, const std::filesystem::path &supportDirectory);
    };

    /// Touches no file and starts nothing.
    CodexMonitor(Locations locations, AgentServices services);
    CodexMonitor(const CodexMonitor &) = delete;
    CodexMonitor &operator=(const CodexMonitor &) = delete;
    ~CodexMonitor();

    void start();
    void stop();
    bool isRunning() const { return m_running; }

    void refresh();
    /// Writes \p decision for request \p id; allow or deny also ends its session's wait.
    void answer(std::string_view id, ClaudeDecision decision);
    void jump(std::string_view sessionId);
    void dismissApproval(std::string_view sessionId);

    /// Throws InstallError.
    void installHooks();
    /// Throws InstallError.
    void removeHooks();

    const std::vector<ClaudeSessionSummary> &summaries() const { return m_summaries; }
    const std::vector<ClaudePermissionRequest> &pendingRequests() const
    {
        return m_pendingRequests;
    }
    bool hooksInstalled() const { return m_hooksInstalled; }
    bool hooksOutdated() const { return m_hooksOutdated; }
    CodexUsageMonitor &usage() { return *m_usage; }
    const Locations &locations() const { return m_locations; }

    Signal<> onChange;
    Signal<> onHooksChange;

    /// The text a session waiting for a request shows.
    static std::string approvalMessage(std::string_view tool);

private:
    std::vector<ClaudePermissionRequest> readSpool();
    void handle(const std::vector<ClaudePermissionRequest> &requests);
    void updateHookState();
    void publish();
    void scheduleExpiry();
    void writeAnswer(std::string_view id, ClaudeDecision decision);
    std::filesystem::path spoolFolder() const;
    std::filesystem::path answerFolder() const;

    const Locations m_locations;
    AgentServices m_services;
    std::unique_ptr<CodexUsageMonitor> m_usage;

    std::vector<ClaudeSessionSummary> m_summaries;
    std::vector<ClaudePermissionRequest> m_pendingRequests;
    bool m_hooksInstalled = false;
    bool m_hooksOutdated = false;

    CodexSessions m_state;
    ClaudePermissions m_permissions;

    bool m_running = false;
    RefreshLoop m_loop;
    Task m_expiryTask;
    std::unique_ptr<DirectoryWatch> m_watch;
};

} // namespace brimlet
