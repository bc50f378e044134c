#pragma once

#include "core/Clock.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brimlet {

/// Permission bits of a file, as in chmod (0644, 0600).
using FileMode = unsigned;

/// The file operations the monitors and installers use. Every call absorbs errors: a failed read
/// is nothing, a failed change is false.
class FileSystem
{
public:
    using Path = std::filesystem::path;

    FileSystem() = default;
    FileSystem(const FileSystem &) = delete;
    FileSystem &operator=(const FileSystem &) = delete;
    virtual ~FileSystem() = default;

    /// Names of the entries of \p folder (no "." or ".."), in no particular order; empty when
    /// the folder cannot be read.
    virtual std::vector<std::string> list(const Path &folder) const = 0;
    virtual std::optional<std::string> read(const Path &file) const = 0;
    virtual std::optional<Date> modificationTime(const Path &path) const = 0;
    /// Permission bits of \p path after following links; nothing when it does not exist.
    virtual std::optional<FileMode> mode(const Path &path) const = 0;
    virtual bool exists(const Path &path) const = 0;
    /// Whether \p path, after following links, belongs to the user we run as.
    virtual bool isOwnedByUs(const Path &path) const = 0;
    virtual bool isDirectory(const Path &path) const = 0;

    /// Writes a temporary file beside \p file, flushes it to disk, gives it \p mode and renames it
    /// over \p file, so a reader sees the old contents or the new, never a part.
    virtual bool writeAtomically(const Path &file, std::string_view contents, FileMode mode) = 0;
    virtual bool rename(const Path &from, const Path &to) = 0;
    /// Removes a file or an empty folder; true when nothing is left at \p path.
    virtual bool remove(const Path &path) = 0;
    /// Creates \p folder and its missing parents; new folders get \p mode. True when it exists.
    virtual bool createFolders(const Path &folder, FileMode mode) = 0;
    /// Gives \p path, after following links, the permission bits \p mode.
    virtual bool setMode(const Path &path, FileMode mode) = 0;
    /// \p path with every symbolic link resolved; \p path itself when it is not a link or the
    /// link cannot be followed.
    virtual Path resolveLinks(const Path &path) const = 0;
};

} // namespace brimlet
