#pragma once

#include "core/Clock.h"
#include "core/FileSystem.h"

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace brimlet {

/// What the support folder's check keeps from one look to the next: which large files it last
/// found holding Brimlet's own bytes, so that it reads such a file again only once the file
/// changed, and which it already wrote afresh in this run; and the record of the saved status line
/// Brimlet wrote, which it has no copy of to write again. One for both monitors and the
/// installers. Main thread only.
class SupportFolderMemory
{
public:
    /// A file changed this recently may change again within the same tick of the file system's
    /// clock, which would leave its version as it was: it is read again at the next look. Some
    /// file systems keep times in steps of two seconds.
    static constexpr std::chrono::seconds kSettledAfter{2};

    /// \p wallClock is the system clock, which the file system's change times follow.
    /// \p recordFile, outside the support folder in a folder nobody else can write to, keeps the
    /// record across runs; without one the record lasts as long as this memory. Its place must not
    /// follow the environment: a record looked for elsewhere is a record lost.
    SupportFolderMemory(Clock &wallClock, std::optional<std::filesystem::path> recordFile);
    SupportFolderMemory(const SupportFolderMemory &) = delete;
    SupportFolderMemory &operator=(const SupportFolderMemory &) = delete;

    /// Whether \p file was last found holding Brimlet's bytes while it had \p version. Once the
    /// wall clock went back, nothing is: it passes again through the times files were changed
    /// at, and a write at such a time leaves a file's version as it was.
    bool isVerified(const std::filesystem::path &file, const FileVersion &version);
    /// \p file holds Brimlet's bytes; \p version was taken before it was read, so any write
    /// after the read moves it.
    void verified(const std::filesystem::path &file, const FileVersion &version);
    /// Whether Brimlet wrote \p file afresh since this memory was made, which is once a run.
    bool wasWrittenAfresh(const std::filesystem::path &file) const;
    /// Brimlet wrote \p file as a new file, which then had \p version (nothing when it could not
    /// be looked at).
    void writtenAfresh(const std::filesystem::path &file, std::optional<FileVersion> version);
    /// Whether \p file, with \p version, is still as Brimlet last wrote it afresh in this run:
    /// nobody else held the new file, and to open it for writing since they would have needed
    /// an owner or mode that let them, whose every change moves its change time. Not once the
    /// wall clock went back since.
    bool isAsWrittenAfresh(const std::filesystem::path &file, const FileVersion &version);

    /// What the record says of \p contents, found in the saved status-line file \p file.
    enum class Record {
        /// Brimlet wrote these bytes there.
        Matches,
        /// Brimlet wrote other bytes there.
        Differs,
        /// The record says nothing of the file.
        Missing,
        /// The record is there but could have been written by someone else, or cannot be read;
        /// or its folder, or one on the way to it, is not the user's alone.
        Untrusted,
    };
    Record compare(
        const FileSystem &fileSystem, const std::filesystem::path &file, std::string_view contents);
    /// Brimlet writes \p contents to \p file next. False, with the record as it was, when the
    /// record cannot be kept where nobody else can change it. The first record for a folder
    /// leaves kRecordKept in it.
    bool record(
        FileSystem &fileSystem, const std::filesystem::path &file, std::string_view contents);
    /// Takes \p contents, found in \p file with no record of it (compare() gave Missing), as
    /// what Brimlet saved there: only where no record was ever kept for the file's folder (an
    /// earlier Brimlet, which kept none, saved it), and only once, the record written first.
    /// False when it must not be trusted: a record was kept and is lost, or it cannot be written.
    bool adopt(
        FileSystem &fileSystem, const std::filesystem::path &file, std::string_view contents);
    /// Brimlet deleted \p file.
    void forget(FileSystem &fileSystem, const std::filesystem::path &file);

    /// Left in the support folder by the first record of a file in it: from then on, a saved
    /// status line there without a record lost its record (kept under another
    /// XDG_CONFIG_HOME, deleted, moved away by another user) and is never adopted. Only its name
    /// counts; nobody else can add or remove a name in that private folder.
    static constexpr std::string_view kRecordKept = "statusline-recorded";

private:
    enum class State { NotRead, Read, Untrusted };

    /// Forgets every version it holds once the wall clock stands behind its last look.
    void forgetIfTheClockWentBack();
    void read(const FileSystem &fileSystem);
    bool isRecordFolderPrivate(const FileSystem &fileSystem) const;
    bool markRecordKept(FileSystem &fileSystem, const std::filesystem::path &folder);
    bool write(FileSystem &fileSystem, const std::map<std::string, std::string> &entries);

    Clock &m_wallClock;
    const std::optional<std::filesystem::path> m_recordFile;
    std::map<std::filesystem::path, FileVersion> m_verified;
    std::optional<Date> m_lastLook;
    /// By file, the version it had when written, while the wall clock has not gone back since.
    std::map<std::filesystem::path, std::optional<FileVersion>> m_writtenAfresh;
    State m_state = State::NotRead;
    /// Digest of the content Brimlet wrote, by digest of the file's path.
    std::map<std::string, std::string> m_record;
    /// Folders whose saved files this memory adopted, finding no kRecordKept there: the mark it
    /// left does not keep it from adopting the other file the earlier Brimlet saved beside.
    std::set<std::filesystem::path> m_adoptedIn;
};

} // namespace brimlet
