#include "core/agents/ClaudeMonitor.h"

#include "core/FileSystem.h"
#include "core/agents/SpoolEntry.h"
#include "core/agents/SpoolNames.h"
#include "core/agents/supportfolder/HookInstallation.h"
#include "core/agents/supportfolder/SupportDirectory.h"
#include "core/usage/FolderTreeWatcher.h"

#include <algorithm>

namespace brimlet {

ClaudeMonitor::Locations ClaudeMonitor::Locations::standard(const std::filesystem::path &home,
    const std::filesystem::path &supportDirectory, const std::filesystem::path &jsonValueTool)
{
    const auto claudeFolder = home / ".claude";
    return {home, supportDirectory, claudeFolder / "sessions", claudeFolder / "settings.json",
        claudeFolder / "projects", jsonValueTool};
}

ClaudeMonitor::ClaudeMonitor(Locations locations, AgentServices services)
    : m_locations(std::move(locations)), m_services(services),
      m_desk(services,
          {.supportDirectory = m_locations.supportDirectory,
              .spoolFolder = m_locations.supportDirectory / SupportDirectory::kClaudeSpool,
              .jsonValueTool = m_locations.jsonValueTool,
              .answerFolder = m_locations.supportDirectory / SupportDirectory::kClaudeAnswers,
              .summaries = [this](Date now) { return m_state.summaries(now); },
              .markSeen = [this](std::string_view id) { m_state.markSeen(id); },
              .dismissApproval = [this](std::string_view id) { m_state.dismissApproval(id); },
              .hasMovedOn = [this](const ClaudePermissionRequest &request,
                                const auto &) { return hasMovedOn(request); },
              // A pass leaves the wait in place: the terminal asks next.
              .answered =
                  [this](const ClaudePermissionRequest &request, ClaudeDecision decision) {
                      if (decision != ClaudeDecision::Pass) {
                          m_state.requestAnswered(request.sessionId, m_services.clock.now());
                      }
                  },
              .refresh = [this] { refresh(); },
              .changed = onChange,
              .hooksChanged = onHooksChange})
{
    m_usage = std::make_unique<ClaudeUsageMonitor>(
        m_locations.supportDirectory / SupportDirectory::kStatusLine, m_locations.projectsDirectory,
        m_services.files, m_services.transcripts, m_services.clock, m_services.scheduler,
        m_services.calendar, [this] { return m_liveSessionIds; }, m_services.transcriptWatcher);
}

ClaudeMonitor::~ClaudeMonitor() = default;

std::filesystem::path ClaudeMonitor::spoolFolder() const
{
    return m_locations.supportDirectory / SupportDirectory::kClaudeSpool;
}

void ClaudeMonitor::start()
{
    m_desk.start();
    m_usage->loadToday();
    // A second start replaces the watchers rather than adding to them.
    m_watches.clear();
    m_sessionsWatch.reset();
    m_sessionsAncestorWatch.reset();
    watchSessions();
    watch(spoolFolder());
}

void ClaudeMonitor::stop()
{
    m_desk.stop();
    m_watches.clear();
    m_sessionsWatch.reset();
    m_sessionsAncestorWatch.reset();
}

void ClaudeMonitor::watchSessions()
{
    if (!m_desk.isRunning() || m_sessionsWatch) {
        return;
    }
    m_sessionsWatch =
        m_services.watcher.watch(m_locations.sessionsDirectory, [this] { refresh(); });
    if (m_sessionsWatch) {
        m_sessionsAncestorWatch.reset();
        return;
    }
    // A new user has no sessions folder yet. Watching Claude Code's own folder brings a refresh
    // when the sessions folder appears. Above it lies the home folder, whose every change would
    // cost a refresh: while Claude Code's folder is missing, the 2-second loop looks instead.
    const std::filesystem::path claudeFolder = m_locations.sessionsDirectory.parent_path();
    if (!m_services.files.isDirectory(claudeFolder)) {
        m_sessionsAncestorWatch.reset();
        return;
    }
    if (!m_sessionsAncestorWatch) {
        m_sessionsAncestorWatch = m_services.watcher.watch(claudeFolder, [this] { refresh(); });
    }
}

void ClaudeMonitor::watch(const std::filesystem::path &folder)
{
    if (auto watch = m_services.watcher.watch(folder, [this] { refresh(); })) {
        m_watches.push_back(std::move(watch));
    }
}

void ClaudeMonitor::refresh()
{
    watchSessions();
    // Requests from a folder others can write to are not ours to show or answer.
    const auto requests =
        m_desk.checkSupportFolder() ? readSpool() : std::vector<ClaudePermissionRequest>{};
    m_sessionFiles = readSessionFiles();
    if (m_services.files.exists(m_locations.sessionsDirectory)) {
        std::set<std::string> ids;
        for (const auto &file : m_sessionFiles) {
            ids.insert(file.sessionId);
        }
        m_liveSessionIds = std::move(ids);
    } else {
        m_liveSessionIds.reset();
    }
    m_state.update(m_sessionFiles, m_services.clock.now());
    m_usage->refresh();
    m_desk.update(requests,
        HookInstallation::claudeState(m_services.files,
            HookLocations::claude(m_locations.supportDirectory, m_locations.settingsFile)));
}

std::vector<ClaudePermissionRequest> ClaudeMonitor::readSpool()
{
    std::vector<ClaudePermissionRequest> requests;
    const Date cutoff = m_services.clock.now() - toDateDuration(RequestDesk::kEventMaxAge);
    for (const auto &entry : SpoolEntry::list(m_services.files, spoolFolder())) {
        const auto name = ClaudeSpoolName::parse(entry.name);
        if (name && name->kind == ClaudeSpoolName::Kind::Permission) {
            auto request = m_desk.readRequest(entry, name->id, [&](std::string_view bytes) {
                return ClaudePermissionRequest::parse(
                    bytes, name->id, entry.time, m_locations.home.string());
            });
            if (request) {
                m_state.requestArrived(request->sessionId);
                requests.push_back(std::move(*request));
            }
            // The desk keeps its file or has removed it.
            continue;
        }
        if (name && name->kind == ClaudeSpoolName::Kind::Event && !(entry.time < cutoff)) {
            if (const auto bytes = m_services.files.read(entry.path)) {
                if (const auto event = ClaudeHookEvent::parse(*bytes, entry.time)) {
                    m_state.apply(*event);
                }
            }
        }
        // Every other entry goes, read or not, so nothing is handled twice.
        m_services.files.remove(entry.path);
    }
    return requests;
}

std::vector<ClaudeSessionFile> ClaudeMonitor::readSessionFiles()
{
    // Only the files the watch names are read again; without one, or when it cannot tell, all
    // of them are.
    if (m_services.transcriptWatcher && !m_sessionFilesWatch) {
        m_sessionFilesWatch = m_services.transcriptWatcher->watch(m_locations.sessionsDirectory, 1);
    }
    auto changes = m_sessionFilesWatch ? m_sessionFilesWatch->take() : FolderTreeChanges{true, {}};
    std::map<std::string, ClaudeSessionFile, std::less<>> readable;
    std::vector<std::string> names;
    if (changes.rescan || !m_sessionFilesListed) {
        m_sessionFilesListed = true;
        names = m_services.files.list(m_locations.sessionsDirectory);
    } else {
        readable = m_lastReadable;
        for (const auto &path : changes.files) {
            names.push_back(path.filename().string());
        }
    }
    for (const auto &name : names) {
        if (!name.ends_with(".json")) {
            continue;
        }
        const auto bytes = m_services.files.read(m_locations.sessionsDirectory / name);
        if (!bytes) {
            readable.erase(name);
            continue;
        }
        if (auto file = ClaudeSessionFile::parse(*bytes)) {
            readable[name] = std::move(*file);
        } else if (const auto last = m_lastReadable.find(name); last != m_lastReadable.end()) {
            // Caught half written: the session is as it was, not gone for one refresh.
            readable[name] = last->second;
        }
    }
    m_lastReadable = std::move(readable);
    std::vector<ClaudeSessionFile> files;
    for (const auto &[name, file] : m_lastReadable) {
        // Claude Code may leave the file of an ended session behind.
        if (m_services.processes.isAlive(file.pid)) {
            files.push_back(file);
        }
    }
    return files;
}

bool ClaudeMonitor::hasMovedOn(const ClaudePermissionRequest &request) const
{
    // The agent that asked is gone: nobody is left to take an answer.
    if (m_state.hasEnded(request.sessionId)) {
        return true;
    }
    const auto file = std::find_if(m_sessionFiles.begin(), m_sessionFiles.end(),
        [&](const auto &each) { return each.sessionId == request.sessionId; });
    // The session left its busy or waiting state after the request came.
    return file != m_sessionFiles.end() && !file->isBusy && !file->waitingFor && file->statusSince
        && *file->statusSince > request.receivedAt;
}

void ClaudeMonitor::installHooks()
{
    HookInstallation::installClaude(m_services.files,
        HookLocations::claude(m_locations.supportDirectory, m_locations.settingsFile),
        m_locations.jsonValueTool, m_desk.supportFolderMemory());
    m_unreadSavedStatusLine.reset();
    refresh();
}

bool ClaudeMonitor::hooksAvoidTheConfiguredPath() const
{
    return HookInstallation::claudeHooksAvoidTheConfiguredPath(m_services.files,
        HookLocations::claude(m_locations.supportDirectory, m_locations.settingsFile));
}

void ClaudeMonitor::removeHooks()
{
    const auto removal = HookInstallation::removeClaude(m_services.files,
        HookLocations::claude(m_locations.supportDirectory, m_locations.settingsFile),
        m_desk.supportFolderMemory());
    // Nothing on disk tells of it afterwards: the folder cannot be read, and the settings file
    // no longer names it.
    if (removal.statusLine == StatusLineRestore::CannotBeRead) {
        m_unreadSavedStatusLine =
            m_locations.supportDirectory / SupportDirectory::kStatusLineOriginal;
    } else if (removal.removed) {
        m_unreadSavedStatusLine.reset();
    }
    refresh();
}

} // namespace brimlet
