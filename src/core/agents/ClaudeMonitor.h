#pragma once

#include "core/Clock.h"
#include "core/Signal.h"
#include "core/agents/AgentServices.h"
#include "core/agents/ClaudeDecision.h"
#include "core/agents/ClaudePermissionRequest.h"
#include "core/agents/ClaudeSessionFile.h"
#include "core/agents/ClaudeSessionSummary.h"
#include "core/agents/ClaudeSessions.h"
#include "core/agents/DirectoryWatcher.h"
#include "core/agents/RequestDesk.h"
#include "core/usage/ClaudeUsageMonitor.h"

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace brimlet {

/// Our side of the Claude Code hook protocol: consumes the spool, tracks the sessions from their
/// files and the hook events and drives the Claude usage monitor; its request desk holds the
/// permission requests for the island, writes the answers and keeps the heartbeat fresh. Main
/// thread only.
class ClaudeMonitor
{
public:
    struct Locations {
        /// The user's home folder; request texts shorten paths inside it to "~".
        std::filesystem::path home;
        std::filesystem::path supportDirectory;
        /// Claude Code's own session files.
        std::filesystem::path sessionsDirectory;
        std::filesystem::path settingsFile;
        /// Where Claude Code keeps its transcripts.
        std::filesystem::path projectsDirectory;
        /// Our JSON value extractor, which installing copies beside the scripts.
        std::filesystem::path jsonValueTool;

        /// The places under \p home where Claude Code keeps its files. Only computes paths.
        static Locations standard(const std::filesystem::path &home,
            const std::filesystem::path &supportDirectory,
            const std::filesystem::path &jsonValueTool);
    };

    /// Touches no file and starts nothing.
    ClaudeMonitor(Locations locations, AgentServices services);
    ClaudeMonitor(const ClaudeMonitor &) = delete;
    ClaudeMonitor &operator=(const ClaudeMonitor &) = delete;
    ~ClaudeMonitor();

    /// Writes the heartbeat, refreshes, starts the usage monitor's first read, watches the
    /// sessions and spool folders and starts the 2-second loop. Starting again restarts.
    void start();
    /// Deletes the heartbeat (so the scripts step aside at once) and ends the loop, the
    /// watchers and every scheduled refresh. Sessions and held requests stay as they are.
    void stop();

    /// Reads the spool and the session files, updates sessions and usage, decides on new
    /// requests, checks the hook installation and publishes. Also works while stopped.
    void refresh();

    /// Installs the scripts, the hooks and the status line, then refreshes. Throws InstallError.
    void installHooks();
    /// Removes our hooks and restores the user's status line, then refreshes. Throws InstallError.
    void removeHooks();
    /// Where the user's own status line would have been saved, when the last removal took
    /// Brimlet's out and could not read that folder to put it back; nothing since an
    /// installation or a removal that could.
    const std::optional<std::filesystem::path> &unreadSavedStatusLine() const
    {
        return m_unreadSavedStatusLine;
    }

    /// HookInstallation::claudeHooksAvoidTheConfiguredPath() for this monitor's files, read now.
    bool hooksAvoidTheConfiguredPath() const;

    /// The sessions, the pending requests and the hooks' state as published; the answers,
    /// jumps and dismissals.
    RequestDesk &desk() { return m_desk; }
    const RequestDesk &desk() const { return m_desk; }
    /// Ids of the sessions with a live session file; nothing while the sessions folder is absent.
    const std::optional<std::set<std::string>> &liveSessionIds() const { return m_liveSessionIds; }
    ClaudeUsageMonitor &usage() { return *m_usage; }
    const Locations &locations() const { return m_locations; }

    /// After a publish that changed the sessions or the pending requests.
    Signal<> onChange;
    /// After the desk's hookState() or what it found in the support folder changed.
    Signal<> onHooksChange;

private:
    std::vector<ClaudePermissionRequest> readSpool();
    std::vector<ClaudeSessionFile> readSessionFiles();
    void watchSessions();
    /// Whether \p request's session has ended, or its file says it has moved past the request.
    bool hasMovedOn(const ClaudePermissionRequest &request) const;
    void watch(const std::filesystem::path &folder);
    std::filesystem::path spoolFolder() const;

    const Locations m_locations;
    AgentServices m_services;
    std::unique_ptr<ClaudeUsageMonitor> m_usage;

    ClaudeSessions m_state;
    std::vector<ClaudeSessionFile> m_sessionFiles;
    /// The last readable content of each session file, by file name. Claude Code rewrites its
    /// files in place, so a read may catch one half written; the previous content stands in.
    std::map<std::string, ClaudeSessionFile, std::less<>> m_lastReadable;
    std::unique_ptr<FolderTreeWatch> m_sessionFilesWatch;
    bool m_sessionFilesListed = false;
    std::optional<std::set<std::string>> m_liveSessionIds;
    std::optional<std::filesystem::path> m_unreadSavedStatusLine;

    std::vector<std::unique_ptr<DirectoryWatch>> m_watches;
    std::unique_ptr<DirectoryWatch> m_sessionsWatch;
    /// While the sessions folder does not exist: Claude Code's own folder, if that exists, so
    /// the sessions folder is watched as soon as Claude Code creates it.
    std::unique_ptr<DirectoryWatch> m_sessionsAncestorWatch;
    /// Last, so that it goes first: nothing it calls back into is gone before it.
    RequestDesk m_desk;
};

} // namespace brimlet
