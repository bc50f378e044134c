#include "core/agents/supportfolder/SupportFolderMemory.h"

#include "platform/PosixFileSystem.h"
#include "support/FakeClock.h"
#include "support/FaultyFileSystem.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace brimlet {
namespace {

using Path = std::filesystem::path;
using Record = SupportFolderMemory::Record;

/// A record kept where the settings are, for files in a support folder beside it.
class SupportFolderMemoryTest : public ::testing::Test
{
protected:
    void SetUp() override { std::filesystem::create_directories(folder / "Brimlet"); }

    TemporaryFolder folder{"brimlet-record"};
    PosixFileSystem fileSystem;
    FakeClock clock;
    const Path record = folder / "config/Brimlet/saved-status-line.sha256";
};

TEST_F(SupportFolderMemoryTest, ARecordIsTakenOnlyFromAPlainPrivateFileItCanRead)
{
    const Path saved = folder / "Brimlet/statusline-wrapped";
    const struct {
        const char *name;
        std::function<void()> arrange;
        Record expected;
    } rows[] = {
        {"as written", [] {}, Record::Matches},
        {"cut short",
            [&] { std::filesystem::resize_file(record, std::filesystem::file_size(record) - 10); },
            Record::Untrusted},
        {"with a line of another kind",
            [&] { folder.write("config/Brimlet/saved-status-line.sha256", "x\n"); },
            Record::Untrusted},
        {"a link to a copy",
            [&] {
                std::filesystem::rename(record, folder / "copy");
                std::filesystem::create_symlink(folder / "copy", record);
            },
            Record::Untrusted},
        {"open to others", [&] { ::chmod(record.c_str(), 0666); }, Record::Untrusted},
        // Nothing recorded yet, and nobody else could have put a record there.
        {"not there", [&] { std::filesystem::remove(record); }, Record::Missing},
        {"no folder yet", [&] { std::filesystem::remove_all(record.parent_path()); },
            Record::Missing},
        // Whoever can rename what is in a folder on the way can take the record away or put
        // their own in its place.
        {"a folder on the way open to others",
            [&] { ::chmod(record.parent_path().parent_path().c_str(), 0777); }, Record::Untrusted},
        {"its folder moved away by the owner of a folder on the way",
            [&] {
                std::filesystem::rename(record.parent_path(), folder / "config/moved");
                ASSERT_EQ(::chown((folder / "config").c_str(), 65534, 65534), 0);
            },
            Record::Untrusted},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        if (std::string_view(row.name).starts_with("its folder moved") && ::geteuid() != 0) {
            continue;
        }
        std::filesystem::remove_all(folder / "config");
        {
            SupportFolderMemory installer{clock, record};
            ASSERT_TRUE(installer.record(fileSystem, saved, "printf mine"));
        }
        row.arrange();

        SupportFolderMemory restarted{clock, record};
        EXPECT_EQ(restarted.compare(fileSystem, saved, "printf mine"), row.expected);
    }
}

TEST_F(SupportFolderMemoryTest, WhatBrimletWritesAndDeletesIsKeptAcrossRuns)
{
    const Path original = folder / "Brimlet/statusline-original.json";
    const Path wrapped = folder / "Brimlet/statusline-wrapped";
    {
        SupportFolderMemory first{clock, record};
        ASSERT_TRUE(first.record(fileSystem, original, R"({"command":"printf mine"})"));
        ASSERT_TRUE(first.record(fileSystem, wrapped, "printf mine"));
        ASSERT_TRUE(first.record(fileSystem, wrapped, "printf other"));
    }
    struct stat info {
    };
    ASSERT_EQ(::stat(record.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    ASSERT_EQ(::stat(record.parent_path().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0700u);
    {
        SupportFolderMemory second{clock, record};
        EXPECT_EQ(
            second.compare(fileSystem, original, R"({"command":"printf mine"})"), Record::Matches);
        EXPECT_EQ(second.compare(fileSystem, wrapped, "printf mine"), Record::Differs);
        EXPECT_EQ(second.compare(fileSystem, wrapped, "printf other"), Record::Matches);
        second.forget(fileSystem, wrapped);
    }
    SupportFolderMemory third{clock, record};
    EXPECT_EQ(third.compare(fileSystem, wrapped, "printf other"), Record::Missing);
    EXPECT_EQ(third.compare(fileSystem, original, R"({"command":"printf mine"})"), Record::Matches);

    // A folder others can write to keeps no record: they could make it match their own text.
    ::chmod(record.parent_path().c_str(), 0777);
    SupportFolderMemory fourth{clock, record};
    EXPECT_FALSE(fourth.record(fileSystem, wrapped, "printf mine"));
    EXPECT_EQ(
        fourth.compare(fileSystem, original, R"({"command":"printf mine"})"), Record::Untrusted);
}

TEST_F(SupportFolderMemoryTest, ARecordThatWouldBeOpenToOthersIsNotWritten)
{
    // A file system that keeps no permissions takes 0600 and leaves the record open to all: the
    // next start could not trust it, so it is no record.
    FaultyFileSystem keepsNoModes;
    keepsNoModes.modesIgnored = {record};
    const Path saved = folder / "Brimlet/statusline-wrapped";
    SupportFolderMemory installer{clock, record};
    EXPECT_FALSE(installer.record(keepsNoModes, saved, "printf mine"));
    EXPECT_EQ(installer.compare(keepsNoModes, saved, "printf mine"), Record::Missing);
}

} // namespace
} // namespace brimlet
