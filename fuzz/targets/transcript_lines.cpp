// Claude Code transcripts and the reader that follows them: lines read while the file grows in
// pieces are exactly the lines read from the whole file, each valid UTF-8 and holding the
// marker; the tally built from them never goes negative and counts only times a Date holds.

#include "FuzzSupport.h"
#include "MemoryFiles.h"

#include "core/text/Utf8.h"
#include "core/usage/ClaudeUsageTally.h"
#include "core/usage/TranscriptReader.h"

using namespace brimlet;
using fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const auto pieces = fuzz::Pieces::of(fuzz::textOf(data, size));
    const std::filesystem::path path = "/t/session.jsonl";

    fuzz::MemoryTranscriptFiles files;
    files.contents = std::string(pieces.text);
    const auto whole = TranscriptReader::usageLines(files, path, std::nullopt);

    std::vector<std::string> growing;
    std::optional<TranscriptPosition> position;
    files.contents.clear();
    for (const auto piece : pieces.split()) {
        files.contents += piece;
        auto read = TranscriptReader::usageLines(files, path, position);
        growing.insert(growing.end(), read.lines.begin(), read.lines.end());
        position = read.position;
    }
    require(growing == whole.lines, "lines read in pieces are the lines of the whole");
    require(position == whole.position, "reading in pieces ends where reading the whole does");

    ClaudeUsageTally tally(fuzz::kNow, DayCalendar());
    for (const auto &line : whole.lines) {
        require(isValidUtf8(line), "a line is valid UTF-8");
        require(line.find('\n') == std::string::npos, "a line holds no line feed");
        require(line.find("\"usage\"") != std::string::npos, "a line holds the marker");
        if (const auto record = ClaudeUsageRecord::parse(line)) {
            require(fuzz::isWithinDateLimits(record->at), "a record's time is within limits");
        }
        tally.add(line);
        const auto totals = tally.totals();
        require(totals.input >= 0 && totals.output >= 0 && totals.cacheWrite >= 0
                && totals.cacheRead >= 0,
            "totals are not negative");
    }
    return 0;
}
