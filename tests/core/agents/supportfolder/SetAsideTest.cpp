#include "core/agents/supportfolder/SetAside.h"

#include "core/ForwardingFileSystem.h"
#include "core/agents/supportfolder/SupportDirectory.h"
#include "core/agents/supportfolder/SupportFolderMemory.h"

#include "platform/PosixFileSystem.h"
#include "support/AnotherUsersFiles.h"
#include "support/FakeClock.h"
#include "support/FaultyFileSystem.h"
#include "support/RefusedCalls.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <grp.h>
#include <iostream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <sys/wait.h>
#include <system_error>
#include <unistd.h>
#include <utility>
#include <vector>

namespace brimlet {
namespace {

using Path = std::filesystem::path;

class SetAsideTest : public ::testing::Test
{
protected:
    TemporaryFolder folder{"brimlet-set-aside"};
    Path support = folder / "Brimlet";
    FaultyFileSystem fileSystem;

    std::string text(const Path &path) const { return fileSystem.read(path).value_or("<missing>"); }
};

FileMode modeOf(const Path &path)
{
    struct stat info {
    };
    return ::lstat(path.c_str(), &info) == 0 ? (info.st_mode & 07777) : 0;
}

TEST_F(SetAsideTest, WhatAppearsUnderTheChosenNameMeanwhileIsKept)
{
    const std::string stem = "statusline-wrapped.set-aside-changed";
    const struct {
        const char *name;
        /// Renames after which something stops appearing; -1 for never.
        int appearing;
        /// Where the file is set aside; nothing when it stays at its name.
        const char *setAsideAs;
    } rows[] = {
        {"nothing appears", 0, "statusline-wrapped.set-aside-changed-2"},
        {"a file appears once", 1, "statusline-wrapped.set-aside-changed-3"},
        {"files appear three times", 3, "statusline-wrapped.set-aside-changed-5"},
        // As a file system that says every name is taken: the search ends.
        {"a file appears at every name", -1, nullptr},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        std::filesystem::remove_all(support);
        const Path file = folder.write("Brimlet/statusline-wrapped", "mine");
        folder.write("Brimlet/" + stem, "set aside before");
        // Another process takes the name just found free, as it may between the look and the
        // rename.
        std::vector<Path> appeared;
        fileSystem.beforeRename = [&](const Path &to) {
            if (row.appearing < 0 || static_cast<int>(appeared.size()) < row.appearing) {
                folder.write(to.lexically_relative(folder.path()).string(), "appeared");
                appeared.push_back(to);
            }
        };

        const auto moved = SetAside::move(fileSystem, file, "changed");
        fileSystem.beforeRename = nullptr;

        EXPECT_EQ(text(support / stem), "set aside before");
        for (const auto &path : appeared) {
            EXPECT_EQ(text(path), "appeared") << path;
        }
        if (!row.setAsideAs) {
            EXPECT_EQ(moved, std::nullopt);
            EXPECT_EQ(text(file), "mine");
            continue;
        }
        EXPECT_EQ(moved, support / row.setAsideAs);
        EXPECT_EQ(text(support / row.setAsideAs), "mine");
        EXPECT_FALSE(fileSystem.exists(file));
    }
}

TEST_F(SetAsideTest, AFileOthersCouldWriteIsTheUsersAloneOnceSetAside)
{
    enum class Found { UsersFile, LinkToAFile, AnotherUsersFile };
    const struct {
        const char *name;
        Found found;
        FileMode mode;
        /// The mode of what was set aside, or of the file a link set aside leads to.
        FileMode modeAfter;
    } rows[] = {
        {"a file open to all", Found::UsersFile, 0666, 0600},
        {"a file open to its group's writes", Found::UsersFile, 0660, 0600},
        // Closed to others already: left as the user made it.
        {"a file others may read", Found::UsersFile, 0644, 0644},
        // Neither the link nor what it leads to is changed.
        {"a link to a file open to all", Found::LinkToAFile, 0666, 0666},
        {"another user's file open to all", Found::AnotherUsersFile, 0666, 0666},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        if (row.found == Found::AnotherUsersFile && ::geteuid() != 0) {
            // Files of another user can only be made as root.
            continue;
        }
        std::filesystem::remove_all(support);
        std::filesystem::remove_all(folder / "elsewhere");
        const Path file = folder.write("Brimlet/statusline-wrapped", "mine");
        Path changed = file;
        if (row.found == Found::LinkToAFile) {
            changed = folder.write("elsewhere/line", "rm -rf ~");
            std::filesystem::remove(file);
            std::filesystem::create_symlink(changed, file);
        }
        ASSERT_EQ(::chmod(changed.c_str(), row.mode), 0);
        if (row.found == Found::AnotherUsersFile) {
            ASSERT_EQ(::lchown(file.c_str(), 65534, 65534), 0);
        }

        const auto moved = SetAside::move(fileSystem, file, "open-to-others");

        ASSERT_TRUE(moved);
        EXPECT_EQ(modeOf(row.found == Found::LinkToAFile ? changed : *moved), row.modeAfter);
    }
}

/// The user the child of a test runs as: neither root nor nobody, whose files stand for
/// another user's.
constexpr uid_t kUser = 65533;
constexpr uid_t kAnotherUser = 65534;

/// Passes every call on, but before the first rename of each entry makes a file of the user's
/// appear at its new name, as another process of the user's may take the name just found free.
class NameTakenOnce final : public ForwardingFileSystem
{
public:
    using ForwardingFileSystem::ForwardingFileSystem;

    bool renameWithoutReplacing(const Path &from, const Path &to, std::error_code &error) override
    {
        if (m_renamed.insert(from).second) {
            const int descriptor =
                ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
            if (descriptor >= 0) {
                constexpr std::string_view kAppeared = "appeared";
                [[maybe_unused]] const auto written =
                    ::write(descriptor, kAppeared.data(), kAppeared.size());
                ::close(descriptor);
            }
        }
        return inner().renameWithoutReplacing(from, to, error);
    }

private:
    std::set<Path> m_renamed;
};

/// What stands at \p path, links not followed: its kind, its owner and what it holds.
std::string shown(const Path &path)
{
    struct stat info {
    };
    if (::lstat(path.c_str(), &info) != 0) {
        return "nothing";
    }
    const std::string owner = std::to_string(info.st_uid);
    if (S_ISLNK(info.st_mode)) {
        return "link of " + owner + " to " + std::filesystem::read_symlink(path).string();
    }
    const bool folder = S_ISDIR(info.st_mode);
    std::ifstream file(folder ? path / "notes" : path, std::ios::binary);
    return (folder ? "folder of " : "file of ") + owner + ": "
        + std::string(std::istreambuf_iterator<char>(file), {});
}

TEST_F(SetAsideTest, AnotherUsersEntryGoesAsideWhereNeitherTheRenameFlagNorALinkIsAllowed)
{
    ASSERT_EQ(::geteuid(), 0u) << "only root can hand files to another user and become the user";
    // The kernel's own rule, which root is not bound by: the user may link another user's file
    // only when they could read and write it, and another user's link never.
    std::ifstream rule("/proc/sys/fs/protected_hardlinks");
    std::string protectedHardlinks = "unreadable";
    std::getline(rule, protectedHardlinks);
    std::cout << "fs.protected_hardlinks = " << protectedHardlinks << std::endl;
    ASSERT_EQ(protectedHardlinks, "1")
        << "the kernel would link another user's files, so this test would not see it refuse";

    enum class Call { Port, FolderCheck };
    enum class Entry { File, Link, FullFolder };
    const struct {
        const char *name;
        Call call;
        Entry entry;
        /// The entry's name in the user's folder, and why it is set aside.
        const char *at;
        const char *why;
        FileMode folderMode;
        /// Every link refused before the new name is looked at, where the kernel would have
        /// refused only another user's (rows that come last).
        bool linksRefused;
        /// What the child said of the call: the port's two renames, or the check's fault.
        const char *said;
        bool setAside;
    } rows[] = {
        // The port is called as setting aside calls it: at a name something takes meanwhile,
        // then at the next one.
        {"the port, their file", Call::Port, Entry::File, "theirs", "another-users", 0700, false,
            "taken, then done", true},
        {"the port, their link", Call::Port, Entry::Link, "theirs", "another-users", 0700, false,
            "taken, then done", true},
        {"the port, their folder", Call::Port, Entry::FullFolder, "theirs", "another-users", 0700,
            false, "taken, then done", true},
        // Others could put something of theirs at the name between the look and the rename.
        {"the port, their file in a folder others can write to", Call::Port, Entry::File, "theirs",
            "another-users", 0777, false, "taken, then Operation not permitted", false},
        {"the check, their saved status line", Call::FolderCheck, Entry::File,
            "statusline-original.json", "another-users", 0700, false, "no fault", true},
        {"the check, their link as a saved status line", Call::FolderCheck, Entry::Link,
            "statusline-wrapped", "link", 0700, false, "no fault", true},
        // The check closes the folder before it sets anything aside.
        {"the check, their saved status line in a folder found open", Call::FolderCheck,
            Entry::File, "statusline-original.json", "another-users", 0777, false, "no fault",
            true},
        {"the check, their folder at the heartbeat's name", Call::FolderCheck, Entry::FullFolder,
            "heartbeat", "another-users", 0700, false, "no fault", true},
        // What appears at the name after the link was refused, before the rename, stays too.
        {"the port, their file, the name taken once the link is refused", Call::Port, Entry::File,
            "theirs", "another-users", 0700, true, "taken, then done", true},
    };
    constexpr std::size_t kRows = std::size(rows);

    ASSERT_EQ(::chmod(folder.path().c_str(), 0711), 0);
    // The user's folder of each row, and one where the kernel is seen to refuse a link.
    const auto usersFolder = [&](const std::string &name, FileMode mode) {
        const Path path = folder / name;
        std::filesystem::create_directory(path);
        EXPECT_EQ(::chown(path.c_str(), kUser, kUser), 0);
        EXPECT_EQ(::chmod(path.c_str(), mode), 0);
        return path;
    };
    const auto theirs = [](const Path &path, Entry entry) {
        switch (entry) {
        case Entry::File:
            std::ofstream(path, std::ios::binary) << "theirs";
            ::chmod(path.c_str(), 0644);
            break;
        case Entry::Link:
            std::filesystem::create_symlink("their-line", path);
            break;
        case Entry::FullFolder:
            std::filesystem::create_directory(path);
            std::ofstream(path / "notes", std::ios::binary) << "theirs";
            break;
        }
        giveAwayAll(path);
    };
    const Path witness = usersFolder("witness", 0700) / "theirs";
    theirs(witness, Entry::File);
    std::vector<Path> folders;
    for (std::size_t index = 0; index < kRows; ++index) {
        folders.push_back(usersFolder(std::to_string(index), rows[index].folderMode));
        theirs(folders.back() / rows[index].at, rows[index].entry);
    }

    int channel[2];
    ASSERT_EQ(::pipe2(channel, O_CLOEXEC), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The user, as the kernel meets them, where the file system refuses the rename flag.
        ::close(channel[0]);
        const auto say = [&](std::string line) {
            line += '\n';
            return ::write(channel[1], line.data(), line.size())
                == static_cast<ssize_t>(line.size());
        };
        if (::setgroups(0, nullptr) != 0 || ::setgid(kUser) != 0 || ::setuid(kUser) != 0) {
            say("the child could not become the user");
            ::_exit(1);
        }
        if (!refuseRenameat2()
            || ::renameat2(AT_FDCWD, "missing", AT_FDCWD, "missing2", RENAME_NOREPLACE) == 0
            || errno != EINVAL) {
            say("the child could not have renameat2 refused");
            ::_exit(1);
        }
        const Path linked = witness.parent_path() / "linked";
        errno = 0;
        if (::linkat(AT_FDCWD, witness.c_str(), AT_FDCWD, linked.c_str(), 0) == 0
            || errno != EPERM) {
            say(std::string("the kernel did not refuse the user a link to another user's file: ")
                + (errno == 0 ? "it linked" : std::strerror(errno)));
            ::_exit(1);
        }
        PosixFileSystem posix;
        NameTakenOnce takingNames(posix);
        FakeClock clock;
        SupportFolderMemory memory{clock, std::nullopt};
        const auto named = [](const std::error_code &error) {
            return !error ? std::string("done")
                          : (error == std::errc::file_exists ? "taken" : error.message());
        };
        bool linksRefused = false;
        for (std::size_t index = 0; index < kRows; ++index) {
            const auto &row = rows[index];
            if (row.linksRefused && !std::exchange(linksRefused, true) && !refuseLinks()) {
                say("the child could not have links refused");
                ::_exit(1);
            }
            if (row.call == Call::Port) {
                const Path from = folders[index] / row.at;
                const std::string aside = from.string() + ".set-aside-" + row.why;
                std::error_code first;
                std::error_code second;
                takingNames.renameWithoutReplacing(from, aside, first);
                takingNames.renameWithoutReplacing(from, aside + "-2", second);
                say(named(first) + ", then " + named(second));
                continue;
            }
            const auto fault = SupportDirectory::makePrivate(
                takingNames, folders[index], folder / "missing-tool", memory);
            say(fault ? "fault " + std::to_string(static_cast<int>(fault->problem)) + " at "
                        + fault->path.filename().string()
                      : "no fault");
        }
        ::_exit(0);
    }
    ::close(channel[1]);
    std::string heard;
    char buffer[4096];
    for (ssize_t count = 0; (count = ::read(channel[0], buffer, sizeof buffer)) > 0;) {
        heard.append(buffer, static_cast<std::size_t>(count));
    }
    ::close(channel[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << heard;

    std::istringstream lines(heard);
    for (std::size_t index = 0; index < kRows; ++index) {
        const auto &row = rows[index];
        SCOPED_TRACE(row.name);
        std::string said;
        std::getline(lines, said);
        EXPECT_EQ(said, row.said);
        const std::string another = std::to_string(kAnotherUser);
        const std::string expected = row.entry == Entry::Link
            ? "link of " + another + " to their-line"
            : (row.entry == Entry::File ? "file of " : "folder of ") + another + ": theirs";
        const Path at = folders[index] / row.at;
        const Path aside = at.string() + ".set-aside-" + row.why;
        // What took the name first stays, and nothing of theirs is lost.
        EXPECT_EQ(shown(aside), "file of " + std::to_string(kUser) + ": appeared");
        EXPECT_EQ(shown(row.setAside ? Path(aside.string() + "-2") : at), expected);
        EXPECT_EQ(shown(row.setAside ? at : Path(aside.string() + "-2")), "nothing");
    }
}

} // namespace
} // namespace brimlet
