#include "core/agents/ProtocolFiles.h"

#include "core/agents/supportfolder/SupportDirectory.h"
#include "core/agents/supportfolder/SupportFolderMemory.h"
#include "platform/PosixFileSystem.h"
#include "support/FakeClock.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace brimlet {
namespace {

using namespace std::chrono_literals;

Date secondsSinceEpoch(double seconds)
{
    return Date(toDateDuration(Seconds(seconds)));
}

TEST(ProtocolFilesTest, HeartbeatHoldsWholeSecondsInAPrivateFolder)
{
    TemporaryFolder folder;
    PosixFileSystem fileSystem;
    const auto support = folder / "share/Brimlet";

    ProtocolFiles::writeHeartbeat(fileSystem, support, secondsSinceEpoch(1700000000.9));
    EXPECT_EQ(fileSystem.read(support / "heartbeat"), "1700000000");
    EXPECT_EQ(fileSystem.mode(support), 0700u);

    ProtocolFiles::writeHeartbeat(fileSystem, support, secondsSinceEpoch(1700000002.0));
    EXPECT_EQ(fileSystem.read(support / "heartbeat"), "1700000002");

    ProtocolFiles::removeHeartbeat(fileSystem, support);
    EXPECT_FALSE(fileSystem.exists(support / "heartbeat"));
    ProtocolFiles::removeHeartbeat(fileSystem, support); // already gone: no harm
}

TEST(ProtocolFilesTest, NothingIsWrittenIntoAFolderOfAnotherUser)
{
    if (::geteuid() != 0) {
        GTEST_SKIP() << "files of another user can only be made as root";
    }
    TemporaryFolder folder;
    PosixFileSystem fileSystem;
    FakeClock clock;
    SupportFolderMemory memory{clock, std::nullopt};
    const auto support = folder / "share/Brimlet";
    std::filesystem::create_directories(support / "answers");
    ::chmod(support.c_str(), 0777);
    ASSERT_EQ(::chown(support.c_str(), 65534, 65534), 0);
    folder.write("share/Brimlet/heartbeat", "1700000000");

    ProtocolFiles::writeHeartbeat(fileSystem, support, secondsSinceEpoch(1700000002.0));
    EXPECT_EQ(fileSystem.read(support / "heartbeat"), "1700000000");
    EXPECT_TRUE(ProtocolFiles::writeAnswer(
        fileSystem, support / "answers", {}, memory, ClaudeDecision::Allow, "aB3xQz", {})
                    .has_value());
    EXPECT_FALSE(fileSystem.exists(support / "answers/aB3xQz"));
    ProtocolFiles::removeHeartbeat(fileSystem, support);
    EXPECT_TRUE(fileSystem.exists(support / "heartbeat")) << "not ours to remove";
    EXPECT_EQ(fileSystem.mode(support), 0777u);
}

TEST(ProtocolFilesTest, AnswerIsTheRawValueAndTheDigestAndReplacesAnEarlierOne)
{
    TemporaryFolder folder;
    PosixFileSystem fileSystem;
    FakeClock clock;
    SupportFolderMemory memory{clock, std::nullopt};
    const auto answers = folder / "Brimlet/answers";
    const std::string digest(64, 'e');

    EXPECT_EQ(ProtocolFiles::writeAnswer(
                  fileSystem, answers, {}, memory, ClaudeDecision::Deny, "aB3xQz", digest),
        std::nullopt);
    EXPECT_EQ(fileSystem.read(answers / "aB3xQz"), "deny " + digest);
    EXPECT_EQ(ProtocolFiles::writeAnswer(
                  fileSystem, answers, {}, memory, ClaudeDecision::Allow, "aB3xQz", digest),
        std::nullopt);
    EXPECT_EQ(fileSystem.read(answers / "aB3xQz"), "allow " + digest);
    EXPECT_EQ(ProtocolFiles::writeAnswer(
                  fileSystem, answers, {}, memory, ClaudeDecision::Pass, "4182-aB3xQz", {}),
        std::nullopt);
    EXPECT_EQ(fileSystem.read(answers / "4182-aB3xQz"), "pass");
}

TEST(ProtocolFilesTest, AnswerIdsThatCouldLeaveTheFolderAreRefused)
{
    TemporaryFolder folder;
    PosixFileSystem fileSystem;
    FakeClock clock;
    SupportFolderMemory memory{clock, std::nullopt};
    const auto answers = folder / "Brimlet/answers";
    for (const std::string_view id : {"", "..", "../heartbeat", "a/b", "/tmp/x", "a b", "a.b"}) {
        SCOPED_TRACE(id);
        const auto failure = ProtocolFiles::writeAnswer(
            fileSystem, answers, {}, memory, ClaudeDecision::Allow, id, {});
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->reason, AnswerFailure::Reason::UnusableId);
    }
    EXPECT_FALSE(fileSystem.exists(folder / "Brimlet/heartbeat"));
    EXPECT_TRUE(fileSystem.list(answers).empty());
}

TEST(ProtocolFilesTest, StaleAnswersGoAfterSixtySeconds)
{
    TemporaryFolder folder;
    PosixFileSystem fileSystem;
    const auto answers = folder / "answers";
    const double now = 1700000100;
    const struct {
        const char *name;
        double age;
        bool kept;
    } rows[] = {
        {"young", 59, true}, {"exactly", 60, true}, {"old", 61, false}, {"ancient", 86400, false}};
    for (const auto &row : rows) {
        TemporaryFolder::setModificationTime(
            folder.write(std::string("answers/") + row.name, "allow"), now - row.age);
    }

    ProtocolFiles::removeStaleAnswers(fileSystem, answers, secondsSinceEpoch(now));

    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(fileSystem.exists(answers / row.name), row.kept);
    }
    ProtocolFiles::removeStaleAnswers(fileSystem, folder / "missing", secondsSinceEpoch(now));
    EXPECT_FALSE(fileSystem.exists(folder / "missing"));
}

} // namespace
} // namespace brimlet
