#include "core/agents/supportfolder/SupportFolderMemory.h"

#include "core/DateLimits.h"
#include "core/FoldersOnTheWay.h"
#include "core/text/Sha256.h"

#include <cctype>
#include <sstream>
#include <utility>

namespace brimlet {
namespace {

using Path = std::filesystem::path;

constexpr FileMode kRecordFolderMode = 0700;
constexpr FileMode kRecordMode = 0600;
constexpr FileMode kWritableByOthers = 0022;
constexpr std::size_t kDigestSize = 64;

bool isDigest(std::string_view text)
{
    if (text.size() != kDigestSize) {
        return false;
    }
    for (const char digit : text) {
        if (!std::isdigit(static_cast<unsigned char>(digit)) && (digit < 'a' || digit > 'f')) {
            return false;
        }
    }
    return true;
}

/// The record as written: one line per file, the digest of its path, a space and the digest of
/// what Brimlet wrote there. Digests only, so any path fits on a line and the file holds nothing
/// of the user's status line. Nothing when any line is not such a line.
std::optional<std::map<std::string, std::string>> parse(const std::string &text)
{
    std::map<std::string, std::string> entries;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        const std::string_view view = line;
        if (view.size() != 2 * kDigestSize + 1 || view[kDigestSize] != ' '
            || !isDigest(view.substr(0, kDigestSize)) || !isDigest(view.substr(kDigestSize + 1))) {
            return std::nullopt;
        }
        entries[line.substr(0, kDigestSize)] = line.substr(kDigestSize + 1);
    }
    return entries;
}

/// What the record knows \p file by: the digest of its path, with the links to its folder
/// followed, so that another path to the same folder (an XDG_DATA_HOME set since through a
/// link) finds what Brimlet recorded of the file there.
std::string keyOf(const FileSystem &fileSystem, const Path &file)
{
    return sha256Hex((fileSystem.resolveLinks(file.parent_path()) / file.filename()).string());
}

/// What an earlier Brimlet's record knew \p file by: the digest of its path as given.
std::string earlierKeyOf(const Path &file)
{
    return sha256Hex(file.string());
}

/// Whether nobody but the user can add, remove or rename what is in \p folder. Whoever could
/// rename a folder on the way could move a record away, or put a record of their own in its
/// place; so could the owner of a link to the folder.
bool isPrivateFolder(const FileSystem &fileSystem, const Path &folder)
{
    if (FoldersOnTheWay::firstFault(fileSystem, folder)) {
        return false;
    }
    const auto link = fileSystem.linkStatus(folder);
    if (!link || (link->kind == FileStatus::Kind::Link && !link->ownedByUs)) {
        return false;
    }
    const auto mode = fileSystem.mode(folder);
    return fileSystem.isDirectory(folder) && fileSystem.isOwnedByUs(folder) && mode
        && (*mode & kWritableByOthers) == 0;
}

} // namespace

SupportFolderMemory::SupportFolderMemory(Clock &wallClock,
    std::optional<std::filesystem::path> recordFile,
    std::vector<std::filesystem::path> earlierRecords)
    : m_wallClock(wallClock), m_recordFile(std::move(recordFile)),
      m_earlierRecordFiles(std::move(earlierRecords))
{
}

void SupportFolderMemory::forgetIfTheClockWentBack()
{
    const Date now = m_wallClock.now();
    if (m_lastLook && now < *m_lastLook) {
        m_verified.clear();
        // A change time may come again.
        m_looks.clear();
        for (auto &[file, version] : m_writtenAfresh) {
            version.reset();
        }
    }
    m_lastLook = now;
}

bool SupportFolderMemory::isVerified(const Path &file, const FileVersion &version)
{
    forgetIfTheClockWentBack();
    const auto found = m_verified.find(file);
    return found != m_verified.end() && found->second == version;
}

void SupportFolderMemory::verified(const Path &file, const FileVersion &version)
{
    forgetIfTheClockWentBack();
    const auto changed = dateSinceEpoch(std::chrono::seconds(version.changed.seconds),
        std::chrono::nanoseconds(version.changed.nanoseconds));
    // A write in the same tick of the file system's clock as the last change, after the read,
    // would leave the version as it is; so would any write while the clock stands behind the
    // file's change time. Such a file is read again at the next look, until its change settled.
    if (!changed || *changed + kSettledAfter > m_wallClock.now()) {
        m_verified.erase(file);
        return;
    }
    m_verified[file] = version;
}

bool SupportFolderMemory::wasWrittenAfresh(const Path &file) const
{
    return m_writtenAfresh.contains(file);
}

void SupportFolderMemory::writtenAfresh(const Path &file, std::optional<FileVersion> version)
{
    forgetIfTheClockWentBack();
    m_writtenAfresh[file] = version;
}

bool SupportFolderMemory::isAsWrittenAfresh(const Path &file, const FileVersion &version)
{
    forgetIfTheClockWentBack();
    const auto found = m_writtenAfresh.find(file);
    return found != m_writtenAfresh.end() && found->second == version;
}

const SupportFolderMemory::SetAsideFound *SupportFolderMemory::lastLookAt(
    const Path &folder, const FileVersion &version)
{
    forgetIfTheClockWentBack();
    const auto look = m_looks.find(folder);
    if (look == m_looks.end() || look->second.version != version
        || m_wallClock.now() - look->second.at >= kLookStandsFor) {
        return nullptr;
    }
    return &look->second.found;
}

const SupportFolderMemory::SetAsideFound &SupportFolderMemory::looked(
    const Path &folder, std::optional<FileVersion> version, SetAsideFound found)
{
    forgetIfTheClockWentBack();
    auto &look = m_looks[folder];
    found.look = ++m_lookCount;
    look = {version, m_wallClock.now(), std::move(found)};
    return look.found;
}

void SupportFolderMemory::wroteHeartbeat(
    const Path &folder, const FileVersion &before, const FileVersion &after)
{
    const auto look = m_looks.find(folder);
    if (look != m_looks.end() && look->second.version == before) {
        look->second.version = after;
    }
}

SupportFolderMemory::Found SupportFolderMemory::readRecord(
    const FileSystem &fileSystem, const Path &recordFile)
{
    const Path folder = recordFile.parent_path();
    // With no folder yet nothing was recorded, unless someone else could have moved it away.
    if (!fileSystem.linkStatus(folder)) {
        return {FoldersOnTheWay::firstFault(fileSystem, folder) ? Found::Kind::Untrusted
                                                                : Found::Kind::None};
    }
    // Whoever can write the record can make their own text match it: it is taken only from a
    // plain file of the user's alone, in a folder of the user's alone. Another user could also
    // have put a record where none was, so without one such a folder is no place to trust.
    if (!isPrivateFolder(fileSystem, folder)) {
        return {Found::Kind::Untrusted};
    }
    const auto status = fileSystem.linkStatus(recordFile);
    if (!status) {
        return {};
    }
    const bool trusted = status->kind == FileStatus::Kind::File && status->ownedByUs
        && (status->mode & kWritableByOthers) == 0;
    const auto text = trusted ? fileSystem.read(recordFile) : std::nullopt;
    auto entries = text ? parse(*text) : std::nullopt;
    if (!entries) {
        return {Found::Kind::Untrusted};
    }
    return {Found::Kind::Trusted, std::move(*entries)};
}

void SupportFolderMemory::read(const FileSystem &fileSystem)
{
    if (m_state != State::NotRead) {
        return;
    }
    m_state = State::Read;
    if (m_recordFile) {
        auto found = readRecord(fileSystem, *m_recordFile);
        if (found.kind == Found::Kind::Untrusted) {
            m_state = State::Untrusted;
        }
        m_record = std::move(found.entries);
    }
    for (const auto &earlier : m_earlierRecordFiles) {
        if (earlier == m_recordFile) {
            continue;
        }
        auto found = readRecord(fileSystem, earlier);
        switch (found.kind) {
        case Found::Kind::None:
            break;
        case Found::Kind::Trusted:
            m_earlierRecords.push_back(std::move(found.entries));
            break;
        case Found::Kind::Untrusted:
            m_earlierRecordUntrusted = true;
            break;
        }
    }
}

bool SupportFolderMemory::keepsRecordOf(const FileSystem &fileSystem, const Path &folder) const
{
    // Without a file, everything in the record was written by this memory.
    return !m_recordFile || fileSystem.linkStatus(folder / kRecordKept).has_value();
}

std::optional<std::string> SupportFolderMemory::earlierDigest(
    const FileSystem &fileSystem, const Path &file, const std::string &digest) const
{
    const std::string keys[] = {keyOf(fileSystem, file), earlierKeyOf(file)};
    std::optional<std::string> found;
    const auto lookIn = [&](const Entries &entries) {
        for (const auto &key : keys) {
            const auto entry = entries.find(key);
            // One that differs is kept: an earlier Brimlet may have saved these bytes once, and
            // other bytes since.
            if (entry != entries.end() && (!found || *found == digest)) {
                found = entry->second;
            }
        }
    };
    // An earlier Brimlet kept its record where this one keeps its own, and left no mark.
    lookIn(m_record);
    for (const auto &entries : m_earlierRecords) {
        lookIn(entries);
    }
    return found;
}

SupportFolderMemory::Record SupportFolderMemory::compare(
    const FileSystem &fileSystem, const Path &file, std::string_view contents)
{
    read(fileSystem);
    if (m_state == State::Untrusted) {
        return Record::Untrusted;
    }
    const std::string digest = sha256Hex(contents);
    if (keepsRecordOf(fileSystem, file.parent_path())) {
        const auto found = m_record.find(keyOf(fileSystem, file));
        if (found != m_record.end()) {
            return found->second == digest ? Record::Matches : Record::Differs;
        }
    }
    if (const auto earlier = earlierDigest(fileSystem, file, digest)) {
        return *earlier == digest ? Record::Missing : Record::Differs;
    }
    return m_earlierRecordUntrusted ? Record::Untrusted : Record::Missing;
}

bool SupportFolderMemory::write(FileSystem &fileSystem, const Entries &entries)
{
    if (!m_recordFile) {
        return true;
    }
    if (!fileSystem.createFolders(m_recordFile->parent_path(), kRecordFolderMode)
        || !isPrivateFolder(fileSystem, m_recordFile->parent_path())) {
        return false;
    }
    std::string text;
    for (const auto &[path, contents] : entries) {
        text += path + " " + contents + "\n";
    }
    if (!fileSystem.writeAtomically(*m_recordFile, text, kRecordMode)) {
        return false;
    }
    // A file system that keeps no permissions takes the mode without an error and leaves the
    // record open to all, where the next start could not trust it.
    const auto status = fileSystem.linkStatus(*m_recordFile);
    return status && status->kind == FileStatus::Kind::File && status->ownedByUs
        && (status->mode & kWritableByOthers) == 0;
}

bool SupportFolderMemory::markRecordKept(FileSystem &fileSystem, const Path &folder)
{
    if (!m_recordFile || fileSystem.linkStatus(folder / kRecordKept)) {
        return true;
    }
    return fileSystem.writeAtomically(folder / kRecordKept,
        "Brimlet keeps the record of the status line saved here in " + m_recordFile->string()
            + ".\n",
        kRecordMode);
}

bool SupportFolderMemory::record(
    FileSystem &fileSystem, const Path &file, std::string_view contents)
{
    read(fileSystem);
    // A record that cannot be trusted is replaced: nothing in it counts.
    auto entries = m_state == State::Untrusted ? Entries() : m_record;
    entries[keyOf(fileSystem, file)] = sha256Hex(contents);
    // Marked before the record is written: a record lost without the mark would let the next
    // start adopt whatever the file holds then.
    if (!markRecordKept(fileSystem, file.parent_path()) || !write(fileSystem, entries)) {
        return false;
    }
    m_record = std::move(entries);
    m_state = State::Read;
    return true;
}

bool SupportFolderMemory::adopt(FileSystem &fileSystem, const Path &file, std::string_view contents)
{
    read(fileSystem);
    // What an earlier Brimlet recorded goes into this one's record, with its mark: should the
    // earlier record go, the file is still judged by these bytes. Where the record cannot be
    // written first, the next check would find the file without a record again.
    return earlierDigest(fileSystem, file, sha256Hex(contents)) == sha256Hex(contents)
        && record(fileSystem, file, contents);
}

void SupportFolderMemory::forget(FileSystem &fileSystem, const Path &file)
{
    m_verified.erase(file);
    read(fileSystem);
    if (m_state == State::Untrusted) {
        return;
    }
    // Also what an earlier Brimlet recorded there, under the path as given.
    const auto erased =
        m_record.erase(keyOf(fileSystem, file)) + m_record.erase(earlierKeyOf(file));
    if (erased == 0) {
        return;
    }
    // A stale line does no harm: it names a file that is not there.
    write(fileSystem, m_record);
}

} // namespace brimlet
