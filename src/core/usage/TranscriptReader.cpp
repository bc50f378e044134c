#include "core/usage/TranscriptReader.h"

#include "core/text/Utf8.h"
#include "core/usage/TranscriptListing.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace brimlet {
namespace {

constexpr std::string_view kExtension = ".jsonl";

/// Hands every non-blank line of \p region (which ends with a newline) that holds a marker to
/// \p sink. Searches the whole region for the markers first, so lines without one cost no more
/// than the byte search.
void selectLines(std::string_view region, const TranscriptReader::Markers &markers,
    const TranscriptReader::LineSink &sink)
{
    if (markers.empty()) {
        return;
    }
    constexpr auto kNone = std::string_view::npos;
    std::vector<std::size_t> nextHit(markers.size(), 0);
    std::vector<bool> searched(markers.size(), false);
    std::size_t position = 0;
    while (position < region.size()) {
        std::size_t hit = kNone;
        for (std::size_t index = 0; index < markers.size(); ++index) {
            if (!searched[index] || (nextHit[index] != kNone && nextHit[index] < position)) {
                const auto &marker = markers[index];
                const void *found = ::memmem(region.data() + position, region.size() - position,
                    marker.data(), marker.size());
                nextHit[index] = found
                    ? static_cast<std::size_t>(static_cast<const char *>(found) - region.data())
                    : kNone;
                searched[index] = true;
            }
            hit = std::min(hit, nextHit[index]);
        }
        if (hit == kNone) {
            return;
        }
        const void *previousNewline = ::memrchr(region.data() + position, '\n', hit - position);
        const std::size_t lineStart = previousNewline
            ? static_cast<std::size_t>(static_cast<const char *>(previousNewline) - region.data())
                + 1
            : position;
        const std::size_t lineEnd = region.find('\n', hit);
        const auto line = region.substr(lineStart, lineEnd - lineStart);
        if (!line.empty()) {
            if (isValidUtf8(line)) {
                sink(line);
            } else {
                sink(repairedUtf8(line));
            }
        }
        position = lineEnd + 1;
    }
}

/// A growable byte buffer that is never zero-filled.
class ReadBuffer
{
public:
    char *data() { return m_bytes.get(); }
    std::size_t used = 0;

    void reserveFree(std::size_t free)
    {
        if (m_capacity - used >= free) {
            return;
        }
        const std::size_t capacity = std::max(used + free, m_capacity * 2);
        auto bytes = std::make_unique_for_overwrite<char[]>(capacity);
        if (used > 0) {
            std::memcpy(bytes.get(), m_bytes.get(), used);
        }
        m_bytes = std::move(bytes);
        m_capacity = capacity;
    }
    /// Keeps only the bytes from \p from on, moved to the front.
    void dropFront(std::size_t from)
    {
        std::memmove(m_bytes.get(), m_bytes.get() + from, used - from);
        used -= from;
    }

private:
    std::unique_ptr<char[]> m_bytes;
    std::size_t m_capacity = 0;
};

} // namespace

bool TranscriptFile::isUnchangedSince(const TranscriptPosition &position) const
{
    return identity && position.file == identity && size == position.offset;
}

bool TranscriptReader::isTranscriptName(std::string_view name)
{
    return name.size() > kExtension.size() && name.ends_with(kExtension);
}

const TranscriptReader::Markers &TranscriptReader::defaultMarkers()
{
    static const Markers markers{"\"usage\""};
    return markers;
}

std::vector<TranscriptFile> TranscriptReader::transcripts(
    const TranscriptFiles &files, const std::filesystem::path &folder, Date since)
{
    // A listing that never saw a folder settle remembers nothing: each one is read.
    TranscriptListing listing;
    return listing.transcripts(files, folder, since, Date());
}

TranscriptPosition TranscriptReader::readLines(const TranscriptFiles &files,
    const std::filesystem::path &file, const std::optional<TranscriptPosition> &from,
    const Markers &markers, const LineSink &sink)
{
    const auto opened = files.open(file);
    if (!opened) {
        // Try again from the same place next time.
        return from.value_or(TranscriptPosition{});
    }
    const auto identity = opened->identity();
    const auto size = opened->size();
    if (!size) {
        return {0, identity, false};
    }
    // The file is recognised by what was opened, so a name pointed at a new file meanwhile
    // cannot pair an old offset with new contents.
    const bool sameFile = from && (!from->file || from->file == identity);
    std::uint64_t start = sameFile ? from->offset : 0;
    bool skipping = sameFile && from->insideLongLine;
    if (start > *size) {
        start = 0;
        skipping = false;
    }
    if (start >= *size) {
        return {start, identity, skipping};
    }

    ReadBuffer buffer;
    std::uint64_t readOffset = start;
    std::uint64_t consumed = start;
    // Read up to the size seen now, in chunks no larger than what is left: a file that grew by
    // one line costs a buffer of that line. What is written meanwhile is for the next read.
    while (readOffset < *size) {
        const auto want =
            static_cast<std::size_t>(std::min<std::uint64_t>(kChunkBytes, *size - readOffset));
        buffer.reserveFree(want);
        const std::size_t before = buffer.used;
        const auto count =
            opened->readAt(readOffset, std::span<char>(buffer.data() + before, want));
        if (!count || *count == 0) {
            break;
        }
        readOffset += *count;
        buffer.used += *count;
        if (skipping) {
            const void *newline = std::memchr(buffer.data(), '\n', buffer.used);
            if (!newline) {
                consumed += buffer.used;
                buffer.used = 0;
                continue;
            }
            const auto rest =
                static_cast<std::size_t>(static_cast<const char *>(newline) - buffer.data()) + 1;
            consumed += rest;
            buffer.dropFront(rest);
            skipping = false;
            if (buffer.used == 0) {
                continue;
            }
        }
        // Bytes before `before` hold no newline, so only the fresh ones need searching.
        const std::size_t searchFrom = std::min(before, buffer.used);
        const void *lastNewline =
            ::memrchr(buffer.data() + searchFrom, '\n', buffer.used - searchFrom);
        if (!lastNewline) {
            if (buffer.used > kLongestLine) {
                consumed += buffer.used;
                buffer.used = 0;
                skipping = true;
            }
            continue;
        }
        const auto complete =
            static_cast<std::size_t>(static_cast<const char *>(lastNewline) - buffer.data()) + 1;
        selectLines(std::string_view(buffer.data(), complete), markers, sink);
        consumed += complete;
        buffer.dropFront(complete);
    }
    return {consumed, identity, skipping};
}

TranscriptReader::UsageLines TranscriptReader::usageLines(const TranscriptFiles &files,
    const std::filesystem::path &file, const std::optional<TranscriptPosition> &from,
    const Markers &markers)
{
    UsageLines result;
    result.position = readLines(files, file, from, markers,
        [&](std::string_view line) { result.lines.emplace_back(line); });
    return result;
}

} // namespace brimlet
