#pragma once

#include "core/FileSystem.h"
#include "core/agents/supportfolder/SupportFolderMemory.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brimlet {

/// What Brimlet will not use and may not delete, moved beside itself in the support folder under a
/// name that says why, out of the agents' and the scripts' reach; and finding it there again.
struct SetAside {
    /// Part of a set-aside entry's name, after its own name and before why.
    static constexpr std::string_view kMark = ".set-aside-";
    /// Why removal sets aside a saved status line of the user's alone that it cannot read (its
    /// mode changed by hand): it cannot go back, and it is not Brimlet's to delete.
    static constexpr std::string_view kUnreadable = "unreadable";
    /// Why removal sets aside a saved status-line file that holds what Brimlet saved, yet did not
    /// go back: Claude Code's settings no longer held Brimlet's status line, or the other saved
    /// file could not be trusted. Only the user can tell whether it is still wanted.
    static constexpr std::string_view kNotPutBack = "not-put-back";

    /// Renames \p file beside itself with kMark and \p why, keeping whatever stands under such a
    /// name already or appears there meanwhile (as FileSystem::renameWithoutReplacing() keeps
    /// it); a file of the user's that others could write to is then made the user's alone
    /// (SupportDirectory::kDataMode), a link left as it is. Its new path, or nothing when it
    /// could not be renamed.
    static std::optional<std::filesystem::path> move(
        FileSystem &fileSystem, const std::filesystem::path &file, std::string_view why);
    /// Whether someone else could have written a file at \p status: a link (another user with
    /// the folder open could have swapped it for one of theirs), another user's, or open to
    /// others.
    static bool othersCouldHaveWritten(const FileStatus &status);
    /// Why a file at \p status, which others could have written (see othersCouldHaveWritten(),
    /// or in a folder that was open to them), is set aside.
    static std::string_view whyNotTrusted(const FileStatus &status);

    /// The saved status-line files set aside in \p supportDirectory and still there, by name:
    /// the user's own, which only the user can have put there.
    static std::vector<std::string> savedStatusLines(
        const FileSystem &fileSystem, const std::filesystem::path &supportDirectory);
    /// What of other users' is in \p supportDirectory under a name with kMark, by name: set
    /// aside by the folder's check, or put there under such a name while they could. The user
    /// may not be able to delete it (a folder of theirs with something in it).
    static std::vector<std::string> ofOthers(
        const FileSystem &fileSystem, const std::filesystem::path &supportDirectory);
    /// savedStatusLines() and ofOthers() as one look at the folder's names finds them, kept in
    /// \p memory and looked for again only once the folder changed otherwise than by Brimlet's
    /// heartbeat: thousands of another user's entries are judged once, not at every check. Valid
    /// until the next call.
    static const SupportFolderMemory::SetAsideFound &entries(const FileSystem &fileSystem,
        const std::filesystem::path &supportDirectory, SupportFolderMemory &memory);
};

} // namespace brimlet
