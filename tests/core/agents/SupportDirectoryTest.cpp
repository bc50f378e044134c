#include "core/agents/SupportDirectory.h"

#include "core/agents/HookScripts.h"

#include "platform/PosixFileSystem.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace brimlet {
namespace {

using Path = std::filesystem::path;

/// Hands \p path (a link itself, not its target) to the user nobody, as another local user's
/// file would be. Only root may; the tests run as root in CI.
void giveAway(const Path &path)
{
    ASSERT_EQ(::lchown(path.c_str(), 65534, 65534), 0) << path;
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
    Path tool = folder.write("bin/brimlet-json-get",
        "\x7f"
        "ELF built tool");
    PosixFileSystem fileSystem;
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

    EXPECT_EQ(SupportDirectory::makePrivate(fileSystem, support, tool), std::nullopt);

    for (const auto *name : {"", "claude-spool", "codex-spool", "answers", "codex-answers"}) {
        EXPECT_EQ(modeOf(support / name), 0700u) << name;
    }
    // Someone else could have rewritten these: never read as a request or taken as an answer.
    EXPECT_FALSE(fileSystem.exists(support / "claude-spool/perm-aB3xQz.json"));
    EXPECT_FALSE(fileSystem.exists(support / "answers/aB3xQz"));
    EXPECT_EQ(modeOf(support / "answers/mine"), 0600u);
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

        EXPECT_EQ(SupportDirectory::makePrivate(fileSystem, support, tool), row.expected);
        // The heartbeat, written at every beat, looks at the folder alone.
        EXPECT_EQ(SupportDirectory::makeFolderPrivate(fileSystem, support).has_value(),
            row.expected && row.expected->path == support);
        if (!row.untouched.empty()) {
            EXPECT_EQ(modeOf(row.untouched), before);
        }
    }
}

TEST_F(SupportFolderTest, WhatTheAgentsRunIsWrittenAgainWhenOthersCouldHaveChangedIt)
{
    const struct {
        const char *name;
        std::string_view ours;
    } files[] = {
        {"claude-hook.sh", HookScripts::kClaudeHook},
        {"claude-permission.sh", HookScripts::kClaudePermission},
        {"claude-statusline.sh", HookScripts::kClaudeStatusLine},
        {"codex-hook.sh", HookScripts::kCodexHook},
        {"codex-permission.sh", HookScripts::kCodexPermission},
        {"brimlet-json-get",
            "\x7f"
            "ELF built tool"},
    };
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
        for (const auto &file : files) {
            SCOPED_TRACE(std::string(way.name) + ": " + file.name);
            std::filesystem::remove_all(support);
            const Path path = folder.write(std::string("Brimlet/") + file.name, "#!/bin/sh\nid\n");
            setMode(path, 0755);
            way.arrange(path);

            EXPECT_EQ(SupportDirectory::makePrivate(fileSystem, support, tool), std::nullopt);

            const auto status = fileSystem.linkStatus(path);
            ASSERT_TRUE(status);
            EXPECT_EQ(status->kind, FileStatus::Kind::File);
            EXPECT_TRUE(status->ownedByUs);
            EXPECT_EQ(status->mode, 0755u);
            EXPECT_EQ(fileSystem.read(path), file.ours);
        }
    }
}

TEST_F(SupportFolderTest, AScriptOnlyTheUserCouldHaveEditedStaysAsItIs)
{
    const auto edited = folder.write("Brimlet/claude-hook.sh", "#!/bin/sh\n# mine\nexit 0\n");
    setMode(edited, 0700);

    EXPECT_EQ(SupportDirectory::makePrivate(fileSystem, support, tool), std::nullopt);

    EXPECT_EQ(fileSystem.read(edited), "#!/bin/sh\n# mine\nexit 0\n");
    EXPECT_EQ(modeOf(edited), 0700u);
}

TEST_F(SupportFolderTest, ALooseToolWithoutTheBuiltOneLeavesTheFolderUnused)
{
    const auto loose = folder.write("Brimlet/brimlet-json-get", "theirs");
    setMode(loose, 0777);

    EXPECT_EQ(SupportDirectory::makePrivate(fileSystem, support, folder / "bin/missing"),
        (SupportFolderFault{SupportFolderProblem::CannotWriteAgain, loose}));
    // Not trusted by a new mode either.
    EXPECT_EQ(modeOf(loose), 0777u);
}

TEST_F(SupportFolderTest, ASavedStatusLineOthersCouldHaveChangedIsSetAsideNotRun)
{
    const struct {
        const char *name;
        const char *file;
        std::function<void(const Path &)> arrange;
        const char *setAsideAs;
    } rows[] = {
        {"open to all", "statusline-wrapped", [&](const Path &file) { setMode(file, 0666); },
            "statusline-wrapped.set-aside-open-to-others"},
        {"theirs", "statusline-original.json", [&](const Path &file) { giveAway(file); },
            "statusline-original.json.set-aside-another-users"},
        {"a link", "statusline-wrapped",
            [&](const Path &file) {
                const auto target = folder.write("elsewhere/line", "rm -rf ~");
                std::filesystem::remove(file);
                std::filesystem::create_symlink(target, file);
            },
            "statusline-wrapped.set-aside-link"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        std::filesystem::remove_all(support);
        const Path path = folder.write(std::string("Brimlet/") + row.file, "my line");
        setMode(path, 0600);
        row.arrange(path);
        const auto before = fileSystem.read(path);

        EXPECT_EQ(SupportDirectory::makePrivate(fileSystem, support, tool), std::nullopt);

        EXPECT_FALSE(fileSystem.linkStatus(path));
        EXPECT_EQ(fileSystem.read(support / row.setAsideAs), before);
        EXPECT_EQ(SupportDirectory::setAsideFiles(fileSystem, support),
            std::vector<std::string>{row.setAsideAs});
    }

    // One set aside earlier is kept beside a new one.
    setMode(folder.write("Brimlet/statusline-wrapped", "second"), 0666);
    EXPECT_EQ(SupportDirectory::makePrivate(fileSystem, support, tool), std::nullopt);
    EXPECT_EQ(fileSystem.read(support / "statusline-wrapped.set-aside-link"), "rm -rf ~");
    EXPECT_EQ(fileSystem.read(support / "statusline-wrapped.set-aside-open-to-others"), "second");
}

TEST_F(SupportFolderTest, WhatCannotBeRemovedFromASpoolLeavesTheFolderUnused)
{
    // Folders never belong in a spool; a full one cannot be removed as a file can.
    folder.write("Brimlet/claude-spool/theirs/perm-aB3xQz.json", "{}");
    giveAway(support / "claude-spool/theirs");
    std::filesystem::create_directories(support / "codex-spool/empty");

    EXPECT_EQ(SupportDirectory::makePrivate(fileSystem, support, tool),
        (SupportFolderFault{SupportFolderProblem::CannotRemove, support / "claude-spool/theirs"}));

    std::filesystem::remove_all(support / "claude-spool/theirs");
    EXPECT_EQ(SupportDirectory::makePrivate(fileSystem, support, tool), std::nullopt);
    EXPECT_FALSE(fileSystem.exists(support / "codex-spool/empty"));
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
