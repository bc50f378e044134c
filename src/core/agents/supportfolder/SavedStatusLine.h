#pragma once

#include "core/FileSystem.h"
#include "core/agents/supportfolder/SupportDirectory.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace brimlet {

class SupportFolderMemory;

/// The user's own status line, saved in the support folder when Brimlet's took its place: the
/// setting as it was, which a removal puts back, and its command, which Brimlet's status-line
/// script runs. Brimlet has no copy of it to write again, so only bytes its record holds are
/// taken for the user's; anything else is set aside for the user to look at, never deleted.
struct SavedStatusLine {
    /// The saved files' names in the support folder.
    static constexpr std::string_view kFiles[] = {
        SupportDirectory::kStatusLineOriginal, SupportDirectory::kStatusLineWrapped};

    /// Whether anyone but the user could have put or changed anything in the support folder.
    enum class Folder {
        UsersAlone,
        /// It was open to them, or it is reached through a folder they control: what is in it
        /// may be theirs, or the user's renamed there by them, whatever its owner and mode.
        OthersCould,
    };

    /// What one saved file holds, as far as Brimlet can vouch for it.
    struct Judgement {
        /// Its bytes, when they are what Brimlet saved there.
        std::optional<std::string> verified = std::nullopt;
        /// Otherwise why not: the reason it is set aside under, SetAside::kUnreadable when it
        /// could not be read.
        std::string_view why = {};
        /// Who held it open for writing just before it was read; Unknown when it was not read.
        Writers writers = Writers::Unknown;
    };

    /// Judges the saved file \p file, found at \p status in a folder as \p folder says, for the
    /// folder's check, installing and removing alike. What others could have written is not
    /// read. Only bytes the record in \p memory holds are Brimlet's; one saved by an earlier
    /// Brimlet is adopted where that Brimlet's record holds it. Without a record that holds
    /// them, nothing tells the user's bytes from what anyone wrote through a descriptor kept
    /// from a moment the file was open to them: "kept-open" where the kernel says someone holds
    /// it open for writing now, "unverified" otherwise.
    static Judgement judge(FileSystem &fileSystem, SupportFolderMemory &memory,
        const std::filesystem::path &file, const FileStatus &status, Folder folder);

    /// Saves \p previous, the status line Brimlet's replaces in Claude Code's settings (nothing
    /// when there was none), and its command, so that the status-line script can still run it
    /// and a removal put it back: each recorded in \p memory first, which the folder's check
    /// judges it by. A saved file it would replace, or leave behind for a removal to put back,
    /// is set aside unless it holds those bytes already as Brimlet saved them, judged in a folder
    /// as \p folder says: it may be the only copy of a status line of the user's. Throws
    /// InstallError when one can be neither set aside nor written.
    static void save(FileSystem &fileSystem, const std::filesystem::path &supportDirectory,
        const std::optional<std::string> &previous, Folder folder, SupportFolderMemory &memory);
};

} // namespace brimlet
