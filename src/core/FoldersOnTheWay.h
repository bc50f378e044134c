#pragma once

#include "core/FileSystem.h"

#include <filesystem>
#include <optional>
#include <vector>

namespace brimlet {

/// Whether the folders and links on the way to a folder let another user put a folder of their
/// own in its place: the folder is followed as the system follows it, links and all, and each
/// folder a name is looked up in, and each link followed, must be the user's or the system's,
/// and the folders closed to others. Sticky folders, and those open only to a group of the
/// user's alone, are closed enough. The folder itself (and a link at its own name) is not
/// judged: that is its user's to judge.
struct FoldersOnTheWay {
    enum class Problem {
        /// A folder others can write to: they could rename what is in it and put their own.
        OpenToOthers,
        /// A folder, or a link, that belongs to another user.
        OfAnotherUser,
    };

    struct Fault {
        Problem problem;
        std::filesystem::path path;

        friend bool operator==(const Fault &, const Fault &) = default;
    };

    /// Every fault on the way to \p folder, in the order the system meets them; empty when there
    /// is none, or when \p folder is not absolute. Changes nothing.
    static std::vector<Fault> faults(
        const FileSystem &fileSystem, const std::filesystem::path &folder);
    /// The first of faults(); nothing when there is none.
    static std::optional<Fault> firstFault(
        const FileSystem &fileSystem, const std::filesystem::path &folder);
};

} // namespace brimlet
