#include "core/agents/RequestDesk.h"

#include "core/FileIdentity.h"
#include "core/agents/Heartbeat.h"
#include "core/agents/ProcessQueries.h"
#include "core/agents/ProtocolFiles.h"
#include "core/agents/SpoolNames.h"
#include "core/agents/supportfolder/SetAside.h"
#include "core/settings/SettingsKeys.h"
#include "core/settings/SettingsStore.h"
#include "core/text/Sha256.h"

#include <algorithm>
#include <set>
#include <system_error>
#include <utility>

namespace brimlet {

RequestDesk::RequestDesk(AgentServices services, Agent agent)
    : m_services(services), m_agent(std::move(agent)),
      m_ownFolderMemory(services.wallClock, std::nullopt),
      m_folderMemory(
          services.supportFolderMemory ? *services.supportFolderMemory : m_ownFolderMemory),
      m_loop(services.scheduler, kLoopInterval, [this] { refreshAndBeat(); })
{
}

void RequestDesk::start()
{
    // Only one Brimlet runs per user, so before either desk has started no temporary file is
    // being written by Brimlet, and the scripts' own are swept once old enough.
    const bool first = !m_services.heartbeat.isRunning();
    if (checkSupportFolder()) {
        m_services.files.createFolders(m_agent.spoolFolder, SupportDirectory::kFolderMode);
        if (first) {
            SupportDirectory::removeLeftoverTemporaryFiles(
                m_services.files, m_agent.supportDirectory, m_services.clock.now());
        }
    }
    if (!m_running) {
        m_services.heartbeat.start();
    }
    m_running = true;
    refreshAndBeat();
    m_loop.start();
}

void RequestDesk::refreshAndBeat()
{
    m_agent.refresh();
    keepHeartbeat();
}

void RequestDesk::stop()
{
    if (m_running) {
        m_services.heartbeat.stop();
    }
    m_loop.stop();
    m_expiryTask.cancel();
    m_running = false;
}

bool RequestDesk::checkSupportFolder()
{
    // Requests held already were read while the folder passed, and their scripts wait on: they
    // stay until their wait is over, so the user can answer once the folder is mended. Nothing
    // new is read meanwhile, and an answer checks the folder before anything is written.
    auto found = SupportDirectory::makePrivate(
        m_services.files, m_agent.supportDirectory, m_agent.jsonValueTool, m_folderMemory);
    const auto &setAside =
        SetAside::entries(m_services.files, m_agent.supportDirectory, m_folderMemory);
    const bool savedStatusLine =
        m_services.files.exists(m_agent.supportDirectory / SupportDirectory::kStatusLineOriginal);
    // There may be thousands of them: compared only when the folder was looked at again.
    const bool othersChanged =
        setAside.look != m_setAsideLook && takeSetAsideOfOthers(setAside.others);
    m_setAsideLook = setAside.look;
    if (found != m_supportFolderFault || setAside.users != m_setAsideFiles
        || savedStatusLine != m_hasSavedStatusLine || othersChanged) {
        m_supportFolderFault = std::move(found);
        m_setAsideFiles = setAside.users;
        m_hasSavedStatusLine = savedStatusLine;
        m_agent.hooksChanged();
    }
    // Kept as soon as the folder passed, before the refresh that checks it reads anything: on a
    // busy machine the rest of a refresh can take seconds, and the scripts turn away from a
    // heartbeat a few seconds old. A refresh a watched folder brought beats too, while the
    // loop's own turn may wait behind other work.
    keepHeartbeat();
    return !m_supportFolderFault;
}

bool RequestDesk::takeSetAsideOfOthers(const std::vector<std::string> &names)
{
    std::vector<std::filesystem::path> paths;
    for (const auto &name : names) {
        paths.push_back(m_agent.supportDirectory / name);
    }
    if (paths == m_setAsideOfOthers.paths) {
        return false;
    }
    // Whose they are is looked up only when they change: there may be thousands of them.
    std::set<std::string> owners;
    for (const auto &path : paths) {
        if (auto owner = m_services.files.ownerName(path)) {
            owners.insert(std::move(*owner));
        }
    }
    m_setAsideOfOthers = {std::move(paths), {owners.begin(), owners.end()}};
    return true;
}

void RequestDesk::keepHeartbeat()
{
    if (!m_running) {
        return;
    }
    // The scripts send requests only while the heartbeat is fresh: none while no answer could
    // be written or trusted.
    if (m_supportFolderFault) {
        m_services.heartbeat.withdraw();
        return;
    }
    // Brimlet's own change of the folder at every beat leaves what was found set aside in it as
    // it was.
    const auto before = SupportDirectory::folderVersion(m_services.files, m_agent.supportDirectory);
    if (!m_services.heartbeat.beat() || !before) {
        return;
    }
    if (const auto after =
            SupportDirectory::folderVersion(m_services.files, m_agent.supportDirectory)) {
        m_folderMemory.wroteHeartbeat(m_agent.supportDirectory, *before, *after);
    }
}

std::optional<ClaudePermissionRequest> RequestDesk::readRequest(
    const SpoolEntry &entry, std::string_view id, const RequestParse &parse)
{
    // Held: its file stays until the request leaves.
    if (m_permissions.holds(id)) {
        return std::nullopt;
    }
    const auto letGo = m_letGo.find(id);
    const bool taken = letGo != m_letGo.end() && letGo->second == entry.time;
    // Over: nobody can answer it any more, so it never shows, and its session is not marked.
    if (taken || ClaudePermissions::isOver(entry.time, m_services.clock.now())) {
        m_services.files.remove(entry.path);
        return std::nullopt;
    }
    // Looked at before its lock is asked about: a file put in its place after this look is
    // another file at every later look, whoever locks it, and its request is handed back.
    const auto status = m_services.files.linkStatus(entry.path);
    std::optional<ClaudePermissionRequest> request;
    switch (m_services.files.lockHolders(entry.path)) {
    case LockHolders::None:
        // Its script has ended, given up or been killed: whatever the file's times say (anyone
        // who can write it moves them), nobody waits for an answer.
        m_services.files.remove(entry.path);
        return std::nullopt;
    case LockHolders::Some:
        if (!status || status->kind != FileStatus::Kind::File) {
            break;
        }
        if (const auto bytes = m_services.files.read(entry.path)) {
            request = parse(*bytes);
            if (request) {
                // Of the very bytes shown: the script takes no answer to any others.
                request->digest = sha256Hex(*bytes);
                request->spooledFile = FileIdentity{status->version.device, status->version.inode};
            }
        }
        break;
    case LockHolders::Unknown:
        // Shown, it could be a request nobody waits for; handed to the terminal, a script that
        // still waits asks there at once, and nothing is lost.
        break;
    }
    if (!request) {
        pass(id);
        m_services.files.remove(entry.path);
    }
    return request;
}

void RequestDesk::pass(std::string_view id)
{
    write(id, ClaudeDecision::Pass, {});
}

std::filesystem::path RequestDesk::spoolFile(std::string_view id) const
{
    return m_agent.spoolFolder / permissionSpoolName(id);
}

void RequestDesk::letGo(const ClaudePermissionRequest &request)
{
    m_letGo.insert_or_assign(request.id, request.receivedAt);
    // A folder that fails its check is left as it was found: the file goes at the first read
    // once the folder passes again.
    if (!m_supportFolderFault) {
        m_services.files.remove(spoolFile(request.id));
    }
}

void RequestDesk::update(const std::vector<ClaudePermissionRequest> &requests, HookState hooks)
{
    if (!m_supportFolderFault) {
        dropUnwaited();
    }
    take(requests);
    if (!m_supportFolderFault) {
        ProtocolFiles::removeStaleAnswers(
            m_services.files, m_agent.answerFolder, m_services.clock.now());
    }
    setHookState(hooks);
    publish();
}

void RequestDesk::take(const std::vector<ClaudePermissionRequest> &requests)
{
    if (requests.empty()) {
        return;
    }
    const bool wait = m_services.islandAnswersRequests
        && m_services.settings.boolValue(SettingsKeys::claudeAnswerFromIsland)
        && m_services.settings.boolValue(SettingsKeys::claudeApprovalAlerts);
    const auto sessions = m_agent.summaries(m_services.clock.now());
    for (const auto &request : requests) {
        const auto session = std::find_if(sessions.begin(), sessions.end(),
            [&](const auto &each) { return each.id == request.sessionId; });
        // A session we do not know yet has no host to ask about, and one whose client is a
        // guess may have asked from a window behind: the island takes it.
        const bool hostInFront = session != sessions.end() && !session->pidIsGuess
            && ProcessQueries::hostIsFrontmost(
                session->pid, m_services.processes, m_services.windows);
        if (wait && !hostInFront) {
            m_permissions.add(request);
        } else {
            pass(request.id);
            letGo(request);
        }
    }
}

void RequestDesk::dropUnwaited()
{
    // The scripts hold a lock on their request's file until they end, however they end, so a
    // request whose script ended, gave up or was killed leaves at the next refresh. The lock is
    // asked about before the file is looked at: a file put in its place before the look is
    // found there, whatever the ask saw.
    std::vector<ClaudePermissionRequest> ended;
    std::vector<ClaudePermissionRequest> replaced;
    for (const auto &request : m_permissions.requests()) {
        const auto holders = m_services.files.lockHolders(spoolFile(request.id));
        switch (lookAtSpoolFile(request)) {
        case SpoolFileLook::TheOneRead:
            // An ask that cannot tell (out of descriptors, interrupted) says nothing of a script
            // that was seen waiting: the request stays until its own wait ends.
            if (holders == LockHolders::None) {
                ended.push_back(request);
            }
            break;
        case SpoolFileLook::NotTheOneRead:
            // Whoever holds a lock on what stands there now, the script that spooled the file
            // read may still wait for an answer the island no longer gives.
            replaced.push_back(request);
            break;
        case SpoolFileLook::Untold:
            // A look that fails (an I/O error, a stale handle on NFS) tells nothing either.
            break;
        }
    }
    for (const auto &request : replaced) {
        pass(request.id);
        m_permissions.remove(request.id);
        letGo(request);
    }
    for (const auto &request : ended) {
        m_permissions.remove(request.id);
        letGo(request);
    }
}

RequestDesk::SpoolFileLook RequestDesk::lookAtSpoolFile(
    const ClaudePermissionRequest &request) const
{
    const auto isMissing = [](const std::error_code &error) {
        return error == std::errc::no_such_file_or_directory || error == std::errc::not_a_directory;
    };
    const auto file = spoolFile(request.id);
    std::error_code error;
    const auto status = m_services.files.linkStatus(file, error);
    if (!status) {
        return isMissing(error) ? SpoolFileLook::NotTheOneRead : SpoolFileLook::Untold;
    }
    if (status->kind != FileStatus::Kind::File
        || (request.spooledFile
            && *request.spooledFile
                != FileIdentity{status->version.device, status->version.inode})) {
        return SpoolFileLook::NotTheOneRead;
    }
    // Opened for reading only: its close is nothing the spool's watch wakes the monitor for.
    const auto bytes = m_services.files.read(file, error);
    if (!bytes) {
        return isMissing(error) ? SpoolFileLook::NotTheOneRead : SpoolFileLook::Untold;
    }
    return sha256Hex(*bytes) == request.digest ? SpoolFileLook::TheOneRead
                                               : SpoolFileLook::NotTheOneRead;
}

void RequestDesk::setHookState(HookState state)
{
    if (state == m_hookState) {
        return;
    }
    m_hookState = state;
    m_agent.hooksChanged();
}

void RequestDesk::publish()
{
    const Date now = m_services.clock.now();
    auto summaries = m_agent.summaries(now);
    for (const auto &request : m_permissions.takeExpired(now)) {
        letGo(request);
    }
    for (const auto &request : m_permissions.pending(now)) {
        if (m_agent.hasMovedOn(request, summaries)) {
            m_permissions.remove(request.id);
            letGo(request);
        }
    }
    // Once its wait is over a file is removed unread anyway.
    std::erase_if(m_letGo,
        [&](const auto &request) { return ClaudePermissions::isOver(request.second, now); });
    auto pending = m_permissions.pending(now);
    std::erase_if(m_answerFailures, [&](const auto &failure) {
        return std::none_of(pending.begin(), pending.end(),
            [&](const auto &request) { return request.id == failure.first; });
    });
    scheduleExpiry();
    if (summaries == m_summaries && pending == m_pendingRequests
        && m_answerFailures == m_publishedAnswerFailures) {
        return;
    }
    m_summaries = std::move(summaries);
    m_pendingRequests = std::move(pending);
    m_publishedAnswerFailures = m_answerFailures;
    m_agent.changed();
}

void RequestDesk::scheduleExpiry()
{
    const auto expiry = m_permissions.nextExpiry();
    if (!m_running || !expiry) {
        m_expiryTask.cancel();
        return;
    }
    // Refresh when the first held request expires, so the island drops it as its script gives
    // up rather than up to a loop period later.
    const Seconds delay = *expiry - m_services.clock.now();
    m_expiryTask = m_services.scheduler.after(
        std::max(delay, Seconds(0)) + Seconds(0.001), [this] { m_agent.refresh(); });
}

std::optional<AnswerFailure> RequestDesk::write(
    std::string_view id, ClaudeDecision decision, std::string_view digest)
{
    return ProtocolFiles::writeAnswer(m_services.files, m_agent.answerFolder, m_agent.jsonValueTool,
        m_folderMemory, decision, id, digest);
}

bool RequestDesk::answer(std::string_view id, ClaudeDecision decision)
{
    const auto &held = m_permissions.requests();
    const auto heldRequest =
        std::find_if(held.begin(), held.end(), [&](const auto &each) { return each.id == id; });
    // Only a request the desk read is answered by the bytes it read; an answer to any other
    // names none, and no script takes it for an allow or a deny.
    const std::string digest = heldRequest != held.end() ? heldRequest->digest : std::string();
    if (auto failure = write(id, decision, digest)) {
        // The script is still waiting and its agent has not heard: the request stays for the
        // user to answer again, and the island says why.
        m_answerFailures.insert_or_assign(std::string(id), std::move(*failure));
        publish();
        return false;
    }
    const auto request = std::find_if(m_pendingRequests.begin(), m_pendingRequests.end(),
        [&](const auto &each) { return each.id == id; });
    if (request != m_pendingRequests.end() && m_agent.answered) {
        m_agent.answered(*request, decision);
    }
    // Only with its answer written: a request whose answer failed stays, and so does its file
    // for a copy started after this one.
    for (const auto &each : m_permissions.requests()) {
        if (each.id == id) {
            letGo(each);
            break;
        }
    }
    m_permissions.remove(id);
    publish();
    return true;
}

std::optional<AnswerFailure> RequestDesk::answerFailure(std::string_view id) const
{
    const auto failure = m_publishedAnswerFailures.find(id);
    if (failure == m_publishedAnswerFailures.end()) {
        return std::nullopt;
    }
    return failure->second;
}

void RequestDesk::jump(std::string_view sessionId)
{
    const auto session = std::find_if(m_summaries.begin(), m_summaries.end(),
        [&](const auto &each) { return each.id == sessionId; });
    // A session that names no process has no host to look for.
    if (session != m_summaries.end() && session->pid > 0) {
        ProcessQueries::activateHost(session->pid, m_services.processes, m_services.windows);
    }
    m_agent.markSeen(sessionId);
    m_agent.dismissApproval(sessionId);
    publish();
}

void RequestDesk::dismissApproval(std::string_view sessionId)
{
    m_agent.dismissApproval(sessionId);
    publish();
}

} // namespace brimlet
