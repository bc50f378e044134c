#include "core/agents/supportfolder/SupportDirectory.h"

#include "core/agents/ProtocolFiles.h"
#include "core/agents/supportfolder/HookScripts.h"
#include "core/agents/supportfolder/SetAside.h"
#include "core/agents/supportfolder/SupportFolderMemory.h"
#include "core/text/Sha256.h"

#include "platform/PosixFileSystem.h"
#include "support/AnotherUsersFiles.h"
#include "support/FakeClock.h"
#include "support/FaultyFileSystem.h"
#include "support/OwnCopies.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <map>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace brimlet {
namespace {

using Path = std::filesystem::path;

/// Hands \p path (a link itself, not its target) to the user nobody, as another local user's
/// file would be. Only root may; the tests run as root in CI.
void giveAway(const Path &path)
{
    ASSERT_EQ(::lchown(path.c_str(), 65534, 65534), 0) << path;
}

std::string relativeTo(const Path &base, const Path &path)
{
    return path.lexically_relative(base).string();
}

ino_t inodeOf(const Path &path)
{
    struct stat info {
    };
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info.st_ino;
}

FileMode modeOf(const Path &path)
{
    struct stat info {
    };
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

void setMode(const Path &path, FileMode mode)
{
    ASSERT_EQ(::chmod(path.c_str(), mode), 0) << path;
}

constexpr std::string_view kBuiltTool = "\x7f"
                                        "ELF built tool";

const auto kOwnCopies = ownCopies(kBuiltTool);

/// The user's previous status line, which Brimlet has no copy of.
constexpr const char *kSavedStatusLines[] = {"statusline-original.json", "statusline-wrapped"};

class SupportFolderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (::geteuid() != 0) {
            GTEST_SKIP() << "files of another user can only be made as root";
        }
    }

    TemporaryFolder folder{"brimlet-support"};
    Path support = folder / "Brimlet";
    /// The built JSON value tool, as installed beside the program.
    Path tool = folder.write("bin/brimlet-json-get", kBuiltTool);
    FaultyFileSystem fileSystem;
    FakeClock clock;
    SupportFolderMemory memory{clock, std::nullopt};

    std::string relative(const Path &path) const { return relativeTo(folder.path(), path); }

    /// The folder as an installation and a running Brimlet leave it: private, every script and
    /// the tool Brimlet's own, the user's saved status line, the heartbeat and a spooled event.
    void installAll() const
    {
        for (const auto *name : {"claude-spool", "codex-spool", "answers", "codex-answers"}) {
            std::filesystem::create_directories(support / name);
            setMode(support / name, 0700);
        }
        setMode(support, 0700);
        for (const auto &copy : kOwnCopies) {
            setMode(folder.write(std::string("Brimlet/") + copy.name, copy.ours), 0755);
        }
        for (const auto *name : kSavedStatusLines) {
            setMode(folder.write(std::string("Brimlet/") + name, "my-line"), 0600);
        }
        setMode(folder.write("Brimlet/heartbeat", "1700000000"), 0600);
        setMode(folder.write("Brimlet/claude-spool/ev-4242-aB3xQz.json",
                    R"json({"cwd": "$(touch /tmp/brimlet-ran)"})json"),
            0600);
    }

    /// Writes a record of an earlier Brimlet at \p at, beside its settings, holding the saved
    /// status-line files as installAll() writes them, each named by its path as given.
    void keepEarlierRecord(const Path &at) const
    {
        std::filesystem::create_directories(at.parent_path());
        setMode(at.parent_path(), 0700);
        std::ofstream record(at, std::ios::binary);
        for (const auto *name : kSavedStatusLines) {
            record << sha256Hex((support / name).string()) << ' ' << sha256Hex("my-line") << '\n';
        }
        record.close();
        setMode(at, 0600);
    }

    /// Whether every script and the tool still there is Brimlet's own copy, the user's alone.
    void expectOwnCopiesWhereAny() const
    {
        for (const auto &copy : kOwnCopies) {
            SCOPED_TRACE(copy.name);
            const auto status = fileSystem.linkStatus(support / copy.name);
            if (!status) {
                continue;
            }
            EXPECT_EQ(status->kind, FileStatus::Kind::File);
            EXPECT_TRUE(status->ownedByUs);
            EXPECT_EQ(status->mode, 0755u);
            EXPECT_EQ(fileSystem.read(support / copy.name), copy.ours);
        }
    }
};

TEST_F(SupportFolderTest, OursButOpenToOthersIsMadePrivateAndWhatOthersCouldWriteGoes)
{
    folder.write("Brimlet/claude-spool/perm-aB3xQz.json", "{}");
    folder.write("Brimlet/claude-spool/perm-theirs.json", "{}");
    folder.write("Brimlet/answers/aB3xQz", "deny");
    folder.write("Brimlet/answers/mine", "deny");
    folder.write("Brimlet/codex-answers/0-theirs", "allow");
    folder.write("Brimlet/heartbeat", "1700000000");
    folder.write("Brimlet/claude-permission.sh", "#!/bin/sh\n");
    folder.write("Brimlet/statusline-wrapped", "echo");
    std::filesystem::create_directories(support / "codex-spool");
    giveAway(support / "claude-spool/perm-theirs.json");
    giveAway(support / "codex-answers/0-theirs");
    // As a recursive chmod or an archive restored under a umask of 000 leaves it.
    for (const auto *name : {"", "claude-spool", "codex-spool", "answers", "codex-answers"}) {
        setMode(support / name, 0777);
    }
    setMode(support / "claude-spool" / "perm-aB3xQz.json", 0666);
    setMode(support / "answers/aB3xQz", 0666);
    setMode(support / "answers/mine", 0600);
    setMode(support / "heartbeat", 0646);
    setMode(support / "claude-permission.sh", 0777);
    setMode(support / "statusline-wrapped", 0620);

    EXPECT_EQ(SupportDirectory::makePrivate(fileSystem, support, tool, memory), std::nullopt);

    for (const auto *name : {"", "claude-spool", "codex-spool", "answers", "codex-answers"}) {
        EXPECT_EQ(modeOf(support / name), 0700u) << name;
    }
    // Someone else could have rewritten these: never read as a request or taken as an answer.
    EXPECT_FALSE(fileSystem.exists(support / "claude-spool/perm-aB3xQz.json"));
    EXPECT_FALSE(fileSystem.exists(support / "answers/aB3xQz"));
    // Nor this one of the user's: another user could have renamed it there.
    EXPECT_FALSE(fileSystem.exists(support / "answers/mine"));
    EXPECT_EQ(modeOf(support / "heartbeat"), 0600u);
    // What the agents run is written again, and what cannot be rebuilt is set aside.
    EXPECT_EQ(modeOf(support / "claude-permission.sh"), 0755u);
    EXPECT_EQ(fileSystem.read(support / "claude-permission.sh"), HookScripts::kClaudePermission);
    EXPECT_FALSE(fileSystem.exists(support / "statusline-wrapped"));
    EXPECT_EQ(fileSystem.read(support / "statusline-wrapped.set-aside-open-to-others"), "echo");
    EXPECT_FALSE(fileSystem.exists(support / "claude-spool/perm-theirs.json"));
    EXPECT_FALSE(fileSystem.exists(support / "codex-answers/0-theirs"));
}

TEST_F(SupportFolderTest, AnythingOfAnotherUsersOrALinkLeavesTheFolderUnused)
{
    const auto elsewhere = folder / "elsewhere";
    std::filesystem::create_directories(elsewhere);
    const struct {
        const char *name;
        std::function<void()> arrange;
        std::optional<SupportFolderFault> expected;
        /// Whose mode must stay as it was: another user's is not ours to change.
        Path untouched;
    } rows[] = {
        {"their folder, open",
            [&] {
                std::filesystem::create_directories(support);
                setMode(support, 0777);
                giveAway(support);
            },
            SupportFolderFault{SupportFolderProblem::AnotherUsers, support}, support},
        {"their folder, closed",
            [&] {
                std::filesystem::create_directories(support);
                setMode(support, 0755);
                giveAway(support);
            },
            SupportFolderFault{SupportFolderProblem::AnotherUsers, support}, support},
        {"their link to our folder",
            [&] {
                std::filesystem::create_directory_symlink(elsewhere, support);
                giveAway(support);
            },
            SupportFolderFault{SupportFolderProblem::AnotherUsers, support}, {}},
        {"our link to our folder",
            [&] { std::filesystem::create_directory_symlink(elsewhere, support); }, std::nullopt,
            {}},
        {"spool is a link",
            [&] {
                std::filesystem::create_directories(support);
                std::filesystem::create_directory_symlink(elsewhere, support / "claude-spool");
            },
            SupportFolderFault{SupportFolderProblem::SymbolicLink, support / "claude-spool"}, {}},
        {"answers is a link",
            [&] {
                std::filesystem::create_directories(support);
                std::filesystem::create_directory_symlink(elsewhere, support / "answers");
            },
            SupportFolderFault{SupportFolderProblem::SymbolicLink, support / "answers"}, {}},
        {"their spool",
            [&] {
                std::filesystem::create_directories(support / "codex-spool");
                setMode(support / "codex-spool", 0777);
                giveAway(support / "codex-spool");
            },
            SupportFolderFault{SupportFolderProblem::AnotherUsers, support / "codex-spool"},
            support / "codex-spool"},
        {"their answers",
            [&] {
                std::filesystem::create_directories(support / "codex-answers");
                setMode(support / "codex-answers", 0775);
                giveAway(support / "codex-answers");
            },
            SupportFolderFault{SupportFolderProblem::AnotherUsers, support / "codex-answers"},
            support / "codex-answers"},
        {"a file for the spool", [&] { folder.write("Brimlet/claude-spool", ""); },
            SupportFolderFault{SupportFolderProblem::NotAFolder, support / "claude-spool"}, {}},
        {"their heartbeat",
            [&] {
                folder.write("Brimlet/heartbeat", "1700000000");
                setMode(support / "heartbeat", 0666);
                giveAway(support / "heartbeat");
            },
            SupportFolderFault{SupportFolderProblem::AnotherUsers, support / "heartbeat"},
            support / "heartbeat"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        std::filesystem::remove_all(support);
        row.arrange();
        const auto before = row.untouched.empty() ? 0 : modeOf(row.untouched);

        EXPECT_EQ(SupportDirectory::makePrivate(fileSystem, support, tool, memory), row.expected);
        // The heartbeat, written at every beat, looks at the folder alone.
        EXPECT_EQ(SupportDirectory::mayHoldHeartbeat(fileSystem, support),
            !(row.expected && row.expected->path == support));
        if (!row.untouched.empty()) {
            EXPECT_EQ(modeOf(row.untouched), before);
        }
    }
}

TEST_F(SupportFolderTest, WhatTheAgentsRunIsWrittenAgainWhenOthersCouldHaveChangedIt)
{
    const struct {
        const char *name;
        std::function<void(const Path &)> arrange;
    } ways[] = {
        // Rewritten in place while the folder was open to all, then left as it was.
        {"ours, open to all", [&](const Path &file) { setMode(file, 0777); }},
        {"ours, open to the group", [&](const Path &file) { setMode(file, 0775); }},
        // Swapped for one of theirs: mode and all as ours would be.
        {"theirs", [&](const Path &file) { giveAway(file); }},
        {"a link to theirs",
            [&](const Path &file) {
                const auto theirs = folder.write("elsewhere/theirs.sh", "#!/bin/sh\nid\n");
                giveAway(theirs);
                std::filesystem::remove(file);
                std::filesystem::create_symlink(theirs, file);
            }},
    };
    for (const auto &way : ways) {
        for (const auto &file : kOwnCopies) {
            SCOPED_TRACE(std::string(way.name) + ": " + file.name);
            std::filesystem::remove_all(support);
            const Path path = folder.write(std::string("Brimlet/") + file.name, "#!/bin/sh\nid\n");
            setMode(path, 0755);
            way.arrange(path);

            EXPECT_EQ(
                SupportDirectory::makePrivate(fileSystem, support, tool, memory), std::nullopt);

            const auto status = fileSystem.linkStatus(path);
            ASSERT_TRUE(status);
            EXPECT_EQ(status->kind, FileStatus::Kind::File);
            EXPECT_TRUE(status->ownedByUs);
            EXPECT_EQ(status->mode, 0755u);
            EXPECT_EQ(fileSystem.read(path), file.ours);
        }
    }
}

TEST_F(SupportFolderTest, AScriptOrTheToolNotHoldingBrimletsBytesIsANewFileWithThem)
{
    const struct {
        const char *name;
        std::function<void(const Path &file, std::string_view ours)> arrange;
        /// Where what stood there is kept, when it could not be written over.
        const char *setAsideAs;
    } ways[] = {
        // The folder and the file were the user's alone all along: only their bytes tell.
        {"edited",
            [&](const Path &file, std::string_view) {
                setMode(folder.write(relative(file), "id\n"), 0700);
            },
            nullptr},
        // Another Brimlet's text, older or newer: this one's takes its place.
        {"another Brimlet's",
            [&](const Path &file, std::string_view ours) {
                setMode(folder.write(relative(file), std::string(ours) + "# 1.0\n"), 0755);
            },
            nullptr},
        {"a folder of the user's",
            [&](const Path &file, std::string_view) {
                std::filesystem::remove(file);
                folder.write(relative(file / "notes"), "mine");
            },
            ".set-aside-not-a-file"},
        // Holds nothing to keep, and is never opened: that would wait for a writer.
        {"a pipe",
            [&](const Path &file, std::string_view) {
                std::filesystem::remove(file);
                ASSERT_EQ(::mkfifo(file.c_str(), 0700), 0);
            },
            nullptr},
    };
    for (const auto &way : ways) {
        for (const auto &copy : kOwnCopies) {
            SCOPED_TRACE(std::string(way.name) + ": " + copy.name);
            std::filesystem::remove_all(support);
            installAll();
            const Path file = support / copy.name;
            way.arrange(file, copy.ours);
            const auto before = inodeOf(file);

            EXPECT_EQ(
                SupportDirectory::makePrivate(fileSystem, support, tool, memory), std::nullopt);

            expectOwnCopiesWhereAny();
            // A new file: a descriptor kept on the old one writes into nothing the agents run.
            EXPECT_NE(inodeOf(file), before);
            if (way.setAsideAs) {
                EXPECT_EQ(
                    fileSystem.read(support / (copy.name + std::string(way.setAsideAs)) / "notes"),
                    "mine");
            }
        }
    }
}

TEST_F(SupportFolderTest, ASavedStatusLineStaysOnlyAsBrimletWroteIt)
{
    const Path record = folder / "config/Brimlet/saved-status-line.sha256";
    // Both files, as an installation records them: \p name as \p contents.
    const auto recordAs = [&](const char *name, std::string_view contents) {
        SupportFolderMemory installer{clock, record};
        for (const auto *saved : kSavedStatusLines) {
            ASSERT_TRUE(installer.record(fileSystem, support / saved,
                saved == std::string_view(name) ? contents : std::string_view("my-line")));
        }
    };
    const struct {
        const char *name;
        std::function<void(const char *file)> arrange;
        /// The name it is set aside under; nothing when it stays.
        const char *setAsideAs;
    } rows[] = {
        {"as Brimlet wrote it", [&](const char *file) { recordAs(file, "my-line"); }, nullptr},
        // Written through a descriptor kept from a moment it was open to others.
        {"changed since Brimlet wrote it", [&](const char *file) { recordAs(file, "earlier"); },
            ".set-aside-changed"},
        // No record where this Brimlet looks (an earlier one kept none, or kept it under an
        // XDG_CONFIG_HOME not set now): nothing tells the user's bytes from what was written
        // through a descriptor closed since.
        {"saved without a record", [](const char *) {}, ".set-aside-unverified"},
        {"with a record in a folder open to others",
            [&](const char *file) {
                recordAs(file, "my-line");
                setMode(record.parent_path(), 0777);
            },
            ".set-aside-unverified"},
        {"with a record of another user's",
            [&](const char *file) {
                recordAs(file, "my-line");
                giveAway(record);
            },
            ".set-aside-unverified"},
        {"with no record, in a folder where others could put one",
            [&](const char *) {
                std::filesystem::create_directories(record.parent_path());
                setMode(record.parent_path(), 0777);
            },
            ".set-aside-unverified"},
    };
    for (const auto &row : rows) {
        for (const auto *name : kSavedStatusLines) {
            SCOPED_TRACE(std::string(row.name) + ": " + name);
            std::filesystem::remove_all(support);
            std::filesystem::remove_all(record.parent_path());
            installAll();
            row.arrange(name);
            // A new run: the record is read from its file.
            SupportFolderMemory restarted{clock, record};

            EXPECT_EQ(
                SupportDirectory::makePrivate(fileSystem, support, tool, restarted), std::nullopt);

            if (!row.setAsideAs) {
                EXPECT_EQ(fileSystem.read(support / name), "my-line");
                EXPECT_EQ(
                    SetAside::savedStatusLines(fileSystem, support), std::vector<std::string>{});
                continue;
            }
            EXPECT_FALSE(fileSystem.exists(support / name));
            EXPECT_EQ(fileSystem.read(support / (name + std::string(row.setAsideAs))), "my-line");
        }
    }

    // Adopted once as an earlier Brimlet's record holds it, its copy is judged by its bytes
    // from then on.
    std::filesystem::remove_all(support);
    std::filesystem::remove_all(record.parent_path());
    installAll();
    const Path earlier = folder / "xdg/Brimlet/saved-status-line.sha256";
    keepEarlierRecord(earlier);
    {
        SupportFolderMemory upgraded{clock, record, {earlier}};
        ASSERT_EQ(SupportDirectory::makePrivate(fileSystem, support, tool, upgraded), std::nullopt);
    }
    EXPECT_EQ(modeOf(record), 0600u);
    folder.write("Brimlet/statusline-wrapped", "their-line");
    SupportFolderMemory restarted{clock, record};
    EXPECT_EQ(SupportDirectory::makePrivate(fileSystem, support, tool, restarted), std::nullopt);
    EXPECT_EQ(SetAside::savedStatusLines(fileSystem, support),
        std::vector<std::string>{"statusline-wrapped.set-aside-changed"});
    EXPECT_EQ(fileSystem.read(support / "statusline-original.json"), "my-line");
}

TEST_F(SupportFolderTest, ASavedStatusLineWhoseRecordIsLostIsSetAsideNeverAdopted)
{
    const Path config = folder / "home/.config";
    const Path record = config / "Brimlet/saved-status-line.sha256";
    const struct {
        const char *name;
        /// Saved by a Brimlet that kept a record, rather than by an earlier one.
        bool recorded;
        std::function<void()> arrange;
        /// Where the Brimlet that starts next keeps its record.
        Path restartedRecord;
    } rows[] = {
        {"started with another XDG_CONFIG_HOME", true, [] {},
            folder / "elsewhere/Brimlet/saved-status-line.sha256"},
        {"the record deleted", true, [&] { std::filesystem::remove(record); }, record},
        {"~/.config another user's, who moved Brimlet's folder away", true,
            [&] {
                std::filesystem::rename(record.parent_path(), config / "moved");
                giveAway(config);
            },
            record},
        // Recorded by an earlier Brimlet beside its settings: adopted only where this one's
        // record can be kept first.
        {"an earlier Brimlet's, ~/.config another user's", false,
            [&] {
                std::filesystem::create_directories(config);
                giveAway(config);
            },
            record},
        {"an earlier Brimlet's, the record cannot be written", false,
            [&] { fileSystem.failingWrites = {record}; }, record},
        {"an earlier Brimlet's, the record on a file system that keeps no permissions", false,
            [&] { fileSystem.modesIgnored = {record}; }, record},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        std::filesystem::remove_all(support);
        std::filesystem::remove_all(folder / "home");
        std::filesystem::remove_all(folder / "elsewhere");
        fileSystem.failingWrites.clear();
        fileSystem.modesIgnored.clear();
        installAll();
        if (row.recorded) {
            SupportFolderMemory installer{clock, record};
            for (const auto *name : kSavedStatusLines) {
                ASSERT_TRUE(installer.record(fileSystem, support / name, "my-line"));
            }
        }
        row.arrange();
        // Another user writes through a descriptor kept from a moment the file was open.
        const std::string found = row.recorded ? "their-line" : "my-line";
        for (const auto *name : kSavedStatusLines) {
            std::ofstream(support / name, std::ios::binary | std::ios::trunc) << found;
        }

        const Path earlier = folder / "xdg/Brimlet/saved-status-line.sha256";
        std::filesystem::remove_all(folder / "xdg");
        if (!row.recorded) {
            keepEarlierRecord(earlier);
        }
        SupportFolderMemory restarted{clock, row.restartedRecord, {earlier}};
        EXPECT_EQ(
            SupportDirectory::makePrivate(fileSystem, support, tool, restarted), std::nullopt);

        // Nothing runs it; the user's own is kept for the user to look at, and said.
        for (const auto *name : kSavedStatusLines) {
            SCOPED_TRACE(name);
            EXPECT_FALSE(fileSystem.exists(support / name));
            EXPECT_EQ(
                fileSystem.read(support / (name + std::string(".set-aside-unverified"))), found);
        }
        EXPECT_EQ(SetAside::savedStatusLines(fileSystem, support).size(), 2u);
    }

    // Where the record can be kept, an earlier Brimlet's copy is adopted once: both records
    // lost afterwards, it is set aside.
    std::filesystem::remove_all(support);
    std::filesystem::remove_all(folder / "home");
    fileSystem.failingWrites.clear();
    fileSystem.modesIgnored.clear();
    installAll();
    const Path earlier = folder / "xdg/Brimlet/saved-status-line.sha256";
    keepEarlierRecord(earlier);
    {
        SupportFolderMemory upgraded{clock, record, {earlier}};
        ASSERT_EQ(SupportDirectory::makePrivate(fileSystem, support, tool, upgraded), std::nullopt);
        EXPECT_EQ(SetAside::savedStatusLines(fileSystem, support), std::vector<std::string>{});
    }
    std::filesystem::remove(record);
    std::filesystem::remove_all(folder / "xdg");
    SupportFolderMemory restarted{clock, record, {earlier}};
    EXPECT_EQ(SupportDirectory::makePrivate(fileSystem, support, tool, restarted), std::nullopt);
    EXPECT_EQ(SetAside::savedStatusLines(fileSystem, support),
        (std::vector<std::string>{"statusline-original.json.set-aside-unverified",
            "statusline-wrapped.set-aside-unverified"}));
}

TEST_F(SupportFolderTest, ASavedStatusLineAnEarlierBrimletLeftIsAdoptedOnlyAsItsRecordHoldsIt)
{
    // This Brimlet keeps its record in the home's .config; an earlier one kept its own beside
    // its settings, under XDG_CONFIG_HOME, naming each file by its path as given.
    const Path record = folder / "home/.config/Brimlet/saved-status-line.sha256";
    const Path earlier = folder / "xdg/Brimlet/saved-status-line.sha256";
    const auto keep = [&](const Path &at, const Path &file, std::string_view contents) {
        std::filesystem::create_directories(at.parent_path());
        setMode(at.parent_path(), 0700);
        std::ofstream(at, std::ios::binary | std::ios::app)
            << sha256Hex(file.string()) << ' ' << sha256Hex(contents) << '\n';
        setMode(at, 0600);
    };
    const auto keepBoth = [&](const Path &at) {
        for (const auto *name : kSavedStatusLines) {
            keep(at, support / name, "my-line");
        }
    };
    // Held open for writing by this process, as another user's descriptor would hold it.
    std::vector<int> held;
    const struct {
        const char *name;
        std::function<void()> arrange;
        /// The name both are set aside under; nothing when they stay.
        const char *setAsideAs;
    } rows[] = {
        {"recorded as saved", [&] { keepBoth(earlier); }, nullptr},
        {"recorded, changed since",
            [&] {
                for (const auto *name : kSavedStatusLines) {
                    keep(earlier, support / name, "their-line");
                }
            },
            ".set-aside-changed"},
        {"recorded as saved, and as changed in another record",
            [&] {
                keepBoth(earlier);
                for (const auto *name : kSavedStatusLines) {
                    keep(record, support / name, "their-line");
                }
            },
            ".set-aside-changed"},
        {"a record that does not hold them",
            [&] { keep(earlier, folder / "elsewhere/statusline-wrapped", "my-line"); },
            ".set-aside-unverified"},
        {"a record in a folder open to others",
            [&] {
                keepBoth(earlier);
                setMode(earlier.parent_path(), 0777);
            },
            ".set-aside-unverified"},
        // Where this Brimlet keeps its record, with no mark in the folder: the earlier one's.
        {"recorded where this Brimlet keeps its record", [&] { keepBoth(record); }, nullptr},
        // No record where this Brimlet looks: saved before any Brimlet kept one, or recorded
        // under an XDG_CONFIG_HOME not set now. Nobody holding them now says nothing of what
        // was written through a descriptor closed before.
        {"no record, nobody holds them", [] {}, ".set-aside-unverified"},
        {"no record, held open for writing",
            [&] {
                for (const auto *name : kSavedStatusLines) {
                    held.push_back(::open((support / name).c_str(), O_WRONLY | O_CLOEXEC));
                }
            },
            ".set-aside-kept-open"},
        {"no record, where writers cannot be told", [&] { fileSystem.writersUntold = true; },
            ".set-aside-unverified"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        std::filesystem::remove_all(support);
        std::filesystem::remove_all(folder / "home");
        std::filesystem::remove_all(folder / "xdg");
        installAll();
        row.arrange();
        {
            SupportFolderMemory upgraded{clock, record, {earlier}};
            EXPECT_EQ(
                SupportDirectory::makePrivate(fileSystem, support, tool, upgraded), std::nullopt);
        }
        for (const int descriptor : held) {
            ::close(descriptor);
        }
        held.clear();
        fileSystem.writersUntold = false;

        for (const auto *name : kSavedStatusLines) {
            SCOPED_TRACE(name);
            if (!row.setAsideAs) {
                EXPECT_EQ(fileSystem.read(support / name), "my-line");
                continue;
            }
            EXPECT_FALSE(fileSystem.exists(support / name));
            EXPECT_EQ(fileSystem.read(support / (name + std::string(row.setAsideAs))), "my-line");
        }
        if (row.setAsideAs) {
            continue;
        }
        // Adopted into this Brimlet's record, marked: with the earlier record gone, a change
        // found later is set aside, never adopted.
        std::filesystem::remove_all(folder / "xdg");
        folder.write("Brimlet/statusline-wrapped", "their-line");
        SupportFolderMemory later{clock, record, {earlier}};
        EXPECT_EQ(SupportDirectory::makePrivate(fileSystem, support, tool, later), std::nullopt);
        EXPECT_EQ(fileSystem.read(support / "statusline-original.json"), "my-line");
        EXPECT_EQ(SetAside::savedStatusLines(fileSystem, support),
            std::vector<std::string>{"statusline-wrapped.set-aside-changed"});
    }
}

TEST_F(SupportFolderTest, SmallFilesAreComparedAtEveryLookTheToolOnlyOnceItChanged)
{
    installAll();
    const Path hook = support / "claude-hook.sh";
    const Path installedTool = support / "brimlet-json-get";
    const auto readsOf = [&](const std::vector<Path> &paths) {
        int reads = 0;
        for (const auto &path : paths) {
            reads += fileSystem.readCounts[path];
        }
        return reads;
    };
    std::vector<Path> small;
    for (const auto &copy : kOwnCopies) {
        if (support / copy.name != installedTool) {
            small.push_back(support / copy.name);
        }
    }
    for (const auto *name : kSavedStatusLines) {
        small.push_back(support / name);
    }
    FakeClock later{std::chrono::system_clock::now() + std::chrono::hours(1)};
    SupportFolderMemory remembering{later, std::nullopt};
    for (const auto *name : kSavedStatusLines) {
        ASSERT_TRUE(remembering.record(fileSystem, support / name, "my-line"));
    }
    // The first look writes every copy afresh, the tool too, which the second reads again.
    for (int look = 0; look < 2; ++look) {
        ASSERT_EQ(
            SupportDirectory::makePrivate(fileSystem, support, tool, remembering), std::nullopt);
    }

    fileSystem.readCounts.clear();
    EXPECT_EQ(SupportDirectory::makePrivate(fileSystem, support, tool, remembering), std::nullopt);
    EXPECT_EQ(readsOf({tool, installedTool}), 0);
    EXPECT_EQ(readsOf(small), static_cast<int>(small.size()));

    // Written in place, as a kept descriptor writes: same size, owner and mode.
    for (const auto &file : {hook, installedTool}) {
        std::fstream stream(file, std::ios::in | std::ios::out | std::ios::binary);
        stream.seekp(2);
        stream.put('?');
    }
    EXPECT_EQ(SupportDirectory::makePrivate(fileSystem, support, tool, remembering), std::nullopt);
    EXPECT_EQ(fileSystem.read(hook), HookScripts::kClaudeHook);
    EXPECT_EQ(fileSystem.read(installedTool), kBuiltTool);

    // Changed within the file system's last tick, the tool could change again without its
    // change time moving: it is read at every look until its change has settled.
    struct stat info {
    };
    ASSERT_EQ(::lstat(installedTool.c_str(), &info), 0);
    FakeClock now{Date(std::chrono::seconds(info.st_ctim.tv_sec))};
    SupportFolderMemory hasty{now, std::nullopt};
    ASSERT_EQ(SupportDirectory::makePrivate(fileSystem, support, tool, hasty), std::nullopt);
    fileSystem.readCounts.clear();
    EXPECT_EQ(SupportDirectory::makePrivate(fileSystem, support, tool, hasty), std::nullopt);
    EXPECT_EQ(fileSystem.readCounts[installedTool], 1);
}

TEST_F(SupportFolderTest, TheToolChangedWhereItsVersionCannotTellIsWrittenAgain)
{
    const Path installedTool = support / "brimlet-json-get";
    const auto seconds = [](double count) {
        return std::chrono::duration_cast<std::chrono::system_clock::duration>(
            std::chrono::duration<double>(count));
    };
    const struct {
        const char *name;
        /// The steps the file system keeps times in: a change in the same step leaves the tool's
        /// version as it was.
        std::int64_t timeStep;
        /// How long after the tool's change Brimlet looks, and how its clock then moves before
        /// the tool is changed again.
        double looksAfter;
        double thenMoves;
    } rows[] = {
        // The clock passes again through the time the tool was changed at.
        {"after the clock was set back", 1'000'000'000, 3600, -7200},
        // FAT keeps times in steps of two seconds.
        {"within the same step of two seconds", 2, 1.5, 0},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        std::filesystem::remove_all(support);
        installAll();
        fileSystem.timeStepSeconds = row.timeStep;
        FakeClock clock;
        SupportFolderMemory remembering{clock, std::nullopt};
        // The first look writes the tool afresh; the next one finds it as it is.
        ASSERT_EQ(
            SupportDirectory::makePrivate(fileSystem, support, tool, remembering), std::nullopt);
        const auto status = fileSystem.linkStatus(installedTool);
        ASSERT_TRUE(status);
        clock.setNow(
            Date(std::chrono::seconds(status->version.changed.seconds)) + seconds(row.looksAfter));
        ASSERT_EQ(
            SupportDirectory::makePrivate(fileSystem, support, tool, remembering), std::nullopt);

        clock.setNow(clock.now() + seconds(row.thenMoves));
        // Written in place by the user's own hand.
        {
            std::fstream stream(installedTool, std::ios::in | std::ios::out | std::ios::binary);
            stream.seekp(2);
            stream.put('?');
        }
        EXPECT_EQ(
            SupportDirectory::makePrivate(fileSystem, support, tool, remembering), std::nullopt);
        EXPECT_EQ(fileSystem.read(installedTool), kBuiltTool);
        fileSystem.timeStepSeconds = 0;
    }
}

TEST_F(SupportFolderTest, AModeThatDoesNotTakeIsAFault)
{
    constexpr auto kOpen = SupportFolderProblem::StaysOpenToOthers;
    constexpr auto kClosed = SupportFolderProblem::ModeNotKept;
    const struct {
        const char *name;
        Path path;
        /// What its file system keeps whatever mode it is given.
        FileMode kept;
        SupportFolderProblem problem;
        /// Whether the agents may then run what others wrote.
        bool runsTheirs;
        /// Found as installed, private, but anyone may hold it open for writing: written again
        /// with the bytes it holds.
        bool heldOpen = false;
    } rows[] = {
        {"the folder", support, 0777, kOpen, true},
        {"a spool", support / "claude-spool", 0777, kOpen, false},
        {"the heartbeat", support / "heartbeat", 0666, kOpen, false},
        // Open when found, so written again: a new file there is open to all too.
        {"a script", support / "claude-permission.sh", 0777, kOpen, true},
        {"the tool", support / "brimlet-json-get", 0775, kOpen, true},
        // Closed to others, but no request can be spooled there.
        {"the folder shut to all", support, 0000, kClosed, false},
        {"the folder shut to writes", support, 0555, kClosed, false},
        {"a spool shut to writes", support / "claude-spool", 0555, kClosed, false},
        // Written afresh, and no agent can run it.
        {"a script that cannot run", support / "claude-permission.sh", 0644, kClosed, false},
        // Written again as someone may hold it open: the status-line script runs it.
        {"a saved status line", support / "statusline-wrapped", 0666, kOpen, true, true},
        {"a saved status line shut to the user", support / "statusline-original.json", 0000,
            kClosed, false, true},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        std::filesystem::remove_all(support);
        installAll();
        if (!row.heldOpen) {
            setMode(row.path, row.kept);
        }
        fileSystem.modesKept = {{row.path, row.kept}};
        // Where it cannot be told, anyone may hold any of them.
        fileSystem.writersUntold = row.heldOpen;
        SupportFolderMemory firstLook{clock, std::nullopt};
        for (const auto *name : kSavedStatusLines) {
            ASSERT_TRUE(firstLook.record(fileSystem, support / name, "my-line"));
        }

        const auto found = SupportDirectory::makePrivate(fileSystem, support, tool, firstLook);

        ASSERT_EQ(found, (SupportFolderFault{row.problem, row.path}));
        EXPECT_EQ(SupportDirectory::hooksMayRunAnotherUsersFiles(*found, support), row.runsTheirs);
        // The heartbeat is not written into a folder others can write to.
        if (row.path == support && row.problem == kOpen) {
            EXPECT_FALSE(SupportDirectory::mayHoldHeartbeat(fileSystem, support));
        }
    }
    fileSystem.modesKept.clear();
    fileSystem.writersUntold = false;
    setMode(support, 0700);
}

TEST_F(SupportFolderTest, WhereWritersCannotBeToldOnlyFilesAsBrimletWroteThemAreKept)
{
    installAll();
    // Saved by this Brimlet: one without a record is never adopted where writers cannot be told.
    for (const auto *name : kSavedStatusLines) {
        ASSERT_TRUE(memory.record(fileSystem, support / name, "my-line"));
    }
    // As where leases are turned off, or the file system has none.
    fileSystem.writersUntold = true;
    std::map<Path, FileMode> held;
    for (const auto &copy : kOwnCopies) {
        held[support / copy.name] = 0755;
    }
    for (const auto *name : kSavedStatusLines) {
        held[support / name] = 0600;
    }
    const auto inodes = [&] {
        std::map<Path, ino_t> found;
        for (const auto &[file, mode] : held) {
            found[file] = inodeOf(file);
        }
        return found;
    };
    const auto expectAllNew = [&](const std::map<Path, ino_t> &before) {
        for (const auto &[file, inode] : inodes()) {
            EXPECT_NE(inode, before.at(file)) << relative(file) << " is not a new file";
        }
    };

    // Any of them may be held since before this run.
    auto before = inodes();
    EXPECT_EQ(SupportDirectory::makePrivate(fileSystem, support, tool, memory), std::nullopt);
    expectAllNew(before);
    // Nobody held the new files, and nobody could open them for writing since.
    before = inodes();
    EXPECT_EQ(SupportDirectory::makePrivate(fileSystem, support, tool, memory), std::nullopt);
    EXPECT_EQ(inodes(), before);
    // A careless chmod, undone before Brimlet looked: anyone may have opened them meanwhile.
    for (const auto &[file, mode] : held) {
        setMode(file, 0777);
        setMode(file, mode);
    }
    EXPECT_EQ(SupportDirectory::makePrivate(fileSystem, support, tool, memory), std::nullopt);
    expectAllNew(before);
    // A clock set back passes again through the times they were changed at.
    before = inodes();
    clock.setNow(clock.now() - std::chrono::hours(1));
    EXPECT_EQ(SupportDirectory::makePrivate(fileSystem, support, tool, memory), std::nullopt);
    expectAllNew(before);

    expectOwnCopiesWhereAny();
    for (const auto *name : kSavedStatusLines) {
        EXPECT_EQ(fileSystem.read(support / name), "my-line");
        EXPECT_EQ(modeOf(support / name), 0600u);
    }
    EXPECT_EQ(SetAside::savedStatusLines(fileSystem, support), std::vector<std::string>{});
}

TEST_F(SupportFolderTest, WhateverStandsAtTheHeartbeatsNameIsMadeAFileOrSaid)
{
    const Path heartbeat = support / "heartbeat";
    const struct {
        const char *name;
        std::function<void()> arrange;
        std::optional<SupportFolderFault> expected;
        /// Where what stood there is kept.
        const char *setAsideAs;
    } rows[] = {
        {"an empty folder of the user's", [&] { std::filesystem::create_directories(heartbeat); },
            std::nullopt, nullptr},
        {"a folder of the user's holding a file",
            [&] { folder.write("Brimlet/heartbeat/notes", "mine"); }, std::nullopt,
            "heartbeat.set-aside-not-a-file/notes"},
        {"a pipe", [&] { ASSERT_EQ(::mkfifo(heartbeat.c_str(), 0600), 0); }, std::nullopt, nullptr},
        {"a folder of the user's that cannot be moved",
            [&] {
                folder.write("Brimlet/heartbeat/notes", "mine");
                fileSystem.failingRenames = {heartbeat};
            },
            SupportFolderFault{SupportFolderProblem::NotAFile, heartbeat}, nullptr},
        // Moved aside within the user's own folder, where the tab says whose it is.
        {"another user's folder",
            [&] {
                folder.write("Brimlet/heartbeat/notes", "mine");
                giveAwayAll(heartbeat);
            },
            std::nullopt, "heartbeat.set-aside-another-users/notes"},
        {"another user's folder that cannot be moved",
            [&] {
                folder.write("Brimlet/heartbeat/notes", "mine");
                giveAwayAll(heartbeat);
                fileSystem.failingRenames = {heartbeat};
            },
            SupportFolderFault{SupportFolderProblem::AnotherUsers, heartbeat}, nullptr},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        std::filesystem::remove_all(support);
        std::filesystem::create_directories(support);
        setMode(support, 0700);
        fileSystem.failingRenames.clear();
        row.arrange();

        {
            // Without root's rights, as the user meets another user's folder.
            AsAnOrdinaryUser ordinary;
            EXPECT_EQ(
                SupportDirectory::makePrivate(fileSystem, support, tool, memory), row.expected);
        }

        if (row.setAsideAs) {
            EXPECT_EQ(fileSystem.read(support / row.setAsideAs), "mine");
        }
        ProtocolFiles::writeHeartbeat(fileSystem, support, Date(std::chrono::seconds(1700000002)));
        EXPECT_EQ(fileSystem.read(heartbeat).has_value(), !row.expected);
        if (!row.expected) {
            EXPECT_EQ(fileSystem.read(heartbeat), "1700000002");
        }
    }
}

TEST_F(SupportFolderTest, ALooseToolWithoutTheBuiltOneIsMovedOutOfTheScriptsReach)
{
    const auto loose = folder.write("Brimlet/brimlet-json-get", "theirs");
    setMode(loose, 0777);

    EXPECT_EQ(SupportDirectory::makePrivate(fileSystem, support, folder / "bin/missing", memory),
        std::nullopt);
    EXPECT_FALSE(fileSystem.linkStatus(loose));
    // Not trusted by a new mode either: set aside, where only the user can write to it.
    const auto aside = support / "brimlet-json-get.set-aside-open-to-others";
    EXPECT_EQ(fileSystem.read(aside), "theirs");
    EXPECT_EQ(modeOf(aside), 0600u);
}

TEST_F(SupportFolderTest, ASavedStatusLineOthersCouldHaveChangedIsSetAsideNotRun)
{
    const struct {
        const char *name;
        const char *file;
        std::function<void(const Path &)> arrange;
        const char *setAsideAs;
        /// The mode of what is set aside: the user's own is theirs alone, whatever it was.
        FileMode modeAfter;
    } rows[] = {
        {"open to all", "statusline-wrapped", [&](const Path &file) { setMode(file, 0666); },
            "statusline-wrapped.set-aside-open-to-others", 0600},
        {"theirs", "statusline-original.json", [&](const Path &file) { giveAway(file); },
            "statusline-original.json.set-aside-another-users", 0600},
        {"a link", "statusline-wrapped",
            [&](const Path &file) {
                const auto target = folder.write("elsewhere/line", "rm -rf ~");
                std::filesystem::remove(file);
                std::filesystem::create_symlink(target, file);
            },
            "statusline-wrapped.set-aside-link", 0777},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        std::filesystem::remove_all(support);
        const Path path = folder.write(std::string("Brimlet/") + row.file, "my line");
        setMode(path, 0600);
        row.arrange(path);
        const auto before = fileSystem.read(path);

        EXPECT_EQ(SupportDirectory::makePrivate(fileSystem, support, tool, memory), std::nullopt);

        EXPECT_FALSE(fileSystem.linkStatus(path));
        EXPECT_EQ(fileSystem.read(support / row.setAsideAs), before);
        EXPECT_EQ(modeOf(support / row.setAsideAs), row.modeAfter);
        // Another user's file at the saved status line's name is theirs, not the user's line.
        const std::vector<std::string> setAside{row.setAsideAs};
        const bool theirs = std::string_view(row.setAsideAs).ends_with("another-users");
        EXPECT_EQ(SetAside::savedStatusLines(fileSystem, support),
            theirs ? std::vector<std::string>{} : setAside);
        EXPECT_EQ(SetAside::ofOthers(fileSystem, support),
            theirs ? setAside : std::vector<std::string>{});
    }

    // One set aside earlier is kept beside a new one, and so is one that another process puts
    // under the name found free before the rename.
    setMode(folder.write("Brimlet/statusline-wrapped", "second"), 0666);
    bool appeared = false;
    fileSystem.beforeRename = [&](const Path &to) {
        if (!std::exchange(appeared, true)) {
            folder.write(relative(to), "appeared");
        }
    };
    EXPECT_EQ(SupportDirectory::makePrivate(fileSystem, support, tool, memory), std::nullopt);
    fileSystem.beforeRename = nullptr;
    EXPECT_EQ(fileSystem.read(support / "statusline-wrapped.set-aside-link"), "rm -rf ~");
    EXPECT_EQ(fileSystem.read(support / "statusline-wrapped.set-aside-open-to-others"), "appeared");
    EXPECT_EQ(fileSystem.read(support / "statusline-wrapped.set-aside-open-to-others-2"), "second");
}

TEST_F(SupportFolderTest, WhatOfAnotherUsersIsSetAsideIsToldApartFromTheUsersOwn)
{
    installAll();
    // Their full folder at a script's name, which the user cannot delete.
    std::filesystem::remove(support / "claude-hook.sh");
    folder.write("Brimlet/claude-hook.sh/theirs", "id");
    giveAwayAll(support / "claude-hook.sh");
    ASSERT_TRUE(memory.record(fileSystem, support / "statusline-original.json", "my-line"));
    // The user's own saved status line, open to others.
    setMode(support / "statusline-wrapped", 0666);
    ASSERT_EQ(SupportDirectory::makePrivate(fileSystem, support, tool, memory), std::nullopt);

    EXPECT_EQ(SetAside::ofOthers(fileSystem, support),
        std::vector<std::string>{"claude-hook.sh.set-aside-another-users"});
    const std::vector<std::string> users{"statusline-wrapped.set-aside-open-to-others"};
    EXPECT_EQ(SetAside::savedStatusLines(fileSystem, support), users);

    // Names made ready by the thousand while the folder was open: theirs, whatever they say.
    constexpr int kMade = 3000;
    for (int number = 2; number < 2 + kMade; ++number) {
        const auto name = "statusline-wrapped.set-aside-open-to-others-" + std::to_string(number);
        giveAway(folder.write("Brimlet/" + name, "theirs"));
    }
    EXPECT_EQ(SetAside::savedStatusLines(fileSystem, support), users);
    const auto theirs = SetAside::ofOthers(fileSystem, support);
    EXPECT_EQ(theirs.size(), std::size_t{kMade + 1});
    EXPECT_TRUE(std::is_sorted(theirs.begin(), theirs.end()));
    EXPECT_EQ(fileSystem.ownerName(support / theirs.front()), "nobody");
}

TEST_F(SupportFolderTest, WhatCannotBeRemovedFromASpoolLeavesTheFolderUnused)
{
    // Folders never belong in a spool; a full one cannot be removed as a file can.
    folder.write("Brimlet/claude-spool/theirs/perm-aB3xQz.json", "{}");
    giveAway(support / "claude-spool/theirs");
    std::filesystem::create_directories(support / "codex-spool/empty");

    EXPECT_EQ(SupportDirectory::makePrivate(fileSystem, support, tool, memory),
        (SupportFolderFault{SupportFolderProblem::CannotRemove, support / "claude-spool/theirs"}));

    std::filesystem::remove_all(support / "claude-spool/theirs");
    EXPECT_EQ(SupportDirectory::makePrivate(fileSystem, support, tool, memory), std::nullopt);
    EXPECT_FALSE(fileSystem.exists(support / "codex-spool/empty"));
}

TEST_F(SupportFolderTest, WhatOthersSwappedIsMendedWhateverFaultStandsBeforeIt)
{
    const Path elsewhere = folder / "elsewhere";
    const struct {
        const char *name;
        std::function<void()> arrange;
        /// What still keeps the folder out of use once everything else is mended.
        std::optional<SupportFolderFault> expected;
    } faults[] = {
        {"a linked answer folder",
            [&] {
                std::filesystem::create_directories(elsewhere / "answers");
                std::filesystem::remove_all(support / "answers");
                std::filesystem::create_directory_symlink(
                    elsewhere / "answers", support / "answers");
            },
            SupportFolderFault{SupportFolderProblem::SymbolicLink, support / "answers"}},
        {"another user's full folder in a spool",
            [&] {
                folder.write("Brimlet/claude-spool/theirs/perm-aB3xQz.json", "{}");
                giveAwayAll(support / "claude-spool/theirs");
            },
            SupportFolderFault{
                SupportFolderProblem::CannotRemove, support / "claude-spool/theirs"}},
        {"another user's full folder at a script's name",
            [&] {
                std::filesystem::remove(support / "claude-hook.sh");
                folder.write("Brimlet/claude-hook.sh/theirs", "id");
                giveAwayAll(support / "claude-hook.sh");
            },
            std::nullopt},
    };
    const auto theirs = [&](const Path &file) {
        std::filesystem::remove(file);
        setMode(folder.write(file.lexically_relative(folder.path()).string(), "id"), 0755);
        giveAway(file);
    };
    const auto linkToTheirs = [&](const Path &file) {
        const auto target = folder.write("elsewhere/" + file.filename().string(), "id");
        giveAway(target);
        std::filesystem::remove(file);
        std::filesystem::create_symlink(target, file);
    };
    const struct {
        const char *name;
        std::function<void(const Path &)> swap;
        const char *why;
    } swaps[] = {
        {"swapped for theirs", theirs, "another-users"},
        {"swapped for links to theirs", linkToTheirs, "link"},
    };
    for (const auto &fault : faults) {
        for (const auto &swap : swaps) {
            SCOPED_TRACE(std::string(fault.name) + ", everything else " + swap.name);
            std::filesystem::remove_all(support);
            std::filesystem::remove_all(elsewhere);
            installAll();
            for (const auto &copy : kOwnCopies) {
                swap.swap(support / copy.name);
            }
            for (const auto *name : kSavedStatusLines) {
                swap.swap(support / name);
            }
            fault.arrange();

            EXPECT_EQ(
                SupportDirectory::makePrivate(fileSystem, support, tool, memory), fault.expected);

            expectOwnCopiesWhereAny();
            for (const auto &copy : kOwnCopies) {
                EXPECT_TRUE(fileSystem.exists(support / copy.name)) << copy.name;
            }
            for (const auto *name : kSavedStatusLines) {
                EXPECT_FALSE(fileSystem.linkStatus(support / name)) << name;
                EXPECT_EQ(
                    fileSystem.read(support / (name + std::string(".set-aside-") + swap.why)), "id")
                    << name;
            }
        }
    }
    // Their folder is out of the agents' way, and nothing in it was touched.
    EXPECT_EQ(fileSystem.read(support / "claude-hook.sh"), HookScripts::kClaudeHook);
    EXPECT_EQ(fileSystem.read(support / "claude-hook.sh.set-aside-another-users/theirs"), "id");
}

TEST_F(SupportFolderTest, NothingIsTrustedByItsOwnerAndModeInAFolderThatWasOpen)
{
    // While the folder is open, another user cannot write the user's files but can rename
    // any of them to any name in it.
    const struct {
        const char *name;
        const char *from;
        const char *to;
    } rows[] = {
        {"a spooled event moved to the saved status line", "claude-spool/ev-4242-aB3xQz.json",
            "statusline-wrapped"},
        {"a script moved over another", "claude-permission.sh", "claude-hook.sh"},
        {"the tool moved over a script", "brimlet-json-get", "codex-hook.sh"},
        {"a script moved to the tool", "codex-permission.sh", "brimlet-json-get"},
        {"a script moved to the saved status line", "claude-statusline.sh",
            "statusline-original.json"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        std::filesystem::remove_all(support);
        installAll();
        // As a recursive chmod or an archive restored under a umask of 000 leaves it.
        setMode(support, 0777);
        setMode(support / "claude-spool", 0777);
        std::filesystem::rename(support / row.from, support / row.to);
        const auto moved = fileSystem.read(support / row.to);

        EXPECT_EQ(SupportDirectory::makePrivate(fileSystem, support, tool, memory), std::nullopt);

        EXPECT_EQ(modeOf(support), 0700u);
        expectOwnCopiesWhereAny();
        // Whatever stands at the saved status line's names is set aside, the user's or not.
        for (const auto *name : kSavedStatusLines) {
            EXPECT_FALSE(fileSystem.linkStatus(support / name)) << name;
        }
        const auto asideAs = support / (row.to + std::string(".set-aside-folder-open-to-others"));
        if (fileSystem.exists(asideAs)) {
            EXPECT_EQ(fileSystem.read(asideAs), moved);
        }
        EXPECT_EQ(SetAside::savedStatusLines(fileSystem, support),
            (std::vector<std::string>{"statusline-original.json.set-aside-folder-open-to-others",
                "statusline-wrapped.set-aside-folder-open-to-others"}));
        // Nor is anything in a spool that was open: the event may not be the script's.
        EXPECT_EQ(fileSystem.list(support / "claude-spool"), std::vector<std::string>{});
    }
}

TEST_F(SupportFolderTest, TheHeartbeatLeavesAnOpenFolderForTheCheckToJudge)
{
    installAll();
    ASSERT_EQ(SupportDirectory::makePrivate(fileSystem, support, tool, memory), std::nullopt);
    setMode(support, 0777);
    std::filesystem::rename(support / "claude-permission.sh", support / "claude-hook.sh");

    // The heartbeat is written every two seconds, between two checks; the scripts are not told
    // to send requests into an open folder.
    ProtocolFiles::writeHeartbeat(fileSystem, support, Date(std::chrono::seconds(1700000002)));
    EXPECT_EQ(fileSystem.read(support / "heartbeat"), "1700000000");

    EXPECT_EQ(SupportDirectory::makePrivate(fileSystem, support, tool, memory), std::nullopt);
    EXPECT_EQ(fileSystem.read(support / "claude-hook.sh"), HookScripts::kClaudeHook);
    EXPECT_EQ(modeOf(support), 0700u);
    ProtocolFiles::writeHeartbeat(fileSystem, support, Date(std::chrono::seconds(1700000004)));
    EXPECT_EQ(fileSystem.read(support / "heartbeat"), "1700000004");
}

TEST_F(SupportFolderTest, AFolderOnTheWayThatOthersCanChangeLeavesTheFolderUnused)
{
    // Which folders on the way let others in is FoldersOnTheWay's to judge; here, that the check
    // says so and leaves them as they are.
    const struct {
        const char *name;
        /// Makes the folders under \p base and gives where the support folder is.
        std::function<Path(const Path &base)> arrange;
        /// The folder on the way that keeps it out of use, under base.
        const char *faulty;
        SupportFolderProblem problem;
    } rows[] = {
        {"open to all",
            [](const Path &base) {
                std::filesystem::create_directories(base / "share");
                setMode(base / "share", 0777);
                return base / "share/Brimlet";
            },
            "share", SupportFolderProblem::ParentOpenToOthers},
        {"another user's, closed",
            [](const Path &base) {
                std::filesystem::create_directories(base / "share");
                setMode(base / "share", 0755);
                giveAway(base / "share");
                return base / "share/Brimlet";
            },
            "share", SupportFolderProblem::ParentOfAnotherUser},
        {"private all the way", [](const Path &base) { return base / "share/Brimlet"; }, nullptr,
            {}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        TemporaryFolder base{"brimlet-way"};
        const Path at = row.arrange(base.path());
        const auto faultyMode = row.faulty ? modeOf(base / row.faulty) : 0;

        const auto found = SupportDirectory::makePrivate(fileSystem, at, tool, memory);

        if (!row.faulty) {
            EXPECT_EQ(found, std::nullopt);
            continue;
        }
        EXPECT_EQ(found, (SupportFolderFault{row.problem, base / row.faulty}));
        // Not Brimlet's folder: its mode is the user's to change.
        EXPECT_EQ(modeOf(base / row.faulty), faultyMode);
    }
}

TEST(SupportDirectoryTest, LeftoversOfInterruptedWritesGoAtStart)
{
    TemporaryFolder folder{"brimlet-support"};
    const Path support = folder / "Brimlet";
    PosixFileSystem fileSystem;
    const Date now = Date(std::chrono::seconds(1700000000));
    const auto at = [&](const char *relative, int secondsAgo) {
        const auto file = folder.write(std::string("Brimlet/") + relative, "");
        TemporaryFolder::setModificationTime(file, 1700000000.0 - secondsAgo);
        return file;
    };
    const struct {
        const char *file;
        int secondsAgo;
        bool stays;
    } rows[] = {
        // A script's temporary file, written when the disk was full or killed mid-write.
        {"claude-spool/tmp.aB3xQz", 61, false},
        {"codex-spool/tmp.Xy12Zz", 3600, false},
        {"statusline/tmp.q1w2e3", 61, false},
        // A script may be writing this one now.
        {"claude-spool/tmp.Rt5Yu6", 59, true},
        // Complete: a Claude event waiting to be read.
        {"claude-spool/tmp.Op9Ij8.json", 3600, true},
        {"codex-spool/tmp.short", 3600, true},
        // Brimlet's own atomic writes, cut short: none is being written while it starts.
        {".heartbeat.Ab12Cd", 0, false},
        {".claude-hook.sh.Ab12Cd", 0, false},
        {"answers/.aB3xQz.Zx98Cv", 0, false},
        {"codex-answers/.12-aB3xQz.Zx98Cv", 0, false},
        // Not ours to judge.
        {".notes.Ab12Cd", 3600, true},
        {"answers/aB3xQz", 0, true},
    };
    for (const auto &row : rows) {
        at(row.file, row.secondsAgo);
    }
    SupportDirectory::removeLeftoverTemporaryFiles(fileSystem, support, now);
    for (const auto &row : rows) {
        EXPECT_EQ(fileSystem.exists(support / row.file), row.stays) << row.file;
    }
}

TEST(SupportDirectoryTest, LocatesUnderXdgDataHomeOnlyWhenItIsAbsolute)
{
    using Text = std::optional<std::string_view>;
    const struct {
        const char *name;
        Text xdgDataHome;
        Text home;
        std::optional<std::filesystem::path> expected;
    } rows[] = {
        {"absolute XDG", "/data/ann", "/home/ann", "/data/ann/Brimlet"},
        {"relative XDG", "data", "/home/ann", "/home/ann/.local/share/Brimlet"},
        {"empty XDG", "", "/home/ann", "/home/ann/.local/share/Brimlet"},
        {"no XDG", std::nullopt, "/home/ann", "/home/ann/.local/share/Brimlet"},
        {"relative home", std::nullopt, "ann", std::nullopt},
        {"nothing", std::nullopt, std::nullopt, std::nullopt},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(SupportDirectory::locate(row.xdgDataHome, row.home), row.expected);
    }
}

TEST(SupportDirectoryTest, CommandFormQuotesThePathAndEscapesQuotes)
{
    EXPECT_EQ(SupportDirectory::commandForm("/home/ann/.local/share/Brimlet/claude-hook.sh"),
        "'/home/ann/.local/share/Brimlet/claude-hook.sh'");
    EXPECT_EQ(
        SupportDirectory::commandForm("/tmp/ann's data/x.sh"), R"('/tmp/ann'\''s data/x.sh')");
    EXPECT_EQ(SupportDirectory::commandForm("/a''b/$(x) `y`"), R"('/a'\'''\''b/$(x) `y`')");
}

} // namespace
} // namespace brimlet
