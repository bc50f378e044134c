#include "core/agents/supportfolder/SetAside.h"

#include "support/FaultyFileSystem.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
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

} // namespace
} // namespace brimlet
