#include "core/agents/CodexMonitor.h"

#include "core/FileSystem.h"
#include "core/agents/CodexHookEvent.h"
#include "core/agents/Heartbeat.h"
#include "core/agents/HookInstallation.h"
#include "core/agents/ProcessQueries.h"
#include "core/agents/ProtocolFiles.h"
#include "core/agents/SpoolEntry.h"
#include "core/agents/SpoolNames.h"
#include "core/agents/SupportDirectory.h"
#include "core/settings/SettingsKeys.h"
#include "core/settings/SettingsStore.h"

#include <algorithm>

namespace brimlet {

CodexMonitor::Locations CodexMonitor::Locations::standard(
    const std::filesystem::path &home, const std::filesystem::path &supportDirectory)
{
    return {home, supportDirectory, home / ".codex"};
}

CodexMonitor::CodexMonitor(Locations locations, AgentServices services)
    : m_locations(std::move(locations)), m_services(services),
      m_loop(services.scheduler, kLoopInterval, [this] {
          m_services.heartbeat.beat();
          refresh();
      })
{
    m_usage = std::make_unique<CodexUsageMonitor>(m_locations.codexDirectory / "sessions",
        m_services.transcripts, m_services.clock, m_services.scheduler, m_services.calendar,
        m_services.transcriptWatcher);
}

CodexMonitor::~CodexMonitor() = default;

std::string CodexMonitor::approvalMessage(std::string_view tool)
{
    return "Wants to use " + std::string(tool);
}

std::filesystem::path CodexMonitor::spoolFolder() const
{
    return m_locations.supportDirectory / SupportDirectory::kCodexSpool;
}

std::filesystem::path CodexMonitor::answerFolder() const
{
    return m_locations.supportDirectory / SupportDirectory::kCodexAnswers;
}

void CodexMonitor::start()
{
    m_services.files.createFolders(spoolFolder(), SupportDirectory::kFolderMode);
    if (!m_running) {
        m_services.heartbeat.start();
    }
    m_running = true;
    refresh();
    m_usage->loadToday();
    // Codex's own folder is not watched: it holds no session files.
    m_watch = m_services.watcher.watch(spoolFolder(), [this] { refresh(); });
    m_loop.start();
}

void CodexMonitor::stop()
{
    if (m_running) {
        m_services.heartbeat.stop();
    }
    m_loop.stop();
    m_expiryTask.cancel();
    m_watch.reset();
    m_running = false;
}

void CodexMonitor::refresh()
{
    const auto requests = readSpool();
    const Date now = m_services.clock.now();
    // The process table is scanned only while there are sessions to check against it.
    if (!m_state.summaries(now).empty()) {
        m_state.reconcile(ProcessQueries::runningClients(m_services.processes), now);
    }
    m_state.removeDead([this](ProcessId pid) { return m_services.processes.isAlive(pid); });
    handle(requests);
    ProtocolFiles::removeStaleAnswers(m_services.files, answerFolder(), m_services.clock.now());
    m_usage->refresh();
    updateHookState();
    publish();
}

std::vector<ClaudePermissionRequest> CodexMonitor::readSpool()
{
    std::vector<ClaudePermissionRequest> requests;
    const Date cutoff = m_services.clock.now() - toDateDuration(kEventMaxAge);
    for (const auto &entry : SpoolEntry::list(m_services.files, spoolFolder())) {
        const auto name = CodexSpoolName::parse(entry.name);
        const auto bytes = name ? m_services.files.read(entry.path) : std::nullopt;
        if (name && bytes && name->kind == CodexSpoolName::Kind::Event) {
            if (!(entry.time < cutoff)) {
                if (const auto event = CodexHookEvent::parse(*bytes, entry.time, name->pid)) {
                    m_state.apply(*event);
                }
            }
        } else if (name && bytes) {
            auto request = ClaudePermissionRequest::parse(
                *bytes, name->id, entry.time, m_locations.home.string());
            if (!request) {
                writeAnswer(name->id, ClaudeDecision::Pass);
            } else {
                request->agent = AgentKind::Codex;
                // The request also tells which client asks and where it works.
                if (const auto event = CodexHookEvent::parse(*bytes, entry.time, name->pid)) {
                    m_state.apply(*event);
                }
                m_state.needsApproval(
                    request->sessionId, approvalMessage(request->tool), entry.time);
                requests.push_back(std::move(*request));
            }
        }
        m_services.files.remove(entry.path);
    }
    return requests;
}

void CodexMonitor::handle(const std::vector<ClaudePermissionRequest> &requests)
{
    if (requests.empty()) {
        return;
    }
    const bool wait = m_services.islandAnswersRequests
        && m_services.settings.boolValue(SettingsKeys::claudeAnswerFromIsland)
        && m_services.settings.boolValue(SettingsKeys::claudeApprovalAlerts);
    const auto sessions = m_state.summaries(m_services.clock.now());
    for (const auto &request : requests) {
        const auto session = std::find_if(sessions.begin(), sessions.end(),
            [&](const auto &each) { return each.id == request.sessionId; });
        const bool hostInFront = session != sessions.end()
            && ProcessQueries::hostIsFrontmost(
                session->pid, m_services.processes, m_services.windows);
        if (wait && !hostInFront) {
            m_permissions.add(request);
        } else {
            writeAnswer(request.id, ClaudeDecision::Pass);
        }
    }
}

void CodexMonitor::updateHookState()
{
    const auto state = HookInstallation::codexState(m_services.files,
        HookLocations::codex(m_locations.supportDirectory, m_locations.codexDirectory));
    const bool installed = state == HookState::Installed;
    const bool outdated = state == HookState::Outdated;
    if (installed == m_hooksInstalled && outdated == m_hooksOutdated) {
        return;
    }
    m_hooksInstalled = installed;
    m_hooksOutdated = outdated;
    onHooksChange();
}

void CodexMonitor::publish()
{
    const Date now = m_services.clock.now();
    auto summaries = m_state.summaries(now);
    for (const auto &request : m_permissions.pending(now)) {
        const auto session = std::find_if(summaries.begin(), summaries.end(),
            [&](const auto &each) { return each.id == request.sessionId; });
        // The session ended, or its wait was answered, dismissed or overtaken by later events.
        if (session == summaries.end()
            || session->status.kind != ClaudeSessionStatus::Kind::NeedsApproval) {
            m_permissions.remove(request.id);
        }
    }
    auto pending = m_permissions.pending(now);
    scheduleExpiry();
    if (summaries == m_summaries && pending == m_pendingRequests) {
        return;
    }
    m_summaries = std::move(summaries);
    m_pendingRequests = std::move(pending);
    onChange();
}

void CodexMonitor::scheduleExpiry()
{
    const auto expiry = m_permissions.nextExpiry();
    if (!m_running || !expiry) {
        m_expiryTask.cancel();
        return;
    }
    const Seconds delay = *expiry - m_services.clock.now();
    m_expiryTask = m_services.scheduler.after(
        std::max(delay, Seconds(0)) + Seconds(0.001), [this] { refresh(); });
}

void CodexMonitor::writeAnswer(std::string_view id, ClaudeDecision decision)
{
    ProtocolFiles::writeAnswer(m_services.files, answerFolder(), decision, id);
}

void CodexMonitor::answer(std::string_view id, ClaudeDecision decision)
{
    writeAnswer(id, decision);
    if (decision != ClaudeDecision::Pass) {
        // A pass leaves the wait in place: the terminal asks next.
        const auto request = std::find_if(m_pendingRequests.begin(), m_pendingRequests.end(),
            [&](const auto &each) { return each.id == id; });
        if (request != m_pendingRequests.end()) {
            m_state.approvalAnswered(request->sessionId);
        }
    }
    m_permissions.remove(id);
    publish();
}

void CodexMonitor::jump(std::string_view sessionId)
{
    const auto session = std::find_if(m_summaries.begin(), m_summaries.end(),
        [&](const auto &each) { return each.id == sessionId; });
    if (session != m_summaries.end() && session->pid > 0) {
        ProcessQueries::activateHost(session->pid, m_services.processes, m_services.windows);
    }
    m_state.markSeen(sessionId);
    m_state.dismissApproval(sessionId);
    publish();
}

void CodexMonitor::dismissApproval(std::string_view sessionId)
{
    m_state.dismissApproval(sessionId);
    publish();
}

void CodexMonitor::installHooks()
{
    HookInstallation::installCodex(m_services.files,
        HookLocations::codex(m_locations.supportDirectory, m_locations.codexDirectory));
    refresh();
}

void CodexMonitor::removeHooks()
{
    HookInstallation::removeCodex(m_services.files,
        HookLocations::codex(m_locations.supportDirectory, m_locations.codexDirectory));
    refresh();
}

} // namespace brimlet
