#include "core/agents/CodexMonitor.h"

#include "core/FileSystem.h"
#include "core/agents/CodexHookEvent.h"
#include "core/agents/ProcessQueries.h"
#include "core/agents/SpoolEntry.h"
#include "core/agents/SpoolNames.h"
#include "core/agents/supportfolder/HookInstallation.h"
#include "core/agents/supportfolder/SupportDirectory.h"

#include <algorithm>

namespace brimlet {

CodexMonitor::Locations CodexMonitor::Locations::standard(const std::filesystem::path &home,
    const std::filesystem::path &supportDirectory, const std::filesystem::path &jsonValueTool)
{
    return {home, supportDirectory, home / ".codex", jsonValueTool};
}

CodexMonitor::CodexMonitor(Locations locations, AgentServices services)
    : m_locations(std::move(locations)), m_services(services),
      m_desk(services,
          {.supportDirectory = m_locations.supportDirectory,
              .spoolFolder = m_locations.supportDirectory / SupportDirectory::kCodexSpool,
              .jsonValueTool = m_locations.jsonValueTool,
              .answerFolder = m_locations.supportDirectory / SupportDirectory::kCodexAnswers,
              .summaries = [this](Date now) { return m_state.summaries(now); },
              .markSeen = [this](std::string_view id) { m_state.markSeen(id); },
              .dismissApproval = [this](std::string_view id) { m_state.dismissApproval(id); },
              // The session ended, or its wait was answered, dismissed or overtaken by later
              // events.
              .hasMovedOn =
                  [](const ClaudePermissionRequest &request,
                      const std::vector<ClaudeSessionSummary> &sessions) {
                      const auto session = std::find_if(sessions.begin(), sessions.end(),
                          [&](const auto &each) { return each.id == request.sessionId; });
                      return session == sessions.end()
                          || session->status.kind != ClaudeSessionStatus::Kind::NeedsApproval;
                  },
              // A pass leaves the wait in place: the terminal asks next.
              .answered =
                  [this](const ClaudePermissionRequest &request, ClaudeDecision decision) {
                      if (decision != ClaudeDecision::Pass) {
                          m_state.approvalAnswered(request.sessionId);
                      }
                  },
              .refresh = [this] { refresh(); },
              .changed = onChange,
              .hooksChanged = onHooksChange})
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

void CodexMonitor::start()
{
    m_desk.start();
    m_usage->loadToday();
    // Codex's own folder is not watched: it holds no session files.
    m_watch = m_services.watcher.watch(spoolFolder(), [this] { refresh(); });
}

void CodexMonitor::stop()
{
    m_desk.stop();
    m_watch.reset();
}

void CodexMonitor::refresh()
{
    // Requests from a folder others can write to are not ours to show or answer.
    const auto requests =
        m_desk.checkSupportFolder() ? readSpool() : std::vector<ClaudePermissionRequest>{};
    const Date now = m_services.clock.now();
    // The process table is scanned only while there are sessions to check against it.
    if (!m_state.summaries(now).empty()) {
        m_state.reconcile(ProcessQueries::runningClients(m_services.processes), now);
    }
    m_state.removeDead([this](ProcessId pid) { return m_services.processes.isAlive(pid); });
    m_usage->refresh();
    m_desk.update(requests,
        HookInstallation::codexState(m_services.files,
            HookLocations::codex(m_locations.supportDirectory, m_locations.codexDirectory)));
}

std::vector<ClaudePermissionRequest> CodexMonitor::readSpool()
{
    std::vector<ClaudePermissionRequest> requests;
    const Date cutoff = m_services.clock.now() - toDateDuration(RequestDesk::kEventMaxAge);
    for (const auto &entry : SpoolEntry::list(m_services.files, spoolFolder())) {
        const auto name = CodexSpoolName::parse(entry.name);
        if (name && name->kind == CodexSpoolName::Kind::Permission) {
            std::optional<CodexHookEvent> event;
            auto request = m_desk.readRequest(entry, name->id, [&](std::string_view bytes) {
                auto parsed = ClaudePermissionRequest::parse(
                    bytes, name->id, entry.time, m_locations.home.string());
                if (parsed) {
                    parsed->agent = AgentKind::Codex;
                    // The request also tells which client asks and where it works.
                    event = CodexHookEvent::parse(bytes, entry.time, name->pid);
                }
                return parsed;
            });
            if (request) {
                if (event) {
                    m_state.apply(*event);
                }
                m_state.needsApproval(
                    request->sessionId, approvalMessage(request->tool), entry.time);
                requests.push_back(std::move(*request));
            }
            // The desk keeps its file or has removed it.
            continue;
        }
        if (name && !(entry.time < cutoff)) {
            if (const auto bytes = m_services.files.read(entry.path)) {
                if (const auto event = CodexHookEvent::parse(*bytes, entry.time, name->pid)) {
                    m_state.apply(*event);
                }
            }
        }
        m_services.files.remove(entry.path);
    }
    return requests;
}

bool CodexMonitor::hooksAvoidTheConfiguredPath() const
{
    return HookInstallation::codexHooksAvoidTheConfiguredPath(m_services.files,
        HookLocations::codex(m_locations.supportDirectory, m_locations.codexDirectory));
}

void CodexMonitor::installHooks()
{
    HookInstallation::installCodex(m_services.files,
        HookLocations::codex(m_locations.supportDirectory, m_locations.codexDirectory),
        m_locations.jsonValueTool, m_desk.supportFolderMemory());
    refresh();
}

void CodexMonitor::removeHooks()
{
    HookInstallation::removeCodex(m_services.files,
        HookLocations::codex(m_locations.supportDirectory, m_locations.codexDirectory));
    refresh();
}

} // namespace brimlet
