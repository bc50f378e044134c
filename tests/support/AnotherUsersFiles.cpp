#include "support/AnotherUsersFiles.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>

namespace brimlet {

void giveAwayAll(const std::filesystem::path &path)
{
    ASSERT_EQ(::lchown(path.c_str(), 65534, 65534), 0) << path;
    if (std::filesystem::is_directory(std::filesystem::symlink_status(path))) {
        for (const auto &entry : std::filesystem::recursive_directory_iterator(path)) {
            ASSERT_EQ(::lchown(entry.path().c_str(), 65534, 65534), 0) << entry.path();
        }
    }
}

std::map<std::filesystem::path, std::string> snapshotOf(const std::filesystem::path &folder)
{
    std::map<std::filesystem::path, std::string> found;
    for (const auto &entry : std::filesystem::recursive_directory_iterator(folder)) {
        struct stat info {
        };
        if (::lstat(entry.path().c_str(), &info) != 0) {
            ADD_FAILURE() << entry.path();
            continue;
        }
        std::string shown = std::to_string(info.st_mode) + " " + std::to_string(info.st_uid);
        if (S_ISREG(info.st_mode)) {
            std::ifstream file(entry.path(), std::ios::binary);
            shown += " " + std::string(std::istreambuf_iterator<char>(file), {});
        } else if (S_ISLNK(info.st_mode)) {
            shown += " -> " + std::filesystem::read_symlink(entry.path()).string();
        }
        found[entry.path()] = shown;
    }
    return found;
}

} // namespace brimlet
