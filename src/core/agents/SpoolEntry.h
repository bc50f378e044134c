#pragma once

#include "core/Clock.h"
#include "core/FileSystem.h"

#include <filesystem>
#include <string>
#include <vector>

namespace brimlet {

/// One finished file in a spool folder and the time it was spooled (its modification time).
struct SpoolEntry {
    std::string name;
    std::filesystem::path path;
    Date time{};

    /// The ".json" files of \p folder, oldest first and by name among equals. Files still being
    /// written carry another name; a file whose time cannot be read (it has just gone) is left
    /// for the next pass.
    static std::vector<SpoolEntry> list(
        const FileSystem &fileSystem, const std::filesystem::path &folder);

    friend bool operator==(const SpoolEntry &, const SpoolEntry &) = default;
};

} // namespace brimlet
