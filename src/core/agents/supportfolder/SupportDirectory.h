#pragma once

#include "core/Clock.h"
#include "core/FileSystem.h"
#include "core/agents/supportfolder/SupportFolderMemory.h"

#include <chrono>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brimlet {

/// Why the support folder cannot carry the agents' requests and answers.
enum class SupportFolderProblem {
    /// The folder, or something the scripts and Brimlet use in it, belongs to another user.
    AnotherUsers,
    /// A symbolic link stands where one of the protocol's folders or files belongs.
    SymbolicLink,
    /// Something other than a folder stands where one belongs.
    NotAFolder,
    /// Ours, but open to others, and its permissions cannot be changed.
    CannotMakePrivate,
    /// Something others could have written or dropped in, which cannot be removed.
    CannotRemove,
    /// A script, the helper or a saved status line others could have changed, which can be
    /// neither written again from Brimlet's own copy nor set aside.
    CannotWriteAgain,
    /// A folder on the way to the support folder that others can write to: they could put a
    /// folder of their own in its place.
    ParentOpenToOthers,
    /// A folder (or a link) on the way to the support folder that belongs to another user.
    ParentOfAnotherUser,
    /// Ours, and its permissions were changed without an error, yet others can still write to
    /// it: a file system that keeps no permissions (vfat, ntfs-3g without them).
    StaysOpenToOthers,
    /// Ours, and its permissions were changed without an error, yet it keeps another mode,
    /// closed to others: a file system with modes of its own (0000, 0555), where the scripts or
    /// Brimlet may not be able to write, read or run what they need.
    ModeNotKept,
    /// Something other than a file stands where one belongs, and can be neither removed nor
    /// moved aside.
    NotAFile,
};

/// What makes the support folder unusable, and where.
struct SupportFolderFault {
    SupportFolderProblem problem;
    std::filesystem::path path;

    friend bool operator==(const SupportFolderFault &, const SupportFolderFault &) = default;
};

/// What of other users' stands set aside in the support folder, and whose it is.
struct OthersSetAside {
    /// In the order of their names.
    std::vector<std::filesystem::path> paths;
    /// The names of the users they belong to, each once, in order.
    std::vector<std::string> owners;

    friend bool operator==(const OthersSetAside &, const OthersSetAside &) = default;
};

/// The folder through which the hook scripts and Brimlet talk, and the fixed names inside it.
struct SupportDirectory {
    static constexpr std::string_view kFolderName = "Brimlet";

    static constexpr std::string_view kHeartbeat = "heartbeat";
    static constexpr std::string_view kClaudeSpool = "claude-spool";
    static constexpr std::string_view kCodexSpool = "codex-spool";
    static constexpr std::string_view kClaudeAnswers = "answers";
    static constexpr std::string_view kCodexAnswers = "codex-answers";
    static constexpr std::string_view kStatusLine = "statusline";
    static constexpr std::string_view kStatusLineOriginal = "statusline-original.json";
    static constexpr std::string_view kStatusLineWrapped = "statusline-wrapped";

    static constexpr std::string_view kClaudeHookScript = "claude-hook.sh";
    static constexpr std::string_view kClaudePermissionScript = "claude-permission.sh";
    static constexpr std::string_view kClaudeStatusLineScript = "claude-statusline.sh";
    static constexpr std::string_view kCodexHookScript = "codex-hook.sh";
    static constexpr std::string_view kCodexPermissionScript = "codex-permission.sh";
    /// Our JSON value extractor, which the status-line script calls from its own folder.
    static constexpr std::string_view kJsonValueTool = "brimlet-json-get";

    /// The spool holds tool inputs (commands, file contents), so the folder is private.
    static constexpr FileMode kFolderMode = 0700;
    static constexpr FileMode kScriptMode = 0755;
    static constexpr FileMode kDataMode = 0600;
    /// The group's and others' write bits: a file with either could hold anyone's words.
    static constexpr FileMode kWritableByOthers = 0022;

    /// `$XDG_DATA_HOME/Brimlet` when that is an absolute path, else `<home>/.local/share/Brimlet`;
    /// nothing when neither gives an absolute path.
    static std::optional<std::filesystem::path> locate(
        std::optional<std::string_view> xdgDataHome, std::optional<std::string_view> home);

    /// The hook command that runs \p script: its path in single quotes, each quote inside written
    /// as '\'' so the shell still sees one word.
    static std::string commandForm(const std::filesystem::path &script);

    /// Another user who can write to the folder, or who owns it, can drop requests into a spool,
    /// read the tool inputs in it, write answers that approve them and change the scripts the
    /// agents run as the user. So before requests are read or answers written, the folder
    /// (created when missing), the protocol's folders and files in it must all be ours: a folder
    /// that is ours but open to others is made private (0700), and so is the heartbeat (0600);
    /// a mode is read back after it was changed or a file written, since some file systems
    /// accept any and keep their own: any other mode is a fault. Anything but a file at the
    /// heartbeat's name, which would keep it from being written, is removed, or set aside when it
    /// holds anything.
    /// What others could have changed is never trusted by tightening it:
    /// - a request, answer or snapshot that is another user's, writable by others or not a file
    ///   is deleted, and so is everything in a protocol folder that was open to others;
    /// - a script, or the JSON value tool, is written again from Brimlet's own copy (the
    ///   scripts' texts, and \p jsonValueTool, the built tool) unless it holds exactly those
    ///   bytes, is the user's alone and nobody holds it open for writing: another user who kept
    ///   a descriptor or a shared writable mapping from a moment it was open to them can write
    ///   into it whatever its owner and mode say, through the mapping without moving its times,
    ///   and while they hold it the kernel refuses to run it. Written again means a new file
    ///   renamed over the old, so what they kept writes into nothing the agents run. Where it
    ///   cannot be written (their folder at its name, no built tool), it is set aside as a saved
    ///   status line is, and Brimlet's copy put in its place when it can be. Each is written
    ///   afresh at the first look of every run, \p memory keeping which were;
    /// - a saved status line that is another user's, writable by others, a link, or whose bytes
    ///   are not those \p memory recorded when Brimlet wrote it, is set aside (SetAside::move(),
    ///   judged as installing and removing judge it, see SavedStatusLine::judge()): Brimlet
    ///   cannot rebuild it. One an earlier Brimlet saved is judged by the record it kept
    ///   (SupportFolderMemory::adopt()); one no record found holds is set aside too, whoever
    ///   seems to hold it open now. One held open for writing is written again with the bytes it
    ///   holds, once they are those recorded, and its mode read back. One that cannot be read is
    ///   left as it is: nothing can run it.
    /// Where the system cannot tell whether anyone holds a file open for writing, each such file
    /// is written again unless Brimlet wrote it afresh in this run and it is still as written
    /// (see SupportFolderMemory::isAsWrittenAfresh()). The scripts and the saved status line are
    /// small and compared byte for byte at every look; the tool is read again only once it
    /// changed or the wall clock went back, as \p memory tells.
    /// While the folder was open to others, they could have renamed any of the user's files to
    /// any name in it, so then every script and the tool are written again and the saved status
    /// lines set aside whatever their owner, mode and bytes.
    /// The folders on the way to it must let no one else put a folder of their own in its place
    /// (see FoldersOnTheWay); Brimlet does not change them.
    /// Every repair is made whatever else is found. Nothing when the folder may then be used;
    /// otherwise the first fault left, those that may leave the agents running what another
    /// user wrote (see hooksMayRunAnotherUsersFiles()) before the others. A fault found by
    /// looking (another user's folder, a link for a folder) leaves that folder as it was.
    static std::optional<SupportFolderFault> makePrivate(FileSystem &fileSystem,
        const std::filesystem::path &supportDirectory, const std::filesystem::path &jsonValueTool,
        SupportFolderMemory &memory);

    /// The support folder's version now, its links followed; nothing when it is no folder.
    static std::optional<FileVersion> folderVersion(
        const FileSystem &fileSystem, const std::filesystem::path &supportDirectory);
    /// Whether, with \p fault the first makePrivate() gave for \p supportDirectory, the agents'
    /// hook commands may lead to something another user wrote: the folder is theirs or leads
    /// into theirs, one on the way to it is theirs or open to others, or something the agents
    /// run could be neither written again nor set aside.
    static bool hooksMayRunAnotherUsersFiles(
        const SupportFolderFault &fault, const std::filesystem::path &supportDirectory);
    /// Whether the heartbeat may be written into the support folder: the folder itself (made,
    /// private, when missing) is ours and closed to others. Cheap enough for every beat. It
    /// never closes a folder open to others: makePrivate() must find it open to know that what
    /// is inside cannot be judged by its owner and mode.
    static bool mayHoldHeartbeat(
        FileSystem &fileSystem, const std::filesystem::path &supportDirectory);

    /// A temporary file of a script (still being written, or left by one that was killed) older
    /// than this is left over.
    static constexpr std::chrono::seconds kLeftoverAge{60};
    /// Deletes what interrupted writes left behind: the scripts' temporary files in the spools
    /// and the status-line folder once older than kLeftoverAge at \p now, and Brimlet's own in
    /// the folder and the answer folders (only one Brimlet runs per user, so none is being
    /// written).
    static void removeLeftoverTemporaryFiles(
        FileSystem &fileSystem, const std::filesystem::path &supportDirectory, Date now);
};

} // namespace brimlet
