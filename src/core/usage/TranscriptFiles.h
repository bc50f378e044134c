#pragma once

#include "core/Clock.h"
#include "core/FileIdentity.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace brimlet {

/// A file opened for reading; closed when destroyed.
class OpenedFile
{
public:
    OpenedFile() = default;
    OpenedFile(const OpenedFile &) = delete;
    OpenedFile &operator=(const OpenedFile &) = delete;
    virtual ~OpenedFile() = default;

    /// Of the opened file itself, not of whatever its name points at now.
    virtual std::optional<FileIdentity> identity() const = 0;
    /// Its size now; nothing when it cannot be told.
    virtual std::optional<std::uint64_t> size() const = 0;
    /// Reads up to \p into.size() bytes at \p offset; 0 at the end, nothing on failure.
    virtual std::optional<std::size_t> readAt(std::uint64_t offset, std::span<char> into) = 0;
};

/// One item of a folder, with what a listing of transcripts needs to know about it.
struct FolderEntry {
    enum class Kind { File, Folder, Other };

    std::string name;
    Kind kind = Kind::Other;
    std::optional<Date> modified;
    std::uint64_t size = 0;
    std::optional<FileIdentity> identity;
};

/// The file access the transcript reader needs beyond FileSystem: folder listings with file
/// details, and files read from an offset through what was opened.
class TranscriptFiles
{
public:
    using Path = std::filesystem::path;

    TranscriptFiles() = default;
    TranscriptFiles(const TranscriptFiles &) = delete;
    TranscriptFiles &operator=(const TranscriptFiles &) = delete;
    virtual ~TranscriptFiles() = default;

    /// The items of \p folder (no "." or ".."); empty when it cannot be read. A link to a file
    /// counts as that file, a link to a folder as neither file nor folder.
    virtual std::vector<FolderEntry> list(const Path &folder) const = 0;
    /// What list() would say of \p path alone (its name left empty); nothing when it is missing.
    virtual std::optional<FolderEntry> details(const Path &path) const = 0;
    /// Null when the file cannot be opened for reading.
    virtual std::unique_ptr<OpenedFile> open(const Path &file) const = 0;
};

} // namespace brimlet
