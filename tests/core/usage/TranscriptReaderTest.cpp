/*
 * Tests TranscriptReader::usageLines, which reads a transcript from a saved TranscriptPosition. It
 * returns the complete lines holding any marker, along with where to continue. The position
 * carries an offset, the file's identity and whether reading stopped inside an over-long line. The
 * reader starts over when the identity changes or the file is shorter than the offset, and keeps
 * the position when the file cannot be read. The listing tests check the depth, naming and time
 * rules for finding today's transcripts, and that TranscriptListing's remembered folder reads
 * always agree with a full listing.
 */
#include "core/usage/TranscriptReader.h"

#include "core/usage/TranscriptListing.h"

#include "platform/usage/PosixTranscriptFiles.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>

namespace brimlet {
namespace {

using namespace std::chrono_literals;
using Lines = std::vector<std::string>;

// Binary mode writes the text byte for byte.
void append(const std::filesystem::path &file, std::string_view text)
{
    std::ofstream stream(file, std::ios::binary | std::ios::app);
    stream.write(text.data(), static_cast<std::streamsize>(text.size()));
}

class TranscriptReaderTest : public ::testing::Test
{
protected:
    // With no markers given, the defaults apply; the tests below show they select lines containing
    // "usage".
    TranscriptReader::UsageLines read(const std::optional<TranscriptPosition> &from,
        const TranscriptReader::Markers &markers = TranscriptReader::defaultMarkers())
    {
        return TranscriptReader::usageLines(files, file, from, markers);
    }

    TemporaryFolder folder;
    PosixTranscriptFiles files;
    std::filesystem::path file = folder / "session.jsonl";
};

TEST_F(TranscriptReaderTest, ReturnsCompleteMarkedLinesAndContinuesAfterThem)
{
    folder.write(
        "session.jsonl", "{\"usage\":1}\n{\"other\":2}\n\n{\"usage\":3,\"usage\":4}\n{\"usage\":5");
    // The empty line and the unmarked line are skipped, and the line holding the marker twice is
    // returned once.
    const auto first = read(std::nullopt);
    EXPECT_EQ(first.lines, (Lines{"{\"usage\":1}", "{\"usage\":3,\"usage\":4}"}));
    // After the last newline; the unfinished line waits.
    EXPECT_EQ(first.position.offset,
        std::filesystem::file_size(file) - std::string_view("{\"usage\":5").size());
    ASSERT_TRUE(first.position.file);

    // Reading again from the returned position with nothing new gives no lines and the same
    // position.
    const auto unchanged = read(first.position);
    EXPECT_TRUE(unchanged.lines.empty());
    EXPECT_EQ(unchanged.position, first.position);

    append(file, "}\n{\"usage\":6}\n");
    const auto grown = read(first.position);
    // The line that waited is read whole once its end arrives.
    EXPECT_EQ(grown.lines, (Lines{"{\"usage\":5}", "{\"usage\":6}"}));
    EXPECT_EQ(grown.position.offset, std::filesystem::file_size(file));
}

TEST_F(TranscriptReaderTest, StartsOverOnAReplacedOrShortenedFile)
{
    folder.write("session.jsonl", "{\"usage\":1}\n{\"usage\":2}\n");
    const auto first = read(std::nullopt);

    // Another file takes the name (as an atomic rewrite does), longer than the old offset.
    folder.write("replacement.jsonl", "{\"usage\":\"new\"}\n{\"usage\":\"more\"}\n");
    std::filesystem::rename(folder / "replacement.jsonl", file);
    // The new identity makes the reader start at byte zero, even though the file is longer than
    // the old offset.
    const auto replaced = read(first.position);
    EXPECT_EQ(replaced.lines, (Lines{"{\"usage\":\"new\"}", "{\"usage\":\"more\"}"}));
    EXPECT_NE(replaced.position.file, first.position.file);

    // The same file cut short is read from its start.
    std::filesystem::resize_file(file, 16);
    // Cut to 16 bytes, exactly the first line and its newline, the file is shorter than its
    // position, so it is read again from the start.
    const auto shortened = read(replaced.position);
    EXPECT_EQ(shortened.lines, (Lines{"{\"usage\":\"new\"}"}));
    EXPECT_EQ(shortened.position.offset, 16u);

    // A position without a file continues at its offset.
    const auto continued = read(TranscriptPosition{16, std::nullopt, false});
    // With no identity to compare there is no restart; 16 is already the file's end, so nothing is
    // returned.
    EXPECT_TRUE(continued.lines.empty());
    EXPECT_EQ(continued.position.offset, 16u);
}

TEST_F(TranscriptReaderTest, SelectsByAnyMarkerOncePerLineAndDecodesBadBytes)
{
    folder.write("session.jsonl",
        "a \"token_count\" \"token_usage_record\"\nb\nc \"token_usage_record\"\n"
        "d \"usage\" \xff\xfe\n");
    // The first line carries both markers yet comes back once; line b has neither marker.
    const auto both = read(std::nullopt, {"\"token_count\"", "\"token_usage_record\""});
    EXPECT_EQ(both.lines,
        (Lines{"a \"token_count\" \"token_usage_record\"", "c \"token_usage_record\""}));

    EXPECT_EQ(read(std::nullopt).lines, (Lines{"d \"usage\" \xEF\xBF\xBD\xEF\xBF\xBD"}));

    // An empty marker list selects nothing, but the position still moves to the end of the file.
    const auto none = read(std::nullopt, {});
    EXPECT_TRUE(none.lines.empty());
    EXPECT_EQ(none.position.offset, std::filesystem::file_size(file));
}

TEST_F(TranscriptReaderTest, ReturnsLinesLongerThanAChunkWhole)
{
    // The line runs 100 bytes past one chunk, so it spans two chunk reads.
    const std::string longLine =
        "{\"usage\":\"" + std::string(TranscriptReader::kChunkBytes + 100, 'x') + "\"}";
    folder.write("session.jsonl", "{\"usage\":1}\n" + longLine + "\n{\"usage\":2}\n");
    const auto result = read(std::nullopt);
    // Three lines come back, the middle one joined across chunks.
    ASSERT_EQ(result.lines.size(), 3u);
    EXPECT_EQ(result.lines[1], longLine);
    EXPECT_EQ(result.lines[2], "{\"usage\":2}");
}

TEST_F(TranscriptReaderTest, SkipsAnOverLongLineToItsEndWithoutReadingItAgain)
{
    // Ten bytes past kLongestLine with no newline: too long to keep.
    const std::string head =
        "{\"usage\":\"" + std::string(TranscriptReader::kLongestLine + 10, 'x');
    folder.write("session.jsonl", "{\"usage\":1}\n" + head);
    const auto first = read(std::nullopt);
    EXPECT_EQ(first.lines, (Lines{"{\"usage\":1}"}));
    EXPECT_TRUE(first.position.insideLongLine);
    EXPECT_EQ(first.position.offset, std::filesystem::file_size(file)); // nothing held back

    append(file, "yy\"}\n{\"usage\":2}\n{\"usage\":3");
    const auto rest = read(first.position);
    // The rest of the long line, up to its newline, is skipped without being returned, and
    // {"usage":3 is still unfinished.
    EXPECT_EQ(rest.lines, (Lines{"{\"usage\":2}"}));
    EXPECT_FALSE(rest.position.insideLongLine);
    // The 10 bytes held back are the unfinished {"usage":3.
    EXPECT_EQ(rest.position.offset, std::filesystem::file_size(file) - 10);
}

TEST_F(TranscriptReaderTest, UnreadableFileKeepsItsPlace)
{
    // A position naming a file that does not exist.
    const TranscriptPosition position{12, FileIdentity{1, 2}, false};
    const auto missing = read(position);
    EXPECT_TRUE(missing.lines.empty());
    EXPECT_EQ(missing.position, position);

    // Something that is not a regular file under the name cannot be read either.
    std::filesystem::create_directory(file);
    // A folder under the name likewise leaves the position unchanged.
    EXPECT_EQ(read(position).position, position);
}

TEST(TranscriptListingTest, FindsTodaysTranscriptsUpToFiveLevelsDown)
{
    TemporaryFolder folder;
    PosixTranscriptFiles files;
    // The listing threshold; each row's modification time is set relative to it.
    const double since = 1'797'200'000;
    const struct {
        const char *path;
        double modified;
        bool listed;
    } rows[] = {
        {"a.jsonl", since, true}, // exactly at the moment
        {"old.jsonl", since - 1, false}, {"p/1/2/3/level5.jsonl", since + 5, true},
        {"p/1/2/3/4/level6.jsonl", since + 5, false}, {".hidden.jsonl", since + 5, false},
        {"p/.hidden/inside.jsonl", since + 5, false}, {"p/upper.JSONL", since + 5, false},
        {"p/notes.json", since + 5, false},
        {"p/year-2400.jsonl", 13'569'465'600, false}, // past what a date holds
    };
    for (const auto &row : rows) {
        TemporaryFolder::setModificationTime(folder.write(row.path, "{}\n"), row.modified);
    }
    const Date sinceDate(std::chrono::seconds(static_cast<long long>(since)));
    // Expected in the listing: files modified at or after sinceDate, at most five levels down,
    // named in lowercase .jsonl, and with no hidden name or folder.
    const auto found = TranscriptReader::transcripts(files, folder.path(), sinceDate);
    for (const auto &row : rows) {
        SCOPED_TRACE(row.path);
        const bool listed = std::any_of(found.begin(), found.end(),
            [&](const TranscriptFile &file) { return file.path == folder / row.path; });
        EXPECT_EQ(listed, row.listed);
    }
    // A missing folder gives an empty list.
    EXPECT_TRUE(TranscriptReader::transcripts(files, folder / "missing", sinceDate).empty());
}

TEST(TranscriptListingTest, RemembersSettledFoldersYetSeesEveryChange)
{
    TemporaryFolder folder;
    PosixTranscriptFiles files;
    TranscriptListing listing;
    const double folderTime = 1'797'200'000;
    const Date since(std::chrono::seconds(1'797'100'000));
    // An hour after the folders' time counts as settled; one second after does not.
    const Date settled = Date(std::chrono::seconds(static_cast<long long>(folderTime))) + 1h;
    const Date unsettled = Date(std::chrono::seconds(static_cast<long long>(folderTime))) + 1s;
    // Each listing is also checked against a full, uncached listing of the same folder.
    auto names = [&](Date now) {
        std::vector<std::string> found;
        for (const auto &file : listing.transcripts(files, folder.path(), since, now)) {
            found.push_back(std::filesystem::relative(file.path, folder.path()).string());
        }
        std::sort(found.begin(), found.end());
        EXPECT_EQ(found.size(), TranscriptReader::transcripts(files, folder.path(), since).size());
        return found;
    };
    auto settle = [&](const char *relative) {
        TemporaryFolder::setModificationTime(folder / relative, folderTime);
    };
    folder.write("p/s/a.jsonl", "{}\n");
    settle("p/s");
    settle("p");
    settle(".");
    // All three folders are an hour older than now, so the listing may remember them.
    EXPECT_EQ(names(settled), (std::vector<std::string>{"p/s/a.jsonl"}));

    // A new file changes its folder's time: the folder is read again.
    folder.write("p/s/b.jsonl", "{}\n");
    TemporaryFolder::setModificationTime(folder / "p/s", folderTime + 5);
    EXPECT_EQ(names(settled), (std::vector<std::string>{"p/s/a.jsonl", "p/s/b.jsonl"}));

    // A folder changed moments before it was listed is not trusted, even if its time then stays,
    // as it does for a name added within the same tick of the file system's clock.
    folder.write("q/c.jsonl", "{}\n");
    TemporaryFolder::setModificationTime(folder / "q", folderTime + 10);
    TemporaryFolder::setModificationTime(folder.path(), folderTime + 10);
    // now is one second after q's and the root's time, so q is not remembered. d, added later
    // under that same time, is therefore still found.
    EXPECT_EQ(names(unsettled + 10s).size(), 3u);
    folder.write("q/d.jsonl", "{}\n");
    TemporaryFolder::setModificationTime(folder / "q", folderTime + 10);
    EXPECT_EQ(names(settled + 10s).size(), 4u);

    // Known files are looked at every time: one modified before the day is dropped.
    TemporaryFolder::setModificationTime(folder / "p/s/a.jsonl", 1'797'000'000);
    // a.jsonl now predates since, so it drops out even though its folder's time is unchanged.
    EXPECT_EQ(names(settled).size(), 3u);
}

} // namespace
} // namespace brimlet
