#pragma once

#include "core/Clock.h"
#include "core/FileSystem.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brimlet {

/// What the support folder's check keeps from one look to the next: which large files it last
/// found holding Brimlet's own bytes, so that it reads such a file again only once the file
/// changed, which it already wrote afresh in this run, and what it last found set aside in the
/// folder; and the record of the saved status line Brimlet wrote, which it has no copy of to
/// write again. One for both monitors and the installers. Main thread only.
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
    /// \p earlierRecords are where earlier Brimlets kept theirs, which left no kRecordKept and
    /// named each file by its path as given: read at the first look, trusted by the same rules,
    /// never written.
    SupportFolderMemory(Clock &wallClock, std::optional<std::filesystem::path> recordFile,
        std::vector<std::filesystem::path> earlierRecords = {});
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

    /// What the records say of \p contents, found in the saved status-line file \p file.
    enum class Record {
        /// This Brimlet wrote these bytes there.
        Matches,
        /// A Brimlet, this one or an earlier one, wrote other bytes there.
        Differs,
        /// This Brimlet's record says nothing of the file: adopt() decides.
        Missing,
        /// A record is there but could have been written by someone else, or cannot be read;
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
    /// Takes \p contents, found in \p file with nothing of it in this Brimlet's record
    /// (compare() gave Missing), into the record, written first, where an earlier Brimlet's
    /// record holds these bytes. False when no record found holds them, whatever else seems to
    /// vouch for the file: a record may be kept where this Brimlet does not look (under another
    /// XDG_CONFIG_HOME), and what anyone wrote through a descriptor they closed since leaves no
    /// trace. Also false when the record cannot be written.
    bool adopt(
        FileSystem &fileSystem, const std::filesystem::path &file, std::string_view contents);
    /// Brimlet deleted \p file.
    void forget(FileSystem &fileSystem, const std::filesystem::path &file);

    /// What a look at the names in a folder found set aside there (see
    /// SetAside::entries()).
    struct SetAsideFound {
        /// The user's saved status-line files, by name, in order.
        std::vector<std::string> users;
        /// What is other users', by name, in order.
        std::vector<std::string> others;
        /// Which look found it: each look that lists the names again has a number of its own,
        /// so a caller compares what it found only once it changed.
        std::uint64_t look = 0;
    };
    /// A look stands at most this long. A change in the same tick of the file system's clock
    /// as the one a look saw, or as Brimlet's own heartbeat, leaves the folder's version as it
    /// was: it is seen at the next look after this.
    static constexpr std::chrono::minutes kLookStandsFor{5};
    /// What the last look at \p folder found, when \p version, the folder's now, is the one that
    /// look listed it at, or one that only Brimlet's heartbeat led to since (wroteHeartbeat()),
    /// and the look is younger than kLookStandsFor; nothing otherwise, or once the wall clock
    /// went back. Valid until the next call.
    const SetAsideFound *lastLookAt(
        const std::filesystem::path &folder, const FileVersion &version);
    /// A look listed \p folder at \p version, taken before it listed, and found \p found; kept
    /// only with a version. Valid until the next call.
    const SetAsideFound &looked(const std::filesystem::path &folder,
        std::optional<FileVersion> version, SetAsideFound found);
    /// Brimlet wrote the heartbeat in \p folder, which took it from version \p before to
    /// \p after: the heartbeat adds, removes and renames nothing set aside, so a look at
    /// \p before still holds.
    void wroteHeartbeat(
        const std::filesystem::path &folder, const FileVersion &before, const FileVersion &after);

    /// Left in the support folder by the first record of a file in it: from then on, what the
    /// record holds for the folder was written by this Brimlet, and the files there are judged
    /// by it first. Without it, what the record holds for the folder was written by an earlier
    /// Brimlet, which left none.
    /// Only its name counts; nobody else can add or remove a name in that private folder.
    static constexpr std::string_view kRecordKept = "statusline-recorded";

private:
    enum class State { NotRead, Read, Untrusted };

    /// Digest of the content written, by digest of the file's path.
    using Entries = std::map<std::string, std::string>;
    /// A record file as found.
    struct Found {
        enum class Kind { None, Trusted, Untrusted };
        Kind kind = Kind::None;
        Entries entries = {};
    };

    /// Forgets every version it holds once the wall clock stands behind its last look.
    void forgetIfTheClockWentBack();
    void read(const FileSystem &fileSystem);
    static Found readRecord(const FileSystem &fileSystem, const std::filesystem::path &recordFile);
    /// Whether this Brimlet keeps the record of the saved files in \p folder: it left
    /// kRecordKept there.
    bool keepsRecordOf(const FileSystem &fileSystem, const std::filesystem::path &folder) const;
    /// What an earlier Brimlet's record holds for \p file: the digest of what it wrote there.
    /// Where they disagree, the first that differs from \p digest.
    std::optional<std::string> earlierDigest(const FileSystem &fileSystem,
        const std::filesystem::path &file, const std::string &digest) const;
    bool markRecordKept(FileSystem &fileSystem, const std::filesystem::path &folder);
    bool write(FileSystem &fileSystem, const Entries &entries);

    Clock &m_wallClock;
    const std::optional<std::filesystem::path> m_recordFile;
    const std::vector<std::filesystem::path> m_earlierRecordFiles;
    std::map<std::filesystem::path, FileVersion> m_verified;
    std::optional<Date> m_lastLook;
    /// By file, the version it had when written, while the wall clock has not gone back since.
    std::map<std::filesystem::path, std::optional<FileVersion>> m_writtenAfresh;
    State m_state = State::NotRead;
    Entries m_record;
    /// What earlier Brimlets' records hold, each as read at the first look.
    std::vector<Entries> m_earlierRecords;
    bool m_earlierRecordUntrusted = false;
    struct Look {
        std::optional<FileVersion> version;
        Date at;
        SetAsideFound found;
    };
    /// The last look at each folder.
    std::map<std::filesystem::path, Look> m_looks;
    std::uint64_t m_lookCount = 0;
};

} // namespace brimlet
