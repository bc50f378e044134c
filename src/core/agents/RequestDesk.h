#pragma once

#include "core/Clock.h"
#include "core/Scheduler.h"
#include "core/Signal.h"
#include "core/agents/AgentServices.h"
#include "core/agents/ClaudeDecision.h"
#include "core/agents/ClaudePermissionRequest.h"
#include "core/agents/ClaudePermissions.h"
#include "core/agents/ClaudeSessionSummary.h"
#include "core/agents/ProtocolFiles.h"
#include "core/agents/RefreshLoop.h"
#include "core/agents/SpoolEntry.h"
#include "core/agents/supportfolder/HookInstallation.h"
#include "core/agents/supportfolder/SupportDirectory.h"
#include "core/agents/supportfolder/SupportFolderMemory.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brimlet {

/// What both agent monitors do alike once they have read their files: hold a permission request
/// for the island (its spool file with it) or hand it back to the terminal, drop it when its
/// script gives up, write the island's answers, bring a session's host forward, keep the
/// heartbeat and the refresh loop, and publish the sessions, the pending requests and the
/// hooks' state. What differs between
/// the agents (their files, their events, their sessions) comes in through Agent. Main thread
/// only.
class RequestDesk
{
public:
    /// The heartbeat and refresh period.
    static constexpr Seconds kLoopInterval{2.0};
    /// Hook events spooled longer ago than this are dropped unread.
    static constexpr Seconds kEventMaxAge{86400.0};

    /// The monitor's own part, as the desk reaches it.
    struct Agent {
        /// The folder of the scripts, the spools and the answers.
        std::filesystem::path supportDirectory;
        /// Where the agent's scripts spool its events and requests.
        std::filesystem::path spoolFolder;
        /// The built JSON value tool, from which the folder's copy is written again.
        std::filesystem::path jsonValueTool;
        /// Where the agent's scripts look for the island's answers.
        std::filesystem::path answerFolder;
        /// The agent's sessions as they stand at a time.
        std::function<std::vector<ClaudeSessionSummary>(Date)> summaries;
        /// The user has looked at the session: it no longer shows as finished.
        std::function<void(std::string_view sessionId)> markSeen;
        /// Hides the session's approval without answering it.
        std::function<void(std::string_view sessionId)> dismissApproval;
        /// Whether a held request's session has moved past it, given the sessions as they are.
        std::function<bool(
            const ClaudePermissionRequest &, const std::vector<ClaudeSessionSummary> &sessions)>
            hasMovedOn;
        /// After the island answered a pending request; may be empty.
        std::function<void(const ClaudePermissionRequest &, ClaudeDecision)> answered;
        /// Reads the agent's files again and publishes; the loop and the expiry run it.
        std::function<void()> refresh;
        /// Told after a publish that changed the sessions or the pending requests.
        Signal<> &changed;
        /// Told after the hooks' state or the support folder's fault changed.
        Signal<> &hooksChanged;
    };

    /// Touches no file and starts nothing.
    RequestDesk(AgentServices services, Agent agent);
    RequestDesk(const RequestDesk &) = delete;
    RequestDesk &operator=(const RequestDesk &) = delete;

    /// Checks the support folder; when it may be used, makes the spool and (the first desk to
    /// start, for both) deletes what interrupted writes left behind. Then starts the heartbeat
    /// (once, however often started), refreshes and starts the loop, which refreshes every
    /// kLoopInterval. While running, every check of the folder and every turn of the loop keep
    /// the heartbeat when the folder passes and withdraw it otherwise. Starting again restarts
    /// the loop.
    void start();
    /// Stops the heartbeat, the loop and the expiry. Sessions and held requests stay as they are.
    void stop();
    bool isRunning() const { return m_running; }

    /// Makes the support folder ours alone where it is ours (SupportDirectory::makePrivate) and
    /// takes in the result; the monitor reads its spool only when this is true. While it is
    /// false no answer is written and no new request is held for the island; those held already
    /// stay until their wait is over, an answer to them saying why it was not sent, and take
    /// an answer once the folder passes again. Told to hooksChanged when the fault, the set-aside
    /// files (the user's or other users') or the saved status line's presence change. While
    /// running, keeps or withdraws the heartbeat.
    bool checkSupportFolder();
    /// Why the support folder is not used, as last checked.
    const std::optional<SupportFolderFault> &supportFolderFault() const
    {
        return m_supportFolderFault;
    }
    /// The user's saved status-line files set aside by a check and still there, as last checked.
    const std::vector<std::string> &setAsideFiles() const { return m_setAsideFiles; }
    /// Whether the status line an installation saved in the folder is there, as last checked.
    bool hasSavedStatusLine() const { return m_hasSavedStatusLine; }
    /// What of other users' stands set aside in the folder, as last checked.
    const OthersSetAside &setAsideOfOthers() const { return m_setAsideOfOthers; }
    /// What the folder's check keeps between looks; the installers keep its record.
    SupportFolderMemory &supportFolderMemory() { return m_folderMemory; }

    /// An agent's reading of a permission file's bytes: its request, or nothing when they do
    /// not make one.
    using RequestParse =
        std::function<std::optional<ClaudePermissionRequest>(std::string_view bytes)>;

    /// Reads the permission request spooled in \p entry as \p id through the agent's \p parse;
    /// called while the support folder passes its check. The request, its digest and the
    /// identity of its file set, when it is new and its script still waits: its file is the
    /// desk's from then on, and stays while the desk holds the request, so that a copy of
    /// Brimlet started after this one ended finds it and shows it for the rest of its wait.
    /// Nothing otherwise: for a request held already; one let go already (a file that outlasted
    /// its removal), whose wait is over or that no script waits for any more, whose file is
    /// removed unread; and one whose wait cannot be told, or that is not a plain file or cannot
    /// be looked at, read or parsed, which is answered "pass", so that a script still waiting
    /// hands its question to the terminal at once, and whose file is removed.
    std::optional<ClaudePermissionRequest> readRequest(
        const SpoolEntry &entry, std::string_view id, const RequestParse &parse);
    /// After the monitor read its files and updated its sessions: holds each new request for the
    /// island or passes it to the terminal, clears answers nobody took, takes in the hooks' state
    /// and publishes. \p requests are those readRequest() gave; their files are the desk's from
    /// now on.
    void update(const std::vector<ClaudePermissionRequest> &requests, HookState hooks);

    /// Writes \p decision as the answer to request \p id, naming the digest of the bytes read
    /// for it (none for a request the desk does not hold, which no script then takes for an
    /// allow or a deny), and drops the request; true when the answer was written. Otherwise the
    /// request stays pending, with why in answerFailure(), so the user can answer again or in the
    /// terminal.
    bool answer(std::string_view id, ClaudeDecision decision);
    /// Why the last answer to pending request \p id was not written; nothing when none failed.
    std::optional<AnswerFailure> answerFailure(std::string_view id) const;
    /// Brings forward the application hosting the session (when it names a process), marks the
    /// session seen and hides its approval.
    void jump(std::string_view sessionId);
    /// Hides the session's approval without answering.
    void dismissApproval(std::string_view sessionId);

    const std::vector<ClaudeSessionSummary> &summaries() const { return m_summaries; }
    const std::vector<ClaudePermissionRequest> &pendingRequests() const
    {
        return m_pendingRequests;
    }
    bool hooksInstalled() const { return m_hookState == HookState::Installed; }
    bool hooksOutdated() const { return m_hookState == HookState::Outdated; }
    HookState hookState() const { return m_hookState; }

private:
    void refreshAndBeat();
    /// While running: beats, or withdraws the heartbeat while the folder fails its check.
    void keepHeartbeat();
    void take(const std::vector<ClaudePermissionRequest> &requests);
    /// Lets go of the held requests whose spool file is still the one read while nobody holds
    /// a lock on it, and hands back to the terminal those whose file is no longer the one read,
    /// whoever holds a lock on what stands there now. A request stays while either look cannot
    /// tell.
    void dropUnwaited();
    /// What one look finds at a held request's spool file.
    enum class SpoolFileLook {
        /// The file read for it, a plain file holding the bytes read.
        TheOneRead,
        /// Gone, or no longer the file read for it: another kind (a link included), another
        /// file, other bytes.
        NotTheOneRead,
        /// The look failed for another reason than a missing file (an I/O error, a stale
        /// handle): it tells nothing.
        Untold,
    };
    SpoolFileLook lookAtSpoolFile(const ClaudePermissionRequest &request) const;
    /// Answers "pass" to \p id, naming no request: its script, if any still waits, stops
    /// waiting and its agent asks in the terminal. A pass that cannot be written leaves the
    /// script to give up after its wait.
    void pass(std::string_view id);
    void setHookState(HookState state);
    /// Takes in what of other users' a check found set aside, by name; whether that changed.
    bool takeSetAsideOfOthers(const std::vector<std::string> &names);
    void publish();
    void scheduleExpiry();
    std::optional<AnswerFailure> write(
        std::string_view id, ClaudeDecision decision, std::string_view digest);
    /// The request leaves the desk: its spool file goes, unless the folder may not be used.
    void letGo(const ClaudePermissionRequest &request);
    std::filesystem::path spoolFile(std::string_view id) const;

    AgentServices m_services;
    const Agent m_agent;
    /// Used only without the services' own.
    SupportFolderMemory m_ownFolderMemory;
    SupportFolderMemory &m_folderMemory;

    std::vector<ClaudeSessionSummary> m_summaries;
    std::vector<ClaudePermissionRequest> m_pendingRequests;
    /// By request id, of pending requests only: the published ones, and those since.
    std::map<std::string, AnswerFailure, std::less<>> m_answerFailures;
    std::map<std::string, AnswerFailure, std::less<>> m_publishedAnswerFailures;
    HookState m_hookState = HookState::NotInstalled;
    std::optional<SupportFolderFault> m_supportFolderFault;
    std::vector<std::string> m_setAsideFiles;
    bool m_hasSavedStatusLine = false;
    OthersSetAside m_setAsideOfOthers;
    /// The look at the folder they were taken from (SupportFolderMemory::SetAsideFound::look).
    std::uint64_t m_setAsideLook = 0;
    ClaudePermissions m_permissions;
    /// Requests let go of before their wait is over, by id, with the time they were spooled:
    /// a file that outlasted its removal is never taken again.
    std::map<std::string, Date, std::less<>> m_letGo;

    bool m_running = false;
    RefreshLoop m_loop;
    Task m_expiryTask;
};

} // namespace brimlet
