#pragma once

#include "core/Clock.h"
#include "core/usage/TranscriptFiles.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brimlet {

/// Where reading one transcript continues.
struct TranscriptPosition {
    /// Bytes already consumed: just after a newline, or 0, or inside an over-long line.
    std::uint64_t offset = 0;
    /// The file the offset belongs to; a different file at the same path is read from its start.
    std::optional<FileIdentity> file;
    /// The bytes before \p offset end inside a line too long to keep; reading skips to its end.
    bool insideLongLine = false;

    friend bool operator==(const TranscriptPosition &, const TranscriptPosition &) = default;
};

/// A transcript found by a listing, with what the listing saw of it.
struct TranscriptFile {
    std::filesystem::path path;
    Date modified;
    std::uint64_t size = 0;
    std::optional<FileIdentity> identity;

    /// True when a read from \p position could find nothing new: the same file, exactly as long
    /// as what was consumed (a shorter one must be read again from its start).
    bool isUnchangedSince(const TranscriptPosition &position) const;
};

/// Follows the agents' JSON-lines transcripts: lists the ones written since a moment and reads
/// what was appended after a remembered position, handing back only lines holding a marker.
class TranscriptReader
{
public:
    using Markers = std::vector<std::string>;
    using LineSink = std::function<void(std::string_view line)>;

    static constexpr std::size_t kChunkBytes = 4 * 1024 * 1024;
    /// A line whose unfinished part grows past this is skipped to its end, so memory stays
    /// bounded whatever a file holds.
    static constexpr std::size_t kLongestLine = 16 * 1024 * 1024;
    /// Files up to this many folders below the listed folder are found.
    static constexpr int kDeepestLevel = 5;

    TranscriptReader() = delete;

    /// True for a name ending in ".jsonl" (exactly so) with something before it.
    static bool isTranscriptName(std::string_view name);

    /// The quoted word usage, as a JSON key is written.
    static const Markers &defaultMarkers();

    /// The ".jsonl" files below \p folder modified at or after \p since, hidden items and the
    /// insides of hidden folders left out. Empty when the folder cannot be read.
    static std::vector<TranscriptFile> transcripts(
        const TranscriptFiles &files, const std::filesystem::path &folder, Date since);

    /// Hands \p sink every complete, non-blank line after \p from that holds one of \p markers,
    /// in file order, as valid UTF-8 (bad bytes become U+FFFD), and returns where the next read
    /// continues. No position means from the start; a replaced or shortened file starts over.
    /// Failures end the read quietly: the returned position then stands after the last complete
    /// line handled, or where reading was to start.
    static TranscriptPosition readLines(const TranscriptFiles &files,
        const std::filesystem::path &file, const std::optional<TranscriptPosition> &from,
        const Markers &markers, const LineSink &sink);

    struct UsageLines {
        std::vector<std::string> lines;
        TranscriptPosition position;
    };
    /// readLines() collecting the lines.
    static UsageLines usageLines(const TranscriptFiles &files, const std::filesystem::path &file,
        const std::optional<TranscriptPosition> &from, const Markers &markers = defaultMarkers());
};

} // namespace brimlet
